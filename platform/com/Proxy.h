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
// supports error information). It is a RemoteEnd: it tells the server process it reaches.

#include "com/ComObject.h"
#include "com/DispatchCall.h"
#include "com/ErrorInfo.h"
#include "com/RemoteObject.h"
#include "com/ServerProcess.h"

#include <memory>
#include <tuple>
#include <vector>

namespace proxy_detail
{

// A C++ argument as the VARIANT a call carries: a value of the parameter's type, or a reference to the
// caller's variable for Out and InOut; a VARIANT parameter travels as the VARIANT it is.
template <class T> VARIANT Argument(VARTYPE type, T value)
{
    using Arg = dispatch_detail::Arg<T>;
    VARIANT v{};
    if constexpr (Arg::type != VT_VARIANT || Arg::pointer)
    {
        v.vt = static_cast<VARTYPE>(Arg::pointer ? (VT_BYREF | type) : type);
    }
    Arg::Set(v, value);
    return v;
}

} // namespace proxy_detail

template <class I> class Proxy : public ComObject<I, ISupportErrorInfo>, public RemoteEnd
{
public:
    using Interface = I;

    explicit Proxy(std::shared_ptr<RemoteObject> remote) : remote_(std::move(remote)) {}

    ServerProcessId ServerProcess() const override { return remote_->ServerProcess(); }
    bool ConnectionClosed() const override { return remote_->ConnectionClosed(); }

    HRESULT GetTypeInfoCount(uint32_t* count) override { return NoTypeInfoCount(count); }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override { return NoTypeInfo(info); }
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids) override
    {
        return IdsOfNamesThroughTable(I::Table(), riid, names, count, ids);
    }
    // Argument faults are found on the server, so no position comes back for them.
    HRESULT Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        const MethodInfo* method = nullptr;
        std::vector<VARIANTARG> ordered;
        HRESULT hr = PrepareLateBoundCall(I::Table(), id, riid, flags, params, &method, &ordered);
        if (FAILED(hr))
        {
            return hr;
        }
        bool ran = false;
        hr = remote_->Call(*method, DispatchFlagsFor(method->kind), ordered.data(),
                           static_cast<uint32_t>(ordered.size()), result, &ran);
        return LateBoundResult(hr, ran, exception);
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
