/*
 * Implements the fake server. Answer, Fail, Succeed and OnCall fill per-method maps under one
 * mutex, and Calls, CallNames, CountOf and LastCall read the call log under the same mutex. Invoke
 * resolves the dispatch id through the server's table and runs the method's hook outside the lock.
 * It then records the call and answers, in this order of precedence: the disconnected state, a
 * scripted failure, scripted out values, then defaults. EndServer and Interface switch ended_ and
 * count processes, so a restart shows as a new ServerProcess id.
 */
#include "testsupport/FakeOstrelManager.h"

#include "interface/IOstrelManager.h"

#include "com/DispatchCall.h"
#include "com/HResult.h"
#include "com/RemoteObject.h"

#include <stdexcept>

ComPtr<FakeOstrelManager> FakeOstrelManager::Create()
{
    return ComPtr<FakeOstrelManager>::Adopt(new FakeOstrelManager());
}

Ostrel_TLB::TCOMIOstrelManager FakeOstrelManager::Interface()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only the first Interface after EndServer counts a restart: ended_ goes back to false and
        // processes_ rises, e.g. from 1 to 2, so ServerProcess then reports a different id and
        // calls succeed again.
        if (ended_)
        {
            ended_ = false;
            ++processes_;
        }
    }
    // The same object serves every connection; only ended_ and processes_ tell one server process
    // from the next.
    return Ostrel_TLB::TCOMIOstrelManager(ComPtr<IDispatch>(this));
}

void FakeOstrelManager::EndServer()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counts nothing yet; processes_ moves only at the next Interface, and until then every Invoke
    // answers RPC_E_DISCONNECTED.
    ended_ = true;
}

ServerProcessId FakeOstrelManager::ServerProcess() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Value-initialised, so every byte but the first stays zero and the first carries the process
    // count.
    ServerProcessId id{};
    id[0] = processes_;
    return id;
}

bool FakeOstrelManager::ConnectionClosed() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void FakeOstrelManager::Answer(const std::wstring& prmMethod, std::map<std::wstring, ::Variant> prmOuts)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_[prmMethod] = std::move(prmOuts);
}

void FakeOstrelManager::Fail(const std::wstring& prmMethod, HRESULT prmCode,
                             std::optional<ErrorDetails> prmInfo)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // A later Fail for the same method replaces the earlier code and information.
    failures_[prmMethod] = Failure{prmCode, std::move(prmInfo)};
}

void FakeOstrelManager::OnCall(const std::wstring& prmMethod, std::function<void()> prmBefore)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // An empty function unsets the hook, so a test removes it with OnCall(name, {}).
    if (prmBefore)
    {
        before_[prmMethod] = std::move(prmBefore);
    }
    else
    {
        before_.erase(prmMethod);
    }
}

void FakeOstrelManager::Succeed(const std::wstring& prmMethod)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Erasing a method that never failed has no effect.
    failures_.erase(prmMethod);
}

std::vector<std::wstring> FakeOstrelManager::CallNames() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::wstring> names;
    for (const FakeOstrelCall& call : calls_)
    {
        names.push_back(call.Method);
    }
    return names;
}

int FakeOstrelManager::CountOf(const std::wstring& prmMethod) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const FakeOstrelCall& call : calls_)
    {
        count += call.Method == prmMethod ? 1 : 0;
    }
    return count;
}

std::vector<FakeOstrelCall> FakeOstrelManager::Calls() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // A copy, so the test can read it while other threads keep calling.
    return calls_;
}

void FakeOstrelManager::ClearCalls()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

FakeOstrelCall FakeOstrelManager::LastCall(const std::wstring& prmMethod) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Searches from the newest call backwards, so the most recent matching call is returned.
    for (auto call = calls_.rbegin(); call != calls_.rend(); ++call)
    {
        if (call->Method == prmMethod)
        {
            return *call;
        }
    }
    throw std::out_of_range("no call of this method");
}

HRESULT FakeOstrelManager::GetTypeInfoCount(uint32_t* count)
{
    return NoTypeInfoCount(count);
}

HRESULT FakeOstrelManager::GetTypeInfo(uint32_t, LCID, ITypeInfo** info)
{
    return NoTypeInfo(info);
}

HRESULT FakeOstrelManager::GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID,
                                         DISPID* ids)
{
    // Uses the same table as Invoke, so every method the table lists gets an id.
    return IdsOfNamesThroughTable(IOstrelManager::Table(), riid, names, count, ids);
}

HRESULT FakeOstrelManager::Invoke(DISPID id, const IID& riid, LCID, uint16_t flags, DISPPARAMS* params,
                                  VARIANT* /*result*/, EXCEPINFO* exception, uint32_t* /*argErr*/)
{
    const MethodInfo* method = nullptr;
    std::vector<VARIANTARG> ordered;
    // Fills ordered in declaration order, so index i matches method->params[i] in both loops below
    // (DISPPARAMS itself holds arguments in reverse).
    HRESULT hr = PrepareLateBoundCall(IOstrelManager::Table(), id, riid, flags, params, &method, &ordered);
    if (FAILED(hr))
    {
        return hr;
    }
    // The hook is copied out under the lock and run after the lock is released, so a hook that
    // blocks holds up only its own call.
    std::function<void()> before;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto found = before_.find(method->name); found != before_.end())
        {
            before = found->second;
        }
    }
    if (before)
    {
        before();
    }
    // A call held in its hook is not yet in calls_; it is recorded only once the hook returns.
    const std::lock_guard<std::mutex> lock(mutex_);
    FakeOstrelCall call{method->name, {}};
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        const VARIANTARG& argument = ordered[i];
        // Out parameters carry nothing in, so they are left out of Arguments; by-reference
        // variants are unwrapped so the test sees the value sent.
        if (method->params[i].direction == ParamDirection::Out)
        {
            continue;
        }
        call.Arguments.emplace_back(argument.vt == (VT_BYREF | VT_VARIANT) ? *argument.pvarVal : argument);
    }
    // Recorded before the disconnected and failure checks, so failing calls still show in Calls.
    calls_.push_back(std::move(call));
    if (ended_)
    {
        // Clears the thread's error object so no information left from an earlier failure goes
        // with this one.
        SetErrorInfo(0, nullptr);
        return LateBoundResult(RPC_E_DISCONNECTED, false, exception); // the call reached nothing
    }

    // A scripted failure wins over scripted answers; out parameters are then left as they came.
    if (const auto failure = failures_.find(method->name); failure != failures_.end())
    {
        SetErrorInfo(0, nullptr);
        if (failure->second.info)
        {
            SetErrorDetails(*failure->second.info);
        }
        return LateBoundResult(failure->second.code, true, exception);
    }
    // A method never scripted gets an empty map here, so each of its out values falls back below.
    const std::map<std::wstring, ::Variant>& answer = answers_[method->name];
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        const ParamInfo& param = method->params[i];
        if (param.direction == ParamDirection::In)
        {
            continue;
        }
        const auto given = answer.find(param.name);
        if (given == answer.end() && param.direction == ParamDirection::InOut)
        {
            // An in-out value the test did not script comes back as it went; a time stamp comes
            // back a second later, as the server stamps a change it accepted.
            const VARIANTARG& sent =
                ordered[i].vt == (VT_BYREF | VT_VARIANT) ? *ordered[i].pvarVal : ordered[i];
            if (sent.vt == VT_DATE)
            {
                ::Variant later = ::Variant::Date(sent.date + 1.0 / 86400);
                StoreThroughReference(ordered[i], later, true);
            }
            continue;
        }
        ::Variant value = given != answer.end() ? given->second : ZeroOf(param.type);
        StoreThroughReference(ordered[i], value, param.direction == ParamDirection::InOut);
    }
    // The result VARIANT is never written; this fake answers only through out and in-out
    // parameters.
    return S_OK;
}
