#include "com/RemoteServer.h"

#include "base/LogText.h"
#include "base/Utf.h"
#include "com/CallContext.h"
#include "com/ClassFactory.h"
#include "com/ComLog.h"
#include "com/ComPtr.h"
#include "com/DispatchCall.h"
#include "com/ErrorInfo.h"
#include "com/FileLock.h"
#include "com/FrameIo.h"
#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/MessageQueue.h"
#include "com/PageBuffer.h"
#include "com/PlandeckHome.h"
#include "com/ReadAllowance.h"
#include "com/RefusalLog.h"
#include "com/RemotingSettings.h"
#include "com/ServerProcess.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

struct Connection;

} // namespace

struct RemoteServer::State
{
    struct Served
    {
        CLSID clsid;
        IUnknown* classObject;
        // Its objects may be created on any thread: a creation then waits for no other client's call.
        bool anyThread;
    };
    // The classes served on the port, each with its class object. The registrations hold the
    // references (a reference of our own would count as an outside user and keep the server alive);
    // a class leaves the list before its registration releases it. Guarded by `mutex`.
    std::vector<Served> classes;
    uint16_t port = 0;
    uint32_t mainThread = 0;
    InstallationKey key{};
    Socket listener;
    std::thread acceptor;
    std::atomic<bool> stopped{false};
    RefusalLog refusals{GetRemotingSettings().refusalLog};
    RefusalLog stalls{GetRemotingSettings().refusalLog, "closed", "whose client did not take its answers"};
    const std::shared_ptr<ReadAllowance> allowance =
        std::make_shared<ReadAllowance>(GetRemotingSettings().heldBytes);
    std::mutex mutex;
    // Connections still in their handshake, oldest first, and the authenticated ones.
    std::vector<std::weak_ptr<Connection>> pending;
    std::vector<std::weak_ptr<Connection>> connections;
};

namespace
{

// Connections in their handshake at once; a newer one pushes out the oldest, so peers that never
// authenticate delay a client by no more than the handshake bound and never take its place.
constexpr size_t kMaxPending = 32;

// An answer the main thread wrote itself leaves its buffer for the next answer, as long as it is
// short: a reply built in memory the thread already has costs no new pages, and a long one is given
// back.
constexpr size_t kRecycledMaximum = 1u << 20;

std::string& RecycledBuffer()
{
    thread_local std::string buffer;
    return buffer;
}

// A creation frame names the class and the interface.
constexpr uint32_t kCreateBody = 2 * sizeof(GUID);

// A connection reads a short frame into a buffer it keeps for the next one, and a longer one into
// pages of its own, which go back to the system as soon as the frame has been parsed.
constexpr uint32_t kKeptReadBuffer = static_cast<uint32_t>(ReadAllowance::kShortFrame);

void Recycle(std::string frame)
{
    if (frame.capacity() <= kRecycledMaximum)
    {
        RecycledBuffer() = std::move(frame);
    }
}

struct Exported
{
    ComPtr<IUnknown> object; // the reference the connection holds
    void* itf;               // the interface the client asked for
    // Null for an object a call returned: its calls go through its IDispatch (`itf`).
    const DispatchTable* table;
};

struct ParsedArgument
{
    WireDirection direction;
    VARTYPE referenceType;
    Variant value;
};

struct ParsedCall
{
    uint32_t object = 0;
    DISPID id = 0;
    uint16_t flags = 0;
    bool wantsResult = false;
    std::vector<ParsedArgument> arguments;
};

struct Connection : std::enable_shared_from_this<Connection>
{
    Connection(std::shared_ptr<RemoteServer::State> server, Socket socket)
        : server(std::move(server)), socket(std::move(socket)), peer(PeerAddress(this->socket)),
          settings(GetRemotingSettings())
    {
    }

    std::shared_ptr<RemoteServer::State> server;
    Socket socket;
    const std::string peer;
    // Read once: every call looks at them.
    const RemotingSettings settings;
    // Who the connection is to the calls it makes, ended when it closes.
    const ConnectionIdentity identity;
    CallerInfo caller;
    std::atomic<bool> closed{false};
    std::atomic<bool> pushedOut{false};
    // What the connection holds of the server, guarded by `mutex`: the creations, calls and
    // releases read and not yet run, oldest first, with the bytes of their frames; whether one of
    // them is on the main thread; the answers not yet taken by the client, oldest first, with their
    // bytes; and when the last answer went out (the client is silent while it waits for one, and not
    // gone). `room` wakes the reader when it waits for room for its next task, `queued` the writer
    // when an answer is left to it, and both at the end: a call whose answer the main thread writes
    // whole wakes neither.
    //
    // The main thread writes an answer itself as far as the socket takes it at once, and leaves the
    // rest to the writer: a short answer then costs no hand-over, a long one never holds it. The
    // writer starts with the first answer left to it: a connection whose answers all go out at once
    // never has one.
    //
    // A connection has one task at a time on the main thread, and the next one goes there only once
    // that one has run: the main thread serves the connections in turn, however many calls one of
    // them sends. A connection whose answers are not taken runs nothing more, and one that sends
    // more than it takes is read no further: what it sends waits in its own socket, not in the
    // server's memory and not ahead of the calls of others. What the tasks hold of the server's
    // read allowance goes back as each has run.
    struct Task
    {
        // Answers the frame to send, or nothing (a release).
        std::function<WireFrame()> work;
        bool answered;
        size_t bytes;
        ReadAllowance::Held held;
        // It needs nothing of the main thread (a creation of a class made on any thread), and runs
        // where it is its turn.
        bool anyThread;
    };
    struct Outgoing
    {
        WireFrame frame;
        uint64_t sent;
        // What it counts in `outgoingBytes`: what was left of it when it was queued.
        uint64_t counted;
    };
    std::mutex mutex;
    std::condition_variable room;
    std::condition_variable queued;
    bool readerWaits = false;
    std::deque<Task> waiting;
    size_t waitingBytes = 0;
    bool running = false;
    std::deque<Outgoing> outgoing;
    size_t outgoingBytes = 0;
    // The socket is being written (by the thread that ran the task, or by the writer).
    bool writing = false;
    std::chrono::steady_clock::time_point lastAnswer;
    // Writes the answers, so that a client that does not read them holds up only itself; started
    // only under the lock while the connection is open, and joined by the connection's thread, which
    // takes it away under the lock once the connection is closed.
    std::thread writer;
    // The connection's thread has taken the writer away; guarded by `mutex`.
    bool writerTakenAway = false;
    // Among the authenticated connections; touched only on the connection's thread.
    bool admitted = false;
    // Touched only on the main thread.
    std::map<uint32_t, Exported> objects;
    uint32_t nextObject = 0;

    // The connection's thread: the handshake, then its frames until it ends.
    void Serve();
    bool Authenticate();
    void ReadCalls();
    // Moves the connection from the handshake's pool to the authenticated ones; false when those are full.
    bool Admit();
    bool Handle(FrameType type, std::string_view body, ReadAllowance::Held held);
    // Whether creations of the class may run on any thread.
    bool CreatesOnAnyThread(const CLSID& clsid);
    void Close(const std::string& why);
    // Closes a connection that has not authenticated; logged at the refusals' rate.
    void Refuse(const std::string& why);
    // Tells a client that proved it holds the key why it is not served, and closes its connection.
    void RefuseClient(const std::string& why, Deadline deadline);
    // Ends the handshake of the oldest waiting connection to make room for a new one.
    void PushOut();
    // A frame of the handshake, written at once, before the writer runs.
    void SendNow(const std::string& frame, Deadline deadline);
    // Queues a task read from the client; false when it can no longer run.
    bool Queue(Task task);
    // Starts the next waiting task when none runs and the client has taken its answers: posts it to
    // the main thread, or runs it here when it may run anywhere. The lock is held on entry and let go.
    // False when the task could not be posted.
    bool RunNext(std::unique_lock<std::mutex>& lock);
    // Runs a task on the main thread, queues its answer and starts the next.
    void Run(Task& task);
    // Runs a task and queues its answer. True with `lock` taken again; false, with the lock let go,
    // when the connection was closed for it.
    bool Execute(Task& task, std::unique_lock<std::mutex>& lock);
    // Writes what the socket takes of an answer now and leaves the rest to the writer; the lock is
    // held on entry and, unless the connection had to be closed (false), on return.
    bool Answer(WireFrame answer, std::unique_lock<std::mutex>& lock);
    void Failed(const Task& task, const std::string& why);
    // The writer's thread.
    void Write();
    // Waits until the connection has room for the next task; false once it is closed.
    bool WaitForRoom();
    // Whether a client silent for the bound has gone: no answer of ours is due to it or just went out.
    bool Gone(std::chrono::milliseconds silence);

    // Main-thread work; each answers the frame to send.
    WireFrame RunCreate(const CLSID& clsid, const IID& iid);
    WireFrame RunCall(ParsedCall& call);
    // Keeps an object an answer carries, under a new id.
    uint32_t Export(IDispatch* object);
};

void Connection::Close(const std::string& why)
{
    if (!why.empty())
    {
        ComLog("closing connection from " + peer + ": " + why);
    }
    {
        // Under the lock, so that neither the reader nor the writer misses the end. What the client
        // sent and nothing has run yet goes: nobody could be told its outcome.
        const std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        waiting.clear();
        waitingBytes = 0;
    }
    identity.End();
    socket.Shutdown();
    room.notify_all();
    queued.notify_all();
    server->allowance->Wake(); // the reader may wait for room to read its next call
}

void Connection::SendNow(const std::string& frame, Deadline deadline)
{
    if (!closed && SendAll(socket, frame.data(), frame.size(), deadline) != IoResult::Done)
    {
        Close("");
    }
}

bool Connection::Queue(Task task)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (closed)
    {
        return false;
    }
    waitingBytes += task.bytes;
    waiting.push_back(std::move(task));
    return RunNext(lock);
}

bool Connection::RunNext(std::unique_lock<std::mutex>& lock)
{
    for (;;)
    {
        if (closed || running || waiting.empty() || outgoing.size() >= settings.queuedCalls ||
            outgoingBytes >= settings.queuedBytes)
        {
            lock.unlock();
            return true;
        }
        auto task = std::make_shared<Task>(std::move(waiting.front()));
        waiting.pop_front();
        waitingBytes -= task->bytes;
        running = true;
        const bool readerWaiting = readerWaits;
        lock.unlock();
        if (readerWaiting)
        {
            room.notify_one();
        }
        if (!task->anyThread)
        {
            auto self = shared_from_this();
            if (!PostThreadTask(server->mainThread, [self, task] { self->Run(*task); }))
            {
                Close("the server is stopping");
                return false;
            }
            return true;
        }
        if (!Execute(*task, lock))
        {
            return false;
        }
    }
}

void Connection::Failed(const Task& task, const std::string& why)
{
    if (task.answered)
    {
        // No answer can be given (memory ran out, say): the client must not wait for it.
        Close("the answer could not be made: " + why);
    }
    else
    {
        ComLog("a release for " + peer + " failed: " + why);
    }
}

void Connection::Run(Task& task)
{
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    if (Execute(task, lock))
    {
        RunNext(lock);
    }
}

bool Connection::Execute(Task& task, std::unique_lock<std::mutex>& lock)
{
    WireFrame answer;
    try
    {
        answer = task.work();
    }
    catch (const std::exception& e)
    {
        Failed(task, e.what());
    }
    catch (...)
    {
        Failed(task, "unknown failure");
    }
    // What the task was given goes now, and with it its part of the read allowance.
    task.work = nullptr;
    task.held.GiveBack();
    lock.lock();
    // The next task may start only once this one's answer is out or queued: a task that runs off the
    // main thread must not write its answer ahead of the rest of this one.
    if (task.answered && !closed && !Answer(std::move(answer), lock))
    {
        return false;
    }
    running = false;
    return true;
}

bool Connection::Answer(WireFrame answer, std::unique_lock<std::mutex>& lock)
{
    Outgoing out{std::move(answer), 0, 0};
    if (outgoing.empty() && !writing)
    {
        writing = true;
        lock.unlock();
        const IoResult io = SendFrameNoWait(socket, out.frame, &out.sent);
        if (io == IoResult::TimedOut && settings.afterFirstPart)
        {
            settings.afterFirstPart(
                [this]
                {
                    const std::lock_guard<std::mutex> ended(mutex);
                    return writerTakenAway;
                });
        }
        lock.lock();
        writing = false;
        if (io == IoResult::Done)
        {
            lastAnswer = std::chrono::steady_clock::now();
            Recycle(out.frame.TakeOwnBytes());
            return true;
        }
        // The client may have hung up while the lock was let go: the connection's thread has then
        // taken the writer away already, and a writer started now would never be joined.
        if (io != IoResult::TimedOut || closed)
        {
            lock.unlock();
            Close("");
            return false;
        }
    }
    try
    {
        out.counted = out.frame.WireSize() - out.sent;
        outgoingBytes += out.counted;
        outgoing.push_back(std::move(out));
    }
    catch (const std::exception& e)
    {
        lock.unlock();
        Close(std::string("no room for an answer: ") + e.what());
        return false;
    }
    // Left to the writer, which starts now if this is the first answer left to it. The lock has been
    // held since `closed` was last seen false, so the connection's thread will find it and join it.
    if (!writer.joinable())
    {
        try
        {
            writer = std::thread([this] { Write(); });
            return true;
        }
        catch (const std::system_error& e)
        {
            lock.unlock();
            Close(std::string("no thread to write the connection's answers: ") + e.what());
            return false;
        }
    }
    lock.unlock();
    queued.notify_one();
    lock.lock();
    return true;
}

void Connection::Write()
{
    try
    {
        const std::chrono::milliseconds take = settings.take;
        for (;;)
        {
            Outgoing* out = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                queued.wait(lock, [this] { return closed || (!outgoing.empty() && !writing); });
                if (closed)
                {
                    return;
                }
                // It stays queued, so that the main thread writes nothing past it.
                out = &outgoing.front();
                writing = true;
            }
            const IoResult sent = SendFrameSteadily(socket, out->frame, &out->sent, take);
            if (sent == IoResult::TimedOut)
            {
                // A client that has stopped reading loses its connection; a crowd of them fills no log.
                if (!server->stopped)
                {
                    server->stalls.Refused(peer, "the client does not take its answers");
                }
                Close("");
                return;
            }
            if (sent != IoResult::Done)
            {
                Close("");
                return;
            }
            std::unique_lock<std::mutex> lock(mutex);
            outgoingBytes -= out->counted;
            outgoing.pop_front();
            writing = false;
            lastAnswer = std::chrono::steady_clock::now();
            RunNext(lock);
        }
    }
    catch (const std::exception& e)
    {
        Close(std::string("writing an answer failed: ") + e.what());
    }
    catch (...)
    {
        Close("writing an answer failed");
    }
}

bool Connection::WaitForRoom()
{
    std::unique_lock<std::mutex> lock(mutex);
    readerWaits = true;
    room.wait(
        lock, [&]
        { return closed || (waiting.size() < settings.queuedCalls && waitingBytes < settings.queuedBytes); });
    readerWaits = false;
    return !closed;
}

void Connection::Refuse(const std::string& why)
{
    if (!server->stopped)
    {
        server->refusals.Refused(peer, pushedOut ? "too many connections awaiting authentication" : why);
    }
    Close("");
}

void Connection::RefuseClient(const std::string& why, Deadline deadline)
{
    WireWriter refused;
    refused.Utf8(why);
    SendNow(refused.Finish(FrameType::AuthRefused), deadline);
    Refuse(why);
}

void Connection::PushOut()
{
    pushedOut = true;
    socket.Shutdown();
}

bool Connection::Admit()
{
    const std::lock_guard<std::mutex> lock(server->mutex);
    std::erase_if(server->pending,
                  [this](const std::weak_ptr<Connection>& c)
                  {
                      const std::shared_ptr<Connection> live = c.lock();
                      return !live || live.get() == this;
                  });
    // A closed connection gives up its place at once; what it held goes a moment later.
    std::erase_if(server->connections,
                  [](const std::weak_ptr<Connection>& c)
                  {
                      const std::shared_ptr<Connection> live = c.lock();
                      return !live || live->closed;
                  });
    if (server->connections.size() >= settings.maxConnections)
    {
        return false;
    }
    server->connections.push_back(shared_from_this());
    return true;
}

bool Connection::Gone(std::chrono::milliseconds silence)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return waiting.empty() && !running && outgoing.empty() &&
           std::chrono::steady_clock::now() - lastAnswer >= silence;
}

bool Connection::Authenticate()
{
    Challenge serverChallenge;
    RandomBytes(serverChallenge.data(), serverChallenge.size());
    WireWriter hello;
    hello.U32(kProtocolMagic);
    hello.U16(kProtocolVersion);
    hello.Bytes(serverChallenge.data(), serverChallenge.size());
    // The whole handshake has one bound, and its one frame is small: a peer without the key gets
    // neither time nor memory out of us.
    const Deadline end = After(settings.authenticate);
    SendNow(hello.Finish(FrameType::Hello), end);
    FrameType type{};
    std::string body;
    const FrameStatus status = ReadFrame(socket, end, Until(end), &type, &body, kMaxHandshakeBody);
    if (status != FrameStatus::Ok)
    {
        Refuse(std::string("before authentication: ") + (status == FrameStatus::Oversized
                                                             ? "frame larger than the handshake's"
                                                             : FrameStatusText(status)));
        return false;
    }
    if (type != FrameType::Auth)
    {
        Refuse("frame of type " + std::to_string(static_cast<int>(type)) + " before authentication");
        return false;
    }
    WireReader in(body);
    Challenge clientChallenge;
    Mac mac;
    in.Bytes(clientChallenge.data(), clientChallenge.size());
    const std::string user = in.Utf8();
    in.Bytes(mac.data(), mac.size());
    if (!in.Complete() || user.size() > kMaxUserName)
    {
        Refuse("malformed authentication frame");
        return false;
    }
    const Mac expected =
        HandshakeMac(server->key, HandshakeRole::Client, serverChallenge, clientChallenge, user);
    if (!SameMac(mac, expected))
    {
        WireWriter refused;
        SendNow(refused.Finish(FrameType::AuthRefused), end);
        Refuse("authentication failed (the caller named user \"" + EscapeControls(user, '"') + "\")");
        return false;
    }
    if (!Admit())
    {
        RefuseClient("too many connections (the server serves " + std::to_string(settings.maxConnections) +
                         " at once)",
                     end);
        return false;
    }
    admitted = true;
    caller = CallerInfo{Utf8ToWide(user), identity};
    {
        // The client's silence counts from here.
        const std::lock_guard<std::mutex> lock(mutex);
        lastAnswer = std::chrono::steady_clock::now();
    }
    WireWriter accepted;
    const Mac proof =
        HandshakeMac(server->key, HandshakeRole::Server, serverChallenge, clientChallenge, user);
    accepted.Bytes(proof.data(), proof.size());
    accepted.Bytes(ThisServerProcess().data(), ThisServerProcess().size());
    SendNow(accepted.Finish(FrameType::AuthAccepted), end);
    return !closed;
}

bool ParseCall(std::string_view body, ParsedCall* call)
{
    WireReader in(body);
    call->object = in.U32();
    call->id = in.I32();
    call->flags = in.U16();
    call->wantsResult = in.U8() != 0;
    const uint16_t count = in.U16();
    if (!in.Ok() || count > kMaxArguments)
    {
        return false;
    }
    call->arguments.resize(count);
    for (ParsedArgument& argument : call->arguments)
    {
        const uint8_t direction = in.U8();
        if (direction > static_cast<uint8_t>(WireDirection::InOut))
        {
            return false;
        }
        argument.direction = static_cast<WireDirection>(direction);
        argument.referenceType = VT_EMPTY;
        if (argument.direction != WireDirection::In)
        {
            argument.referenceType = in.U16();
            if (!IsWireReferenceType(argument.referenceType))
            {
                return false;
            }
        }
        if (argument.direction != WireDirection::Out && !in.Value(&argument.value))
        {
            return false;
        }
    }
    return in.Complete();
}

bool Connection::CreatesOnAnyThread(const CLSID& clsid)
{
    const std::lock_guard<std::mutex> lock(server->mutex);
    return std::any_of(server->classes.begin(), server->classes.end(),
                       [&clsid](const RemoteServer::State::Served& served)
                       { return served.clsid == clsid && served.anyThread; });
}

bool Connection::Handle(FrameType type, std::string_view body, ReadAllowance::Held held)
{
    auto self = shared_from_this();
    switch (type)
    {
    case FrameType::Create:
    {
        WireReader in(body);
        const CLSID clsid = in.Guid();
        const IID iid = in.Guid();
        if (!in.Complete())
        {
            Close("malformed creation frame");
            return false;
        }
        return Queue(Task{[self, clsid, iid] { return self->RunCreate(clsid, iid); }, true, body.size(),
                          std::move(held), CreatesOnAnyThread(clsid)});
    }
    case FrameType::Call:
    {
        auto call = std::make_shared<ParsedCall>();
        if (!ParseCall(body, call.get()))
        {
            Close("malformed call frame");
            return false;
        }
        return Queue(
            Task{[self, call] { return self->RunCall(*call); }, true, body.size(), std::move(held), false});
    }
    case FrameType::Release:
    {
        WireReader in(body);
        const uint32_t object = in.U32();
        if (!in.Complete())
        {
            Close("malformed release frame");
            return false;
        }
        return Queue(Task{[self, object]
                          {
                              self->objects.erase(object);
                              return WireFrame();
                          },
                          false, body.size(), std::move(held), false});
    }
    case FrameType::KeepAlive:
        if (!body.empty())
        {
            Close("malformed keep-alive frame");
            return false;
        }
        return true;
    default:
        Close("unexpected frame of type " + std::to_string(static_cast<int>(type)));
        return false;
    }
}

void Connection::Serve()
{
    try
    {
        if (Authenticate())
        {
            ReadCalls();
        }
    }
    catch (const std::exception& e)
    {
        Close(e.what());
    }
    catch (...)
    {
        Close("the connection failed");
    }
    Close("");
    std::thread ended;
    {
        // Closed: no writer starts any more.
        const std::lock_guard<std::mutex> lock(mutex);
        ended = std::move(writer);
        writerTakenAway = true;
    }
    if (ended.joinable())
    {
        ended.join();
    }
    if (!admitted)
    {
        return; // nothing was created, nothing to release
    }
    try
    {
        // What the client held goes with its connection.
        // After the task that may still run: the queue keeps their order.
        auto self = shared_from_this();
        PostThreadTask(server->mainThread, [self] { self->objects.clear(); });
    }
    catch (const std::exception& e)
    {
        ComLog("the objects of the connection from " + peer + " stay until it goes: " + e.what());
    }
}

void Connection::ReadCalls()
{
    std::string body;
    // A client that sends more than it takes of its answers is read no further until it has taken
    // them: its calls then wait in its own socket, not in the server's memory or ahead of others.
    while (WaitForRoom())
    {
        // An idle client says it is still there at least every heartbeat; one silent for longer
        // while nothing of ours is due to it has gone without a word, and its slot and its
        // objects go to the living.
        if (settings.silence.count() > 0)
        {
            const IoResult waited = WaitReadable(socket, After(settings.silence));
            if (waited == IoResult::TimedOut)
            {
                if (!Gone(settings.silence))
                {
                    continue;
                }
                Close("the client has said nothing for " + std::to_string(settings.silence.count()) + " ms");
                return;
            }
        }
        FrameType type{};
        uint32_t size = 0;
        Deadline deadline{};
        FrameStatus status = ReadFrameHeader(socket, kNoDeadline, settings.frame, &type, &size, &deadline);
        // The body is read only once all connections together have room for the whole of it (so
        // that no frame being read waits for another); but a creation, small and bounded by the
        // connection's own queue, never waits: a new client gets its object whatever others hold.
        ReadAllowance::Held held;
        if (status == FrameStatus::Ok && !(type == FrameType::Create && size <= kCreateBody))
        {
            bool waited = false;
            if (!server->allowance->Take(
                    held, size, [this] { return closed.load(); }, &waited))
            {
                return; // closed while it waited
            }
            if (waited)
            {
                deadline = After(settings.frame); // the wait was the server's, not the client's
            }
        }
        PageBuffer pages;
        const bool kept = size <= kKeptReadBuffer;
        if (status == FrameStatus::Ok)
        {
            status = kept ? ReadFrameBody(socket, size, &body, deadline)
                          : ReadFrameBody(socket, size, &pages, deadline);
        }
        if (status == FrameStatus::Closed || (status != FrameStatus::Ok && closed))
        {
            return;
        }
        if (status != FrameStatus::Ok)
        {
            Close(FrameStatusText(status));
            return;
        }
        const bool handled =
            Handle(type, kept ? std::string_view(body) : std::string_view(pages.data(), pages.size()),
                   std::move(held));
        if (!handled)
        {
            if (!closed)
            {
                Close("the server is stopping");
            }
            return;
        }
    }
}

WireFrame Connection::RunCreate(const CLSID& clsid, const IID& iid)
{
    HRESULT hr = S_OK;
    uint32_t id = 0;
    bool supportsErrorInfo = false;
    try
    {
        const CallContextScope scope(&caller);
        ComPtr<IClassFactory> factory;
        IUnknown* classObject = nullptr;
        {
            const std::lock_guard<std::mutex> lock(server->mutex);
            for (const RemoteServer::State::Served& served : server->classes)
            {
                if (served.clsid == clsid)
                {
                    classObject = served.classObject;
                    break;
                }
            }
        }
        hr = server->stopped          ? CO_E_SERVER_STOPPING
             : classObject != nullptr ? classObject->QueryInterface(IClassFactory::Iid, factory.PutVoid())
                                      : REGDB_E_CLASSNOTREG;
        void* itf = nullptr;
        if (SUCCEEDED(hr))
        {
            hr = factory->CreateInstance(nullptr, iid, &itf);
        }
        if (SUCCEEDED(hr))
        {
            // An interface pointer starts with IUnknown's methods.
            ComPtr<IUnknown> object = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(itf));
            const DispatchTable* table = FindDispatchTable(iid);
            ComPtr<ISupportErrorInfo> support;
            if (table == nullptr)
            {
                hr = E_NOINTERFACE; // no table, no stub
            }
            else
            {
                supportsErrorInfo =
                    SUCCEEDED(object.As(&support)) && support->InterfaceSupportsErrorInfo(iid) == S_OK;
                id = ++nextObject;
                objects[id] = Exported{std::move(object), itf, table};
            }
        }
    }
    catch (const std::exception& e)
    {
        ComLog("creating an object for " + peer + " threw: " + e.what());
        hr = RPC_E_SERVERFAULT;
    }
    catch (...)
    {
        ComLog("creating an object for " + peer + " threw");
        hr = RPC_E_SERVERFAULT;
    }
    SetErrorInfo(0, nullptr);
    WireWriter out;
    out.I32(hr);
    out.U32(id);
    out.U8(supportsErrorInfo ? 1 : 0);
    return out.FinishFrame(FrameType::Created);
}

// The member a call names, for the log.
std::string MemberName(const MethodInfo* method, const ParsedCall& call)
{
    return method != nullptr ? WideToUtf8(method->name) : "with dispatch id " + std::to_string(call.id);
}

// Runs a call on an object whose table this side does not know (one a call returned), through its own
// IDispatch. `args` are in declaration order. Error information stays on the thread as the method left it.
HRESULT InvokeByDispatch(IDispatch* object, const ParsedCall& call, std::vector<VARIANTARG>& args,
                         Variant* result, bool* ran)
{
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = (call.flags & DISPATCH_PROPERTYPUT) != 0;
    DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, static_cast<uint32_t>(reversed.size()),
                      isPut ? 1u : 0u};
    const HRESULT hr = object->Invoke(call.id, GUID_NULL, LOCALE_USER_DEFAULT, call.flags, &params, result,
                                      nullptr, nullptr);
    // These say the call was not made; anything else came from the method.
    *ran = hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_TYPEMISMATCH &&
           hr != DISP_E_NONAMEDARGS && hr != DISP_E_UNKNOWNINTERFACE && hr != DISP_E_OVERFLOW &&
           hr != DISP_E_BADVARTYPE;
    return hr;
}

WireFrame Connection::RunCall(ParsedCall& call)
{
    HRESULT hr = S_OK;
    bool ran = false;
    std::vector<Variant> holders(call.arguments.size());
    Variant result;
    std::optional<ErrorDetails> error;
    const auto found = objects.find(call.object);
    const DispatchTable* table = found == objects.end() ? nullptr : found->second.table;
    const MethodInfo* method = table == nullptr ? nullptr : table->Find(call.id, call.flags);
    if (found == objects.end())
    {
        hr = RPC_E_DISCONNECTED; // released, or never made on this connection
    }
    else if (table != nullptr && method == nullptr)
    {
        hr = DISP_E_MEMBERNOTFOUND;
    }
    else
    {
        std::vector<VARIANTARG> args(call.arguments.size());
        for (size_t i = 0; i < call.arguments.size() && SUCCEEDED(hr); ++i)
        {
            ParsedArgument& argument = call.arguments[i];
            if (argument.direction == WireDirection::In)
            {
                holders[i] = std::move(argument.value);
                args[i] = holders[i];
                continue;
            }
            holders[i] = ZeroOf(argument.referenceType);
            if (argument.direction == WireDirection::InOut)
            {
                hr = argument.referenceType == VT_VARIANT
                         ? VariantCopy(&holders[i], &argument.value)
                         : VariantChangeType(&holders[i], &argument.value, 0, argument.referenceType);
                hr = FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
            }
            args[i] = ReferenceTo(holders[i], argument.referenceType);
        }
        if (SUCCEEDED(hr))
        {
            SetErrorInfo(0, nullptr); // nothing of an earlier call may travel with this one
            try
            {
                const CallContextScope scope(&caller);
                Variant* wanted = call.wantsResult ? &result : nullptr;
                if (method != nullptr)
                {
                    uint32_t argErr = 0;
                    hr = CallMethod(*method, found->second.itf, args.data(),
                                    static_cast<uint32_t>(args.size()), wanted, &argErr, &ran);
                }
                else
                {
                    hr = InvokeByDispatch(static_cast<IDispatch*>(found->second.itf), call, args, wanted,
                                          &ran);
                }
                error = TakeErrorDetails();
            }
            catch (const std::exception& e)
            {
                ComLog("method " + MemberName(method, call) + " threw: " + e.what());
                hr = RPC_E_SERVERFAULT;
            }
            catch (...)
            {
                ComLog("method " + MemberName(method, call) + " threw");
                hr = RPC_E_SERVERFAULT;
            }
            if (hr == RPC_E_SERVERFAULT)
            {
                SetErrorInfo(0, nullptr);
                error.reset();
            }
        }
    }

    WireWriter out(std::move(RecycledBuffer()));
    std::vector<uint32_t> exported;
    const WireExporter exporter = [this, &exported](IDispatch* object)
    {
        exported.push_back(Export(object));
        return exported.back();
    };
    out.SetExporter(&exporter);
    out.I32(hr);
    out.U8(ran ? 1 : 0);
    uint16_t outs = 0;
    for (const ParsedArgument& argument : call.arguments)
    {
        outs += argument.direction != WireDirection::In ? 1 : 0;
    }
    out.U16(ran ? outs : 0);
    bool encoded = true;
    for (size_t i = 0; ran && i < call.arguments.size(); ++i)
    {
        if (call.arguments[i].direction != WireDirection::In)
        {
            encoded = encoded && SUCCEEDED(out.Keep(holders[i]));
        }
    }
    const bool withResult = ran && call.wantsResult && (method == nullptr || method->HasRetval());
    out.U8(withResult ? 1 : 0);
    if (withResult)
    {
        encoded = encoded && SUCCEEDED(out.Keep(result));
    }
    out.U8(error ? 1 : 0);
    if (error)
    {
        out.Guid(error->guid);
        out.Text(error->source);
        out.Text(error->description);
        out.Text(error->helpFile);
        out.U32(error->helpContext);
    }
    if (!encoded)
    {
        // An out value that cannot travel (an array, say). An answer of any length goes, in pieces
        // when it is longer than a frame.
        ComLog("the answer of " + MemberName(method, call) + " cannot be sent to " + peer);
        for (const uint32_t id : exported)
        {
            objects.erase(id); // the client never learns these ids
        }
        WireWriter failed;
        failed.I32(DISP_E_BADVARTYPE);
        failed.U8(0);
        failed.U16(0);
        failed.U8(0);
        failed.U8(0);
        return failed.FinishFrame(FrameType::Reply);
    }
    return out.FinishFrame(FrameType::Reply);
}

uint32_t Connection::Export(IDispatch* object)
{
    const uint32_t id = ++nextObject;
    objects[id] = Exported{ComPtr<IUnknown>(object), object, nullptr};
    return id;
}

// Takes on a new connection: it waits for its handshake in the pool, on a thread of its own.
void TakeOn(const std::shared_ptr<RemoteServer::State>& state, Socket socket)
{
    auto connection = std::make_shared<Connection>(state, std::move(socket));
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        std::erase_if(state->pending, [](const std::weak_ptr<Connection>& c) { return c.expired(); });
        if (state->pending.size() >= kMaxPending)
        {
            if (const std::shared_ptr<Connection> oldest = state->pending.front().lock())
            {
                oldest->PushOut();
            }
            state->pending.erase(state->pending.begin());
        }
        state->pending.push_back(connection);
    }
    try
    {
        std::thread([connection] { connection->Serve(); }).detach();
    }
    catch (const std::system_error&)
    {
        // Out of threads (or of memory for one): this connection is closed, the server
        // serves the others, and a flood of such refusals fills no log.
        connection->Refuse("no thread to serve the connection");
    }
}

// The acceptor's thread. Whatever fails for one connection (memory for it, say) ends that one only:
// the listener stays.
void AcceptLoop(const std::shared_ptr<RemoteServer::State>& state)
{
    for (;;)
    {
        Socket socket;
        if (!AcceptTcp(state->listener, &socket))
        {
            return; // revoked
        }
        if (state->stopped)
        {
            return;
        }
        std::optional<std::string> failed;
        try
        {
            TakeOn(state, std::move(socket));
        }
        catch (const std::exception& e)
        {
            failed = e.what();
        }
        catch (...)
        {
            failed = "unknown failure";
        }
        if (failed)
        {
            try
            {
                state->refusals.Refused("a new connection", "not served: " + *failed);
            }
            catch (...)
            {
                // Not even the line could be written; the next connection is served all the same.
            }
        }
    }
}

} // namespace

namespace
{
// The ports this process listens on. A program registers all its classes on one port, so a class
// whose port is served already joins that server instead of failing on the taken port.
struct Listening
{
    std::mutex mutex;
    std::vector<std::weak_ptr<RemoteServer::State>> servers;
};

Listening& TheListening()
{
    // Never destroyed: servers still registered at exit stop after the statics have gone.
    static Listening* listening = new Listening;
    return *listening;
}

std::unique_ptr<FileLock> TakeServingLock(const CLSID& clsid, uint16_t port)
{
    try
    {
        // Only a predecessor on this port can hold it, one that is still ending: it lets go of it a
        // moment later.
        EnsurePlandeckHome();
        return std::make_unique<FileLock>(ServingLockFile(clsid, port), std::chrono::seconds(2));
    }
    catch (const std::exception& e)
    {
        ComLog(e.what()); // clients then cannot tell that we run; we serve all the same
        return nullptr;
    }
}
} // namespace

HRESULT RemoteServer::Start(const CLSID& clsid, IUnknown* classObject, uint32_t mainThread, bool anyThread,
                            std::unique_ptr<RemoteServer>* started)
{
    LocalServerEntry entry;
    const HRESULT found = FindLocalServer(clsid, &entry);
    if (FAILED(found) && found != REGDB_E_CLASSNOTREG)
    {
        return found;
    }
    Listening& listening = TheListening();
    const std::lock_guard<std::mutex> listeningLock(listening.mutex);
    std::erase_if(listening.servers, [](const std::weak_ptr<State>& s) { return s.expired(); });
    for (const std::weak_ptr<State>& weak : listening.servers)
    {
        const std::shared_ptr<State> running = weak.lock();
        if (!running || running->stopped || running->port != entry.port)
        {
            continue;
        }
        // Calls for every class of a port run on one thread, one at a time.
        if (running->mainThread != mainThread)
        {
            ComLog("port " + std::to_string(entry.port) + " is served from another thread");
            return RPC_S_DUPLICATE_ENDPOINT_HR;
        }
        {
            const std::lock_guard<std::mutex> lock(running->mutex);
            for (const State::Served& served : running->classes)
            {
                if (served.clsid == clsid)
                {
                    return RPC_S_DUPLICATE_ENDPOINT_HR;
                }
            }
            running->classes.push_back(State::Served{clsid, classObject, anyThread});
        }
        started->reset(new RemoteServer());
        (*started)->state_ = running;
        (*started)->clsid_ = clsid;
        (*started)->serving_ = TakeServingLock(clsid, entry.port);
        return S_OK;
    }

    auto state = std::make_shared<State>();
    state->classes.push_back(State::Served{clsid, classObject, anyThread});
    state->port = entry.port;
    state->mainThread = mainThread;
    std::string error;
    if (!LoadInstallationKey(&state->key, &error))
    {
        ComLog(error);
        return E_ACCESSDENIED;
    }
    bool inUse = false;
    // A server started while its predecessor is still ending gets the port a moment later; one
    // started while a server of the class holds the port (its serving lock) waits for nothing: that
    // one goes on serving.
    const Deadline deadline = After(std::chrono::seconds(2));
    const std::string servingLock = ServingLockFile(clsid, entry.port);
    while (!ListenTcp(GetRemotingSettings().listenAddress, entry.port, &state->listener, &inUse, &error) &&
           inUse && !FileLock::IsHeld(servingLock) && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!state->listener.Valid())
    {
        ComLog(error);
        return inUse ? RPC_S_DUPLICATE_ENDPOINT_HR : E_FAIL;
    }
    std::unique_ptr<FileLock> serving = TakeServingLock(clsid, entry.port);
    try
    {
        state->acceptor = std::thread([state] { AcceptLoop(state); });
    }
    catch (const std::system_error& e)
    {
        ComLog(std::string("no thread to listen on the port: ") + e.what());
        return E_OUTOFMEMORY;
    }
    listening.servers.push_back(state);
    started->reset(new RemoteServer());
    (*started)->state_ = std::move(state);
    (*started)->clsid_ = clsid;
    (*started)->serving_ = std::move(serving);
    return S_OK;
}

RemoteServer::~RemoteServer()
{
    {
        // Under the list's lock, so that no class joins a server that is about to stop.
        const std::lock_guard<std::mutex> listeningLock(TheListening().mutex);
        const std::lock_guard<std::mutex> lock(state_->mutex);
        std::erase_if(state_->classes,
                      [this](const State::Served& served) { return served.clsid == clsid_; });
        if (!state_->classes.empty())
        {
            serving_.reset(); // the other classes are still served
            return;
        }
        state_->stopped = true;
    }
    state_->listener.Shutdown();
    if (state_->acceptor.joinable())
    {
        state_->acceptor.join();
    }
    // Nothing listens any more: a client may start the next server.
    serving_.reset();
    state_->refusals.Flush();
    const std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto* list : {&state_->pending, &state_->connections})
    {
        for (const std::weak_ptr<Connection>& weak : *list)
        {
            if (const std::shared_ptr<Connection> connection = weak.lock())
            {
                connection->Close("");
            }
        }
    }
}
