#pragma once

// An object on the far side of a connection, as a proxy holds it. Its Call sends one call of a table's
// member and brings back the out values, the result and the error information; the connection's
// objects are released on the server when the last holder goes.

#include "com/ClientChannel.h"
#include "com/DispatchTable.h"
#include "com/Variant.h"

#include <memory>
#include <vector>

class RemoteObject
{
public:
    RemoteObject(std::shared_ptr<ClientChannel> channel, uint32_t id, bool supportsErrorInfo)
        : channel_(std::move(channel)), id_(id), supportsErrorInfo_(supportsErrorInfo)
    {
    }
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;
    ~RemoteObject() { channel_->Release(id_); }

    bool SupportsErrorInfo() const { return supportsErrorInfo_; }
    const ServerProcessId& ServerProcess() const { return channel_->ServerProcess(); }
    bool ConnectionClosed() const { return channel_->Closed(); }

    // `args` as for CallMethod (DispatchCall.h): declaration order, In values (a reference is sent as
    // the value it points at), Out and InOut as VT_BYREF of the parameter's type or of VARIANT, which
    // receive the answer's values. A Retval comes back in `result`. The thread's error information
    // afterwards is the call's, or none. *ran tells whether the method ran on the server.
    HRESULT Call(const MethodInfo& method, uint16_t flags, VARIANTARG* args, uint32_t count, VARIANT* result,
                 bool* ran);
    // A call by dispatch id alone, for an object whose interface this side does not know: every
    // argument (declaration order) is sent In, the server's object runs it through its IDispatch.
    HRESULT Invoke(DISPID id, uint16_t flags, const VARIANTARG* args, uint32_t count, VARIANT* result,
                   bool* ran);

private:
    // Sends the call and reads its answer: `outs` out values expected (or none), the result when wanted.
    // Objects in the answer come as proxies on this connection.
    HRESULT Exchange(WireWriter& out, uint16_t outs, std::vector<Variant>* values, VARIANT* result,
                     bool* ran);

    std::shared_ptr<ClientChannel> channel_;
    uint32_t id_;
    bool supportsErrorInfo_;
};

// Stores an answered value into a caller's reference: VT_BYREF | VT_VARIANT takes it as it is, a typed
// reference takes it converted. An Out reference held nothing before; an InOut one's old value is freed.
HRESULT StoreThroughReference(const VARIANTARG& target, Variant& value, bool inOut);
// The DISPATCH_ flags of a call of a member of this kind.
uint16_t DispatchFlagsFor(MemberKind kind);
