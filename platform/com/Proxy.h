#pragma once

// The client's object for an interface served by another process: a Proxy<I> has I's methods in I's
// order and sends each call through I's table. A proxy for an interface is a class that derives
// from Proxy<I> and forwards each method to Forward with the member and its arguments; the table does
// the rest, so a proxy has no code of its own per method:
//
//     class BoardProxy : public Proxy<IBoard>
//     {
//     public:
//         using Proxy::Proxy;
//         HRESULT Generate(BSTR cell, VARIANT date, BSTR* xml) override
//         {
//             return Forward<&IBoard::Generate>(cell, date, xml);
//         }
//     };
//
// Late-bound callers use the proxy's IDispatch, which goes through the same table. The proxy answers
// QueryInterface for IUnknown, IDispatch, I and ISupportErrorInfo (S_OK for I when the server's object
// supports error information).

#include "com/ComObject.h"
#include "com/DispatchCall.h"
#include "com/ErrorInfo.h"
#include "com/RemoteObject.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace proxy_detail
{

inline VARIANT Argument(VARTYPE type, int16_t value)
{
    VARIANT v{};
    v.vt = type;
    v.iVal = value;
    return v;
}
inline VARIANT Argument(VARTYPE type, int32_t value)
{
    VARIANT v{};
    v.vt = type;
    v.lVal = value;
    return v;
}
inline VARIANT Argument(VARTYPE type, float value)
{
    VARIANT v{};
    v.vt = type;
    v.fltVal = value;
    return v;
}
inline VARIANT Argument(VARTYPE type, double value)
{
    VARIANT v{};
    v.vt = type;
    v.dblVal = value;
    return v;
}
inline VARIANT Argument(VARTYPE type, BSTR value)
{
    VARIANT v{};
    v.vt = type;
    v.bstrVal = value;
    return v;
}
inline VARIANT Argument(VARTYPE, const VARIANT& value)
{
    return value;
}
template <class T> VARIANT Argument(VARTYPE type, T* target)
{
    VARIANT v{};
    v.vt = static_cast<VARTYPE>(VT_BYREF | type);
    v.byref = target;
    return v;
}

} // namespace proxy_detail

template <class I> class Proxy : public ComObject<I, ISupportErrorInfo>
{
public:
    using Interface = I;

    explicit Proxy(std::shared_ptr<RemoteObject> remote) : remote_(std::move(remote)) {}

    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (count == nullptr)
        {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override
    {
        if (info != nullptr)
        {
            *info = nullptr;
        }
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids) override
    {
        return riid != GUID_NULL ? DISP_E_UNKNOWNINTERFACE : I::Table().IdsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        if (riid != GUID_NULL)
        {
            return DISP_E_UNKNOWNINTERFACE;
        }
        const MethodInfo* method = I::Table().Find(id, flags);
        if (method == nullptr)
        {
            return DISP_E_MEMBERNOTFOUND;
        }
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        params = params == nullptr ? &none : params;
        if (params->cNamedArgs > 0 &&
            !(method->kind == MemberKind::PropertyPut && params->cNamedArgs == 1 &&
              params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
        {
            return DISP_E_NONAMEDARGS;
        }
        std::vector<VARIANTARG> ordered(params->rgvarg, params->rgvarg + params->cArgs);
        std::reverse(ordered.begin(), ordered.end());
        bool ran = false;
        const HRESULT hr = remote_->Call(*method, DispatchFlagsFor(method->kind), ordered.data(), params->cArgs,
                                         result, &ran);
        if (ran && FAILED(hr) && exception != nullptr)
        {
            FillExceptionFromErrorInfo(hr, exception);
            return DISP_E_EXCEPTION;
        }
        return hr;
    }
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override
    {
        return iid == I::Iid && remote_->SupportsErrorInfo() ? S_OK : S_FALSE;
    }

protected:
    // Sends a call of member M with the method's own arguments.
    template <auto M, class... A> HRESULT Forward(A... args)
    {
        static_assert(std::is_same_v<std::tuple<A...>, typename dispatch_detail::Member<decltype(M)>::Args>,
                      "Forward takes the member's own parameters");
        static const MethodInfo* const method = I::Table().FindByTag(&dispatch_detail::Tag<M>::value);
        if (method == nullptr)
        {
            return DISP_E_MEMBERNOTFOUND; // the member is not in the table
        }
        return Send(*method, args...);
    }

private:
    template <class... A> HRESULT Send(const MethodInfo& method, A... args)
    {
        [[maybe_unused]] size_t index = 0;
        VARIANTARG wire[sizeof...(A) + 1] = {proxy_detail::Argument(method.params[index++].type, args)...};
        Variant returned;
        const bool retval = method.HasRetval();
        bool ran = false;
        const HRESULT hr = remote_->Call(method, DispatchFlagsFor(method.kind), wire, method.ArgumentCount(),
                                         retval ? &returned : nullptr, &ran);
        if constexpr (sizeof...(A) > 0)
        {
            if (retval && ran && SUCCEEDED(hr))
            {
                StoreThroughReference(wire[sizeof...(A) - 1], returned, false);
            }
        }
        return hr;
    }

    std::shared_ptr<RemoteObject> remote_;
};
