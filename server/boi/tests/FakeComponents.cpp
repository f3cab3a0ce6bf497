/*
 * Implements the fake component layer. Register and Refuse put a class factory under a CLSID
 * derived from a hash of the ProgID, and the destructor revokes every such registration before
 * uninitialising the thread. RegisterServices wires in the date converter and a server-date
 * manager whose clock walks a list of times. Date objects are FakeDispatch instances whose tag
 * holds the time text, which the converter hands back unchanged.
 */
#include "boi/tests/FakeComponents.h"

#include "boi/PDBOIServerDate.h"

#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/ClassFactory.h"
#include "com/ComponentTable.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

#include <algorithm>
#include <functional>

namespace
{
// Converts dates only between FakeDispatch objects and text; the other two operations return
// E_NOTIMPL.
class FakeConverter : public ComObject<IPDDateConverter>
{
public:
    HRESULT DateToText(IDispatch* prmDateP, BSTR* prmText) override
    {
        auto* dateP = dynamic_cast<FakeDispatch*>(prmDateP);
        // The dynamic_cast fails on any IDispatch that FakeDispatch did not make, and an empty tag
        // also counts as no date; both cases end in E_INVALIDARG with error details set.
        if (dateP == nullptr || dateP->tag.empty())
        {
            SetErrorDetails(ErrorDetails{GUID_NULL, L"PDHelper.DateConverter", L"not a date object", L"", 0});
            return E_INVALIDARG;
        }
        *prmText = SysAllocString(WideToUtf16(dateP->tag).c_str());
        return S_OK;
    }
    HRESULT Operation2(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT Operation3(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    // Any text becomes a date whose tag is that text, so TextToDate followed by DateToText returns
    // the same string.
    HRESULT TextToDate(BSTR prmText, IDispatch** prmDateP) override
    {
        *prmDateP = FakeComponents::Date(BstrToWide(prmText)).Detach();
        return S_OK;
    }
};

// A CLSID of its own for every ProgID.
CLSID ClassFor(const std::wstring& prmProgId)
{
    // The loop below overwrites all eight Data4 bytes, so only Data1 to Data3 stay fixed.
    CLSID clsid{0x5EED0000, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
    const std::size_t hash = std::hash<std::wstring>()(prmProgId);
    // Byte i takes bits 8i to 8i+7 of the hash, low byte first: a hash ending in 0x0201 gives
    // Data4[0] 0x01 and Data4[1] 0x02. One ProgID hashes the same within a run, so ClassOf returns
    // the CLSID Register used.
    for (int i = 0; i < 8; ++i)
        clsid.Data4[i] = static_cast<uint8_t>(hash >> (8 * i));
    return clsid;
}
} // namespace

FakeComponents::FakeComponents()
    : converterP_(ComPtr<IPDDateConverter>::Adopt(new FakeConverter())),
      logP_(std::make_shared<FakeDispatch::CallLog>())
{
    // Components are created on an initialised thread, as the server's are.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

FakeComponents::~FakeComponents()
{
    // Registrations are revoked before CoUninitialize ends the initialisation the constructor
    // made.
    for (const CLSID& clsid : registered_)
        RevokeInProcClass(clsid);
    CoUninitialize();
}

CLSID FakeComponents::ClassOf(const std::wstring& prmProgId) const
{
    return ClassFor(prmProgId);
}

void FakeComponents::Register(const std::wstring& prmProgId, IUnknown* prmObjectP)
{
    ComPtr<IUnknown> objectP(prmObjectP);
    const CLSID clsid = ClassFor(prmProgId);
    // The factory keeps the object and answers each creation by querying that one object, so every
    // client gets the same instance.
    const ComPtr<IClassFactory> factoryP = ComPtr<IClassFactory>::Adopt(new ClassFactory(
        [objectP](const IID& prmIid, void** prmOut) { return objectP->QueryInterface(prmIid, prmOut); }));
    RegisterInProcClass(clsid, prmProgId, factoryP.get());
    registered_.push_back(clsid);
}

void FakeComponents::Refuse(const std::wstring& prmProgId)
{
    const CLSID clsid = ClassFor(prmProgId);
    // Each creation fails with E_ACCESSDENIED and a null output.
    const ComPtr<IClassFactory> factoryP = ComPtr<IClassFactory>::Adopt(new ClassFactory(
        [](const IID&, void** prmOut)
        {
            *prmOut = nullptr;
            return E_ACCESSDENIED;
        }));
    RegisterInProcClass(clsid, prmProgId, factoryP.get());
    registered_.push_back(clsid);
}

ComPtr<FakeDispatch> FakeComponents::Date(const std::wstring& prmText)
{
    ComPtr<FakeDispatch> dateP = FakeDispatch::Make(L"date");
    dateP->tag = prmText;
    return dateP;
}

void FakeComponents::RegisterServices(std::vector<std::wstring> prmTimes)
{
    Register(PDBOIDateConverter::theProgId, converterP_.get());
    // The times and the cursor live in shared_ptrs so that the clock's answer, stored in the fake,
    // can advance them across calls.
    auto times = std::make_shared<std::vector<std::wstring>>(std::move(prmTimes));
    auto next = std::make_shared<std::size_t>(0);
    ComPtr<FakeDispatch> clockP = FakeDispatch::Make(L"clock");
    clockP->Name(L"getOutc", 1);
    auto logP = logP_;
    clockP->On(1,
               [times, next, logP](const std::vector<Variant>&, Variant& prmResult)
               {
                   // With times {A, B}, successive calls answer A, B, B, B, because the index
                   // stops at the last entry.
                   const std::wstring& time = (*times)[std::min(*next, times->size() - 1)];
                   ++*next;
                   logP->push_back(L"clock(" + time + L")");
                   ComPtr<FakeDispatch> dateP = Date(time);
                   prmResult.vt = VT_DISPATCH;
                   prmResult.pdispVal = dateP.Detach();
                   return S_OK;
               });
    ComPtr<FakeDispatch> serverDateP = FakeDispatch::Make(L"serverDate");
    // The chain runs from the manager to serverDate to the clock: each getter returns the next
    // object, and the clock's answer is the date.
    serverDateP->Name(L"getServerUTC", 1).OnObject(1, clockP);
    ComPtr<FakeDispatch> managerP = FakeDispatch::Make(L"ServerDateManager");
    managerP->On(114, Variant()).OnObject(113, serverDateP);
    Register(PDBOIServerDate::theProgId, managerP.get());
}
