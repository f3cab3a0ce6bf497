#pragma once

// The caller's object for an object that came back from a call over a connection: its interface is
// not known on this side, so it has IDispatch only, and every Invoke goes by dispatch id to the
// exported object on the same connection. Names are not resolved here (GetIDsOfNames answers
// DISP_E_UNKNOWNNAME): a caller uses the dispatch ids of the interface it expects. When the last
// reference goes, the server is told to release the object.

#include "com/ComObject.h"
#include "com/RemoteObject.h"

#include <memory>

class RemoteDispatch : public ComObject<IDispatch>
{
public:
    // A new proxy with one reference.
    static IDispatch* Make(std::shared_ptr<RemoteObject> remote);

    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids) override;
    // Named arguments other than a property put's value are refused (DISP_E_NONAMEDARGS).
    HRESULT Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argErr) override;

private:
    explicit RemoteDispatch(std::shared_ptr<RemoteObject> remote) : remote_(std::move(remote)) {}

    std::shared_ptr<RemoteObject> remote_;
};
