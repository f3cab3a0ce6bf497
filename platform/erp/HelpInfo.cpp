/*
 * Answers GetHelpInfo by opening the BusComponent's existing company database and copying the
 * row's help server, language and PVRC into newly allocated BSTRs. Any ComError thrown on the way
 * becomes the returned HRESULT, with error details set for ISupportErrorInfo callers.
 */
#include "erp/HelpInfo.h"

#include "com/Utf.h"
#include "erp/ErpCompany.h"
#include "erp/ErpDatabase.h"

HRESULT HelpInfo::GetHelpInfo(BSTR, BSTR prmBusComponent, BSTR* prmHelpServer, BSTR* prmUserLang,
                              BSTR* prmPVRC, VARIANT* prmResult)
{
    // Checked before any database work, so a missing out-pointer fails without opening anything.
    if (prmHelpServer == nullptr || prmUserLang == nullptr || prmPVRC == nullptr)
    {
        return E_POINTER;
    }
    try
    {
        ErpDatabase db(ErpCompany::DatabaseOf(BstrToUtf8(prmBusComponent)), ErpDatabase::Open::Existing);
        const ErpCompanyRow row = ErpCompany::Read(db);
        *prmHelpServer = SysAllocUtf8(row.helpServer);
        *prmUserLang = SysAllocUtf8(row.language);
        *prmPVRC = SysAllocUtf8(row.pvrc);
        if (prmResult != nullptr)
        {
            // prmResult is optional; when it is given, it is cleared rather than filled.
            VariantClear(prmResult);
        }
        return S_OK;
    }
    catch (const ComError& error)
    {
        SetErrorDetails(
            {IHelpInfo::Iid, L"PDHelper.HelpInfo", L"PDHelper.HelpInfo: " + error.Description(), {}, 0});
        return error.Error();
    }
}

HRESULT HelpInfo::InterfaceSupportsErrorInfo(const IID& iid)
{
    // Error details are advertised for this interface and IDispatch only.
    return iid == IHelpInfo::Iid || iid == IID_IDispatch ? S_OK : S_FALSE;
}
