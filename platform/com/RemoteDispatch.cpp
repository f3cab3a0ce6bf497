/*
 * Forwards late-bound calls on a returned object to its RemoteObject by dispatch id, offering no
 * type information and no name lookup.
 */
#include "com/RemoteDispatch.h"

#include "com/DispatchCall.h"

#include <vector>

IDispatch* RemoteDispatch::Make(std::shared_ptr<RemoteObject> remote)
{
    return new RemoteDispatch(std::move(remote)); // made with its one reference
}

HRESULT RemoteDispatch::GetTypeInfoCount(uint32_t* count)
{
    return NoTypeInfoCount(count);
}

HRESULT RemoteDispatch::GetTypeInfo(uint32_t, LCID, ITypeInfo** info)
{
    return NoTypeInfo(info);
}

HRESULT RemoteDispatch::GetIDsOfNames(const IID&, const OLECHAR**, uint32_t count, LCID, DISPID* ids)
{
    // Every id is set to DISPID_UNKNOWN when the caller gave an array, so no name resolves.
    for (uint32_t i = 0; ids != nullptr && i < count; ++i)
    {
        ids[i] = DISPID_UNKNOWN;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT RemoteDispatch::Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, uint32_t*)
{
    const uint32_t count = params == nullptr ? 0 : params->cArgs;
    const uint32_t named = params == nullptr ? 0 : params->cNamedArgs;
    if (named > 1 || (named == 1 && ((flags & DISPATCH_PROPERTYPUT) == 0 ||
                                     params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
    {
        return DISP_E_NONAMEDARGS;
    }
    // DISPPARAMS holds the arguments last first; the wire takes them in declaration order.
    std::vector<VARIANTARG> ordered(count);
    // For f(a, b, c), rgvarg holds c, b, a and ordered gets a, b, c; a property put's value, at
    // rgvarg[0], ends last. The structs are copied as they are, so byref arguments still point at
    // the caller's storage.
    for (uint32_t i = 0; i < count; ++i)
    {
        ordered[i] = params->rgvarg[count - 1 - i];
    }
    bool ran = false;
    const HRESULT hr = remote_->Invoke(id, flags, ordered.data(), count, result, &ran);
    return LateBoundResult(hr, ran, exception);
}
