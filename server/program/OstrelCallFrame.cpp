/*
 * Runs an interface method's work inside its frame. Run refuses a missing database first. Locked
 * then takes the lock that the frame kind names and calls the work, and Run's handlers turn
 * whatever escapes into an HRESULT through Fail, which also sets the error object. Refuse reaches
 * Fail directly, and the SetOutText overloads fill BSTR out parameters.
 */
#include "program/OstrelCallFrame.h"

#include "model/PDDBLock.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"

#include "com/ErrorInfo.h"
#include "com/ProgId.h"
#include "halcyn/HCException.h"

#include <memory>

namespace
{

HRESULT Fail(HRESULT prmCode, const HCString& prmDescription)
{
    std::wstring source;
    // A failed ProgID lookup leaves the source empty rather than partly filled.
    if (FAILED(ProgIDFromCLSID(CLSID_OstrelManager, &source)))
    {
        source.clear();
    }
    SetErrorDetails(ErrorDetails{GUID_NULL, source, prmDescription.str(), L"", 0});
    return prmCode;
}

int32_t LockType(OstrelLock prmLock)
{
    // Every lock kind other than Update, Read included, takes the read lock.
    return prmLock == OstrelLock::Update ? PD_UPDATE : PD_READ;
}

HRESULT Locked(const OstrelFrameKind& prmKind, PDDatabase* prmDatabaseP,
               const std::function<HRESULT()>& prmWork)
{
    std::unique_ptr<PDDBLock> lock;
    // No lock is taken without a database, and Run allows that case only for kinds that do not
    // need one.
    if (prmKind.lock != OstrelLock::None && prmDatabaseP != nullptr)
    {
        lock = std::make_unique<PDDBLock>(prmDatabaseP, LockType(prmKind.lock));
    }
    // The lock lives until the work returns or throws. On a throw it is released during unwinding,
    // before Run's handler runs.
    return prmWork();
}

} // namespace

HRESULT OstrelCallFrame::Run(const OstrelFrameKind& prmKind, PDDatabase* prmDatabaseP,
                             const std::function<HRESULT()>& prmWork)
{
    if (prmKind.needsDatabase && prmDatabaseP == nullptr)
    {
        // This is checked before any lock or handler, so the refusal never reaches the catch
        // clauses.
        return Refuse(PD_E_NO_CONNECTION, theNoConnectionText);
    }
    if (prmKind.handlers == OstrelHandlers::None)
    {
        // Without handlers, any exception leaves Run and reaches the caller unchanged.
        return Locked(prmKind, prmDatabaseP, prmWork);
    }
    try
    {
        return Locked(prmKind, prmDatabaseP, prmWork);
    }
    catch (const PDException& e)
    {
        return Fail(e.GetCode(), e.GetText());
    }
    catch (const HCException& e)
    {
        // Other kinds that have handlers answer a core library exception like an unknown one,
        // without its text.
        if (prmKind.handlers == OstrelHandlers::FamilyWithCore)
        {
            return Fail(E_FAIL, e.GetMessage());
        }
        return Fail(E_FAIL, L"Unknown Error in Ostrel");
    }
    catch (const ComError& e)
    {
        return Fail(E_FAIL, ComErrorText(e));
    }
    catch (...)
    {
        return Fail(E_FAIL, L"Unknown Error in Ostrel");
    }
}

HRESULT OstrelCallFrame::Refuse(HRESULT prmCode, const HCString& prmDetail)
{
    return Fail(prmCode, prmDetail);
}

HCString OstrelCallFrame::ComErrorText(const ComError& prmError)
{
    return HCString(L"COM Error in Ostrel\n") + L"Error Description:" + HCString(prmError.Description()) +
           L"\n" + L"Error Message:" + HCString(prmError.ErrorMessage()) + L"\n";
}

// The BSTR's ownership passes to the out parameter and prmText is left empty, so the text is not
// copied.
void OstrelCallFrame::SetOutText(BSTR* prmOutP, BStr prmText)
{
    *prmOutP = prmText.Detach();
}

void OstrelCallFrame::SetOutText(BSTR* prmOutP, const HCString& prmText)
{
    BSTR text = SysAllocWide(prmText.str());
    if (text == nullptr)
    {
        // The out parameter is left untouched when the allocation fails.
        ThrowComError(E_OUTOFMEMORY);
    }
    *prmOutP = text;
}
