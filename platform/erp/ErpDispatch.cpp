/*
 * Implements IDispatch for ERP objects over each subclass's member list. GetIDsOfNames matches a
 * name case-insensitively in ASCII. Invoke finds the member by id, checks the argument count and
 * coerces each argument to its declared type. It then runs the member's work under the shared
 * recursive lock unless the member is unlocked, and turns thrown exceptions into HRESULTs whose
 * error information names the source. A private interface id lets library code recover the
 * concrete object behind an IDispatch pointer.
 */
#include "erp/ErpDispatch.h"

#include "com/AsciiCase.h"
#include "com/DispatchCall.h"
#include "com/Utf.h"
#include "erp/ErpFaults.h"

namespace
{

// Answers the object itself (with a reference) to code of this library; never a COM interface.
constexpr IID IID_ErpSelf = {0x5E07653A, 0xE7F2, 0x4CC4, {0x96, 0x90, 0x69, 0x03, 0x8B, 0xF6, 0xDA, 0x35}};

// Words used in type-mismatch messages; any type not listed reads as "a value".
const wchar_t* TypeName(VARTYPE type)
{
    switch (type)
    {
    case VT_BSTR:
        return L"a text";
    case VT_I4:
        return L"an integer";
    case VT_R8:
        return L"a number";
    case VT_DISPATCH:
        return L"an object";
    default:
        return L"a value";
    }
}

// There are three paths. VT_VARIANT copies the value with any reference removed. VT_DISPATCH
// accepts empty or null as a null object, an IUnknown that answers IDispatch, or a dispatch value.
// Every other type goes through VariantChangeType; for example, the text "12" asked for as VT_I4
// becomes 12.
HRESULT Coerce(const VARIANT& source, VARTYPE type, Variant* target)
{
    if (type == VT_VARIANT)
    {
        return VariantCopyInd(target, &source);
    }
    if (type == VT_DISPATCH)
    {
        Variant value;
        const HRESULT hr = VariantCopyInd(&value, &source);
        if (FAILED(hr))
        {
            return hr;
        }
        // Empty or null becomes a VT_DISPATCH holding a null pointer, which ErpCall::Object then
        // reports as null.
        if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        {
            target->Clear();
            target->vt = VT_DISPATCH;
            target->pdispVal = nullptr;
            return S_OK;
        }
        if (value.vt == VT_UNKNOWN && value.punkVal != nullptr)
        {
            IDispatch* dispatch = nullptr;
            // The IDispatch reference that QueryInterface returns is handed to the target; an
            // IUnknown that lacks IDispatch is a type mismatch.
            if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
            {
                return DISP_E_TYPEMISMATCH;
            }
            target->Clear();
            target->vt = VT_DISPATCH;
            target->pdispVal = dispatch;
            return S_OK;
        }
        if (value.vt != VT_DISPATCH)
        {
            return DISP_E_TYPEMISMATCH;
        }
        *target = std::move(value);
        return S_OK;
    }
    return VariantChangeType(target, &source, 0, type);
}

} // namespace

std::wstring ErpCall::Text(size_t index) const
{
    // Reads bstrVal directly, which is valid only for a VT_BSTR parameter, because Invoke has
    // already coerced the argument.
    return BstrToWide(args[index].bstrVal);
}

std::string ErpCall::Utf8(size_t index) const
{
    return BstrToUtf8(args[index].bstrVal);
}

Variant ErpObjectVariant(IDispatch* object)
{
    Variant value;
    if (object != nullptr)
    {
        // AddRef gives the returned Variant a reference of its own; a null object leaves the
        // Variant VT_EMPTY.
        object->AddRef();
        value.vt = VT_DISPATCH;
        value.pdispVal = object;
    }
    return value;
}

Variant ErpTextVariant(std::string_view utf8)
{
    Variant value;
    value.bstrVal = SysAllocUtf8(utf8);
    // A null allocation is reported as E_OUTOFMEMORY.
    if (value.bstrVal == nullptr)
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    value.vt = VT_BSTR;
    return value;
}

ErpDispatch::ErpDispatch(Lock lock, std::wstring source) : lock_(std::move(lock)), source_(std::move(source))
{
    // A null lock gives the object a private lock; passing a manager's lock makes the object share
    // it with the manager's other objects.
    if (!lock_)
    {
        lock_ = std::make_shared<std::recursive_mutex>();
    }
}

HRESULT ErpDispatch::QueryInterface(const IID& iid, void** ppv)
{
    // For IID_ErpSelf, the raw object pointer is returned with a reference; it is not a COM
    // interface, and every other id goes to ComObject.
    if (ppv != nullptr && iid == IID_ErpSelf)
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(iid, ppv);
}

// On success the caller gets a reference that it must release, as Own does after its cast.
ErpDispatch* ErpDispatch::OwnBase(IUnknown* object)
{
    void* self = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(IID_ErpSelf, &self)))
    {
        return nullptr;
    }
    return static_cast<ErpDispatch*>(self);
}

HRESULT ErpDispatch::GetTypeInfoCount(uint32_t* count)
{
    return NoTypeInfoCount(count);
}

HRESULT ErpDispatch::GetTypeInfo(uint32_t, LCID, ITypeInfo** info)
{
    return NoTypeInfo(info);
}

// Only the first name is resolved. The ids of any further names are set unknown, and a count above
// one fails with DISP_E_UNKNOWNNAME even when the first name matched; members with empty names are
// never found by name.
HRESULT ErpDispatch::GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids)
{
    if (riid != GUID_NULL)
    {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (names == nullptr || ids == nullptr || count == 0)
    {
        return E_INVALIDARG;
    }
    const std::wstring name = Utf16ToWide(names[0] == nullptr ? u"" : names[0]);
    ids[0] = DISPID_UNKNOWN;
    for (const ErpMember& member : Members())
    {
        if (!member.name.empty() && EqualsIgnoringAsciiCase<wchar_t>(member.name, name))
        {
            ids[0] = member.id;
            break;
        }
    }
    for (uint32_t i = 1; i < count; ++i)
    {
        ids[i] = DISPID_UNKNOWN;
    }
    // For example, a count of 2 with a matching first name leaves ids[0] holding the member's id
    // and ids[1] holding DISPID_UNKNOWN, and returns DISP_E_UNKNOWNNAME.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT ErpDispatch::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IID_IDispatch ? S_OK : S_FALSE;
}

bool ErpDispatch::Intercept(DISPID, ErpCall&)
{
    // By default nothing is intercepted, and the member's own work always runs.
    return false;
}

HRESULT ErpDispatch::Fail(HRESULT hr, const std::wstring& description)
{
    ErrorDetails details;
    details.guid = IID_IDispatch;
    details.source = source_;
    // For example, the source L"ERP date" and the text "unknown interface" give the description
    // "ERP date: unknown interface".
    details.description = source_ + L": " + description;
    SetErrorDetails(details);
    return hr;
}

HRESULT ErpDispatch::Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* exception, uint32_t* argErr)
{
    if (riid != GUID_NULL)
    {
        return Fail(DISP_E_UNKNOWNINTERFACE, L"unknown interface");
    }
    const ErpMember* member = nullptr;
    // Members do not distinguish a method from a property get. A call flagged only as a property
    // put leaves member null, and so fails as member not found.
    if ((flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0)
    {
        for (const ErpMember& candidate : Members())
        {
            if (candidate.id == id)
            {
                member = &candidate;
                break;
            }
        }
    }
    if (member == nullptr)
    {
        return Fail(DISP_E_MEMBERNOTFOUND, L"no member with the dispatch id " + std::to_wstring(id));
    }
    // A null params pointer counts as zero arguments.
    const uint32_t count = params == nullptr ? 0 : params->cArgs;
    if (params != nullptr && params->cNamedArgs > 0)
    {
        return Fail(DISP_E_NONAMEDARGS, L"named arguments are not supported");
    }
    if (count != member->params.size())
    {
        return Fail(DISP_E_BADPARAMCOUNT, L"dispatch id " + std::to_wstring(id) + L" takes " +
                                              std::to_wstring(member->params.size()) + L" arguments, not " +
                                              std::to_wstring(count));
    }
    ErpCall call;
    call.args.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // For example, with 3 arguments, i = 0 reads rgvarg[2]; argErr reports the index within
        // rgvarg, not the declared position.
        const uint32_t position = count - 1 - i; // DISPPARAMS holds the last argument first
        const HRESULT hr = Coerce(params->rgvarg[position], member->params[i], &call.args[i]);
        if (FAILED(hr))
        {
            if (argErr != nullptr)
            {
                *argErr = position;
            }
            return Fail(DISP_E_TYPEMISMATCH, L"argument " + std::to_wstring(i + 1) + L" of dispatch id " +
                                                 std::to_wstring(id) + L" must be " +
                                                 TypeName(member->params[i]));
        }
    }
    HRESULT hr = S_OK;
    std::wstring description;
    try
    {
        // BeforeCall runs before the lock is taken, so a fault it throws is reported the same way
        // as a failing member.
        ErpFaults::BeforeCall(source_, id);
        // The lock is deferred so that unlocked members run without it; it is recursive, so a
        // member that calls back into an object sharing the lock does not deadlock.
        std::unique_lock<std::recursive_mutex> guard(*lock_, std::defer_lock);
        if (!member->unlocked)
        {
            guard.lock();
        }
        // Intercept runs under the same lock as the work, whenever that lock is taken.
        if (!Intercept(id, call))
        {
            member->run(*this, call);
        }
    }
    catch (const ComError& error)
    {
        hr = error.Error();
        description = error.HasDescription() ? error.Description() : error.ErrorMessage();
    }
    catch (const std::bad_alloc&)
    {
        // Memory that ran out is the caller's to report as such, as any component answers it.
        hr = E_OUTOFMEMORY;
        description = L"not enough memory";
    }
    catch (const std::exception& error)
    {
        hr = E_FAIL;
        description = Utf8ToWide(error.what());
    }
    if (FAILED(hr))
    {
        // On failure the result VARIANT is left untouched.
        return LateBoundResult(Fail(hr, description), true, exception);
    }
    if (result != nullptr)
    {
        // Any old content is cleared before the result is moved in. call.status is returned so
        // that a member can answer S_FALSE or another success code.
        VariantClear(result);
        *result = call.result.Detach();
    }
    return call.status;
}
