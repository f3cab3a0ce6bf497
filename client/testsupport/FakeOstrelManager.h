#pragma once
// A stand-in for the board server in client tests: an automation object that answers every method
// of the server's table, records each call (method name and its in and in-out values in declaration
// order) and gives back what the test scripted: out values by parameter name, or a failure code
// with or without error information. Unscripted out values are zero of their type (empty texts);
// an unscripted in-out time stamp comes back a second later, other in-out values as they went.
// Calls may come from several threads (the boards' polls run on threads of their own): it answers
// one at a time, as the server does. It stands for one server process, reached over a connection,
// until the test ends that process (EndServer).

#include "framework/Ostrel_TLB.h"

#include "com/ComObject.h"
#include "com/ErrorInfo.h"
#include "com/ServerProcess.h"
#include "com/Variant.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct FakeOstrelCall
{
    std::wstring Method;
    // In and in-out values, in declaration order.
    std::vector<::Variant> Arguments;
};

class FakeOstrelManager : public ComObject<IDispatch>, public RemoteEnd
{
public:
    // A new fake; the caller holds its one reference.
    static ComPtr<FakeOstrelManager> Create();

    // The client's interface on this object (a new reference): a new connection, which after
    // EndServer reaches a server process started again.
    Ostrel_TLB::TCOMIOstrelManager Interface();
    // The server process ends: its connection is closed, and every call (recorded all the same)
    // fails with RPC_E_DISCONNECTED until the next Interface.
    void EndServer();

    ServerProcessId ServerProcess() const override;
    bool ConnectionClosed() const override;

    // Out values of a method by parameter name ("prmCompanyNumber"); replaces what was scripted.
    void Answer(const std::wstring& prmMethod, std::map<std::wstring, ::Variant> prmOuts);
    // The method fails with this code, leaving this error information when given.
    void Fail(const std::wstring& prmMethod, HRESULT prmCode,
              std::optional<ErrorDetails> prmInfo = std::nullopt);
    // Undoes Fail for the method.
    void Succeed(const std::wstring& prmMethod);
    // Runs Before on the calling thread whenever the method is called, before the fake answers and
    // without holding it up for other callers: a test holds a call there. Unset by an empty one.
    void OnCall(const std::wstring& prmMethod, std::function<void()> prmBefore);

    std::vector<FakeOstrelCall> Calls() const;
    std::vector<std::wstring> CallNames() const;
    int CountOf(const std::wstring& prmMethod) const;
    // The last call of the method; std::out_of_range when there was none.
    FakeOstrelCall LastCall(const std::wstring& prmMethod) const;
    void ClearCalls();

    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argErr) override;

private:
    FakeOstrelManager() = default;

    struct Failure
    {
        HRESULT code;
        std::optional<ErrorDetails> info;
    };

    mutable std::mutex mutex_;
    std::vector<FakeOstrelCall> calls_;
    std::map<std::wstring, std::map<std::wstring, ::Variant>> answers_;
    std::map<std::wstring, Failure> failures_;
    std::map<std::wstring, std::function<void()>> before_;
    // The server processes started so far, and whether the last one ended.
    uint8_t processes_ = 1;
    bool ended_ = false;
};
