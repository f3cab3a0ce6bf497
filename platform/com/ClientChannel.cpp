#include "com/ClientChannel.h"

#include "base/Utf.h"
#include "com/CallBound.h"
#include "com/ComLog.h"
#include "com/ErrorInfo.h"
#include "com/FrameIo.h"
#include "com/InstallationKey.h"
#include "com/PlandeckHome.h"
#include "com/RemotingSettings.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{

std::string CurrentUser()
{
    if (ThisUser user = LookUpThisUser(); !user.name.empty())
    {
        return std::move(user.name);
    }
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
    {
        return user;
    }
    return "unknown";
}

// A refusal the caller reads as the thread's error information.
HRESULT AccessDenied(const std::string& why)
{
    ErrorDetails details;
    details.description = Utf8ToWide(why);
    SetErrorDetails(details);
    return E_ACCESSDENIED;
}

} // namespace

HRESULT ClientChannel::Open(const std::string& host, uint16_t port, std::shared_ptr<ClientChannel>* channel,
                            bool* nothingListens)
{
    *nothingListens = false;
    Socket socket;
    std::string error;
    const ConnectResult connected = ConnectTcp(host, port, GetRemotingSettings().connect, &socket, &error);
    if (connected != ConnectResult::Connected)
    {
        *nothingListens = connected == ConnectResult::Refused;
        return RPC_S_SERVER_UNAVAILABLE_HR;
    }
    std::shared_ptr<ClientChannel> opened(new ClientChannel(std::move(socket)));
    const HRESULT hr = opened->Handshake(nothingListens);
    if (SUCCEEDED(hr))
    {
        if (GetRemotingSettings().heartbeat.count() > 0)
        {
            try
            {
                opened->heartbeat_ = std::thread([raw = opened.get()] { raw->Heartbeat(); });
            }
            catch (const std::system_error& e)
            {
                // The calls work all the same; an idle spell longer than the server's bound ends it.
                ComLog(std::string("no thread for the connection's heartbeat: ") + e.what());
            }
        }
        *channel = std::move(opened);
    }
    return hr;
}

HRESULT ClientChannel::Handshake(bool* ending)
{
    InstallationKey key;
    std::string error;
    if (!LoadInstallationKey(&key, &error))
    {
        ComLog(error);
        return AccessDenied(error);
    }
    const RemotingSettings settings = GetRemotingSettings();
    const Deadline deadline = After(settings.authenticate);
    FrameType type{};
    std::string body;
    // Until the server has proved it holds the key, it is a stranger like any other peer.
    const FrameStatus greeted =
        ReadFrame(socket_, deadline, Until(deadline), &type, &body, kMaxHandshakeBody);
    if (greeted != FrameStatus::Ok || type != FrameType::Hello)
    {
        *ending = greeted == FrameStatus::Closed || greeted == FrameStatus::Truncated;
        return RPC_S_SERVER_UNAVAILABLE_HR;
    }
    WireReader hello(body);
    Challenge serverChallenge;
    const uint32_t magic = hello.U32();
    const uint16_t version = hello.U16();
    hello.Bytes(serverChallenge.data(), serverChallenge.size());
    if (!hello.Complete() || magic != kProtocolMagic || version != kProtocolVersion)
    {
        ComLog("the server's greeting is not this protocol's");
        return RPC_S_SERVER_UNAVAILABLE_HR;
    }
    Challenge clientChallenge;
    RandomBytes(clientChallenge.data(), clientChallenge.size());
    std::string user = CurrentUser();
    user.resize(std::min(user.size(), kMaxUserName));
    const Mac mac = HandshakeMac(key, HandshakeRole::Client, serverChallenge, clientChallenge, user);
    WireWriter auth;
    auth.Bytes(clientChallenge.data(), clientChallenge.size());
    auth.Utf8(user);
    auth.Bytes(mac.data(), mac.size());
    if (SendFrame(socket_, auth.Finish(FrameType::Auth), settings.send) != IoResult::Done)
    {
        return RPC_S_SERVER_UNAVAILABLE_HR;
    }
    // A server that ends meanwhile closes the connections still in their handshake.
    const FrameStatus answered =
        ReadFrame(socket_, deadline, Until(deadline), &type, &body, kMaxHandshakeBody);
    if (answered != FrameStatus::Ok)
    {
        *ending = answered == FrameStatus::Closed || answered == FrameStatus::Truncated;
        return RPC_S_SERVER_UNAVAILABLE_HR;
    }
    if (type == FrameType::AuthRefused && body.empty())
    {
        return AccessDenied("the server refused this installation's key (installation folder " +
                            PlandeckHome() + ")");
    }
    if (type == FrameType::AuthRefused)
    {
        // The key was accepted, but the server does not serve us now (it serves as many as it may).
        WireReader refused(body);
        std::string why = refused.Utf8();
        if (!refused.Complete())
        {
            why = "no reason given";
        }
        // From a peer that has not proved it holds the key: shown, so it must stay a plain line.
        std::replace_if(
            why.begin(), why.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        ErrorDetails details;
        details.description =
            Utf8ToWide("the server on " + PeerAddress(socket_) + " does not serve this client: " + why);
        SetErrorDetails(details);
        return RPC_S_SERVER_TOO_BUSY_HR;
    }
    WireReader accepted(body);
    Mac proof;
    accepted.Bytes(proof.data(), proof.size());
    accepted.Bytes(serverProcess_.data(), serverProcess_.size());
    const Mac expected = HandshakeMac(key, HandshakeRole::Server, serverChallenge, clientChallenge, user);
    if (type != FrameType::AuthAccepted || !accepted.Complete() || !SameMac(proof, expected))
    {
        // Whoever listens there does not hold our key: say nothing more to it.
        ComLog("the server could not prove it holds the installation key");
        return AccessDenied("the server on " + PeerAddress(socket_) +
                            " could not prove it holds the key of " + PlandeckHome());
    }
    return S_OK;
}

ClientChannel::~ClientChannel()
{
    {
        const std::lock_guard<std::mutex> lock(heartbeatMutex_);
        stopping_ = true;
    }
    heartbeatStop_.notify_all();
    if (heartbeat_.joinable())
    {
        heartbeat_.join();
    }
}

void ClientChannel::Break()
{
    broken_ = true;
    socket_.Shutdown();
}

void ClientChannel::SendUnanswered(const std::string& frame)
{
    if (!broken_ && SendFrame(socket_, frame, GetRemotingSettings().send) != IoResult::Done)
    {
        Break();
    }
    lastSent_ = std::chrono::steady_clock::now();
}

void ClientChannel::Heartbeat()
{
    try
    {
        const std::string frame = WireWriter().Finish(FrameType::KeepAlive);
        std::unique_lock<std::mutex> lock(heartbeatMutex_);
        for (;;)
        {
            const std::chrono::milliseconds beat = GetRemotingSettings().heartbeat;
            if (heartbeatStop_.wait_for(lock, beat, [this] { return stopping_; }))
            {
                return;
            }
            // An exchange under way speaks for the client; its answer may take long.
            std::unique_lock<std::mutex> exchange(mutex_, std::try_to_lock);
            if (!exchange.owns_lock() || broken_)
            {
                continue;
            }
            if (std::chrono::steady_clock::now() - lastSent_ >= beat)
            {
                SendUnanswered(frame);
            }
        }
    }
    catch (const std::exception& e)
    {
        // The calls work all the same; an idle spell longer than the server's bound ends them.
        ComLog(std::string("the connection's heartbeat stopped: ") + e.what());
    }
}

HRESULT ClientChannel::Exchange(const std::string& frame, FrameType answerType, std::string* answer)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (broken_)
    {
        return RPC_E_DISCONNECTED;
    }
    const RemotingSettings settings = GetRemotingSettings();
    // The caller's bound, when it set one: its own answer wait, and its give-up, which closes the
    // connection as a time-out does.
    CallBound* const bound = CallBound::Current();
    if (bound != nullptr && !bound->Attach(socket_))
    {
        Break();
        return RPC_E_DISCONNECTED;
    }
    const struct Detach
    {
        CallBound* bound;
        ~Detach()
        {
            if (bound != nullptr)
            {
                bound->Detach();
            }
        }
    } detach{bound};
    const std::chrono::milliseconds answerWait =
        bound != nullptr && bound->AnswerWait().count() > 0 ? bound->AnswerWait() : settings.call;
    lastSent_ = std::chrono::steady_clock::now();
    if (SendFrame(socket_, frame, settings.send) != IoResult::Done)
    {
        Break();
        return RPC_E_DISCONNECTED;
    }
    FrameType type{};
    uint64_t size = 0;
    const FrameStatus status =
        ReadAnswer(socket_, After(answerWait), settings.frame, &type, answer, settings.maxAnswer, &size);
    if (status == FrameStatus::Ok && type == answerType)
    {
        return S_OK;
    }
    if (status == FrameStatus::Skipped)
    {
        // Read past: the connection goes on, and the caller learns what to change to get the answer.
        answer->clear();
        ErrorDetails details;
        details.description = Utf8ToWide("the server's answer of " + std::to_string(size) +
                                         " bytes is larger than the " + std::to_string(settings.maxAnswer) +
                                         " bytes this client accepts (" + kMaxAnswerSetting + ")");
        SetErrorDetails(details);
        return E_OUTOFMEMORY;
    }
    // Whatever went wrong, a later answer could no longer be matched to its call.
    Break();
    if (status == FrameStatus::TimedOut)
    {
        return RPC_E_TIMEOUT;
    }
    if (status != FrameStatus::Closed)
    {
        ComLog(std::string("bad answer from the server: ") +
               (status == FrameStatus::Ok ? "unexpected frame type" : FrameStatusText(status)));
    }
    return RPC_E_DISCONNECTED;
}

HRESULT ClientChannel::Create(const CLSID& clsid, const IID& iid, uint32_t* object, bool* supportsErrorInfo)
{
    WireWriter out;
    out.Guid(clsid);
    out.Guid(iid);
    std::string body;
    HRESULT hr = Exchange(out.Finish(FrameType::Create), FrameType::Created, &body);
    if (FAILED(hr))
    {
        return hr;
    }
    WireReader in(body);
    hr = in.I32();
    *object = in.U32();
    *supportsErrorInfo = in.U8() != 0;
    if (!in.Complete())
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Break();
        return RPC_E_DISCONNECTED;
    }
    return hr;
}

bool ClientChannel::Closed()
{
    const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
    {
        return false; // a call under way finds out for itself
    }
    if (!broken_ && WaitReadable(socket_, std::chrono::steady_clock::now()) != IoResult::TimedOut)
    {
        Break();
    }
    return broken_;
}

void ClientChannel::Release(uint32_t object)
{
    WireWriter out;
    out.U32(object);
    const std::string frame = out.Finish(FrameType::Release);
    const std::lock_guard<std::mutex> lock(mutex_);
    SendUnanswered(frame);
}
