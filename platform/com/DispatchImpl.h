#pragma once

// IDispatch of an object, answered from its interface's table: a server object derives from
// DispatchImpl<I> (through ComObject) and writes only I's methods.
//
//     class Board : public ComObject<DispatchImpl<IBoard>, ISupportErrorInfo> { ... };

#include "com/DispatchCall.h"

template <class I> class DispatchImpl : public I
{
public:
    using Interface = I;
    static constexpr const IID& Iid = I::Iid;

    DispatchImpl() { RegisterDispatchTable(I::Table()); }

    HRESULT GetTypeInfoCount(uint32_t* count) override { return NoTypeInfoCount(count); }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override { return NoTypeInfo(info); }
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids) override
    {
        return IdsOfNamesThroughTable(I::Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argErr) override
    {
        return InvokeThroughTable(I::Table(), static_cast<I*>(this), id, riid, flags, params, result,
                                  exception, argErr);
    }
};
