#include "com/Activation.h"

#include "base/Utf.h"
#include "com/Apartment.h"
#include "com/AsciiCase.h"
#include "com/ComLog.h"
#include "com/ComponentTable.h"
#include "com/ErrorInfo.h"
#include "com/FileLock.h"
#include "com/LocalServerRegistration.h"
#include "com/PlandeckHome.h"
#include "com/RemotingSettings.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

struct ProxyCreators
{
    std::mutex mutex;
    std::map<IID, ProxyCreator> byIid;
};

ProxyCreators& TheProxyCreators()
{
    static auto* creators = new ProxyCreators();
    return *creators;
}

ProxyCreator FindProxyCreator(const IID& iid)
{
    ProxyCreators& creators = TheProxyCreators();
    const std::lock_guard<std::mutex> lock(creators.mutex);
    const auto found = creators.byIid.find(iid);
    return found == creators.byIid.end() ? nullptr : found->second;
}

bool IsThisHost(const std::string& host)
{
    if (host.empty() || host == "127.0.0.1" || host == "::1" ||
        EqualsIgnoringAsciiCase<char>(host, "localhost"))
    {
        return true;
    }
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && EqualsIgnoringAsciiCase<char>(host, name);
}

// Hands out each asked-for interface of `object`.
HRESULT Distribute(IUnknown* object, uint32_t count, MULTI_QI* results)
{
    uint32_t got = 0;
    HRESULT first = S_OK;
    for (uint32_t i = 0; i < count; ++i)
    {
        void* itf = nullptr;
        results[i].hr = object->QueryInterface(*results[i].pIID, &itf);
        results[i].pItf = static_cast<IUnknown*>(itf);
        got += SUCCEEDED(results[i].hr) ? 1 : 0;
        first = FAILED(first) ? first : results[i].hr;
    }
    return got == count ? S_OK : (got > 0 ? CO_S_NOTALLINTERFACES : first);
}

HRESULT CreateFrom(IUnknown* classObject, uint32_t count, MULTI_QI* results)
{
    ComPtr<IClassFactory> factory;
    HRESULT hr = classObject->QueryInterface(IClassFactory::Iid, factory.PutVoid());
    if (FAILED(hr))
    {
        return hr;
    }
    ComPtr<IUnknown> object;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid());
    return FAILED(hr) ? hr : Distribute(object.get(), count, results);
}

// Where a started server's standard error goes: a file of the installation, appended, so that a server
// that fails before it has a log of its own still says why.
std::string ServerErrorFile(const std::string& program)
{
    const size_t slash = program.rfind('/');
    return PlandeckHome() + "/" + program.substr(slash == std::string::npos ? 0 : slash + 1) + ".stderr.log";
}

// A started server process, detached from its caller: it gets /dev/null for standard input and
// output, its own session (it outlives the caller's terminal and process group) and none of the
// caller's other descriptors, so a caller whose output is read through a pipe is done when it ends.
// A thread of its own reaps it, so it never lingers as a zombie, and tells when it has ended.
std::shared_ptr<std::atomic<bool>> Spawn(const std::string& program, std::string* error)
{
    std::string argument = "-Embedding";
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string errors = ServerErrorFile(program);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
    {
        *error = "cannot start " + program + ": " + std::strerror(rc);
        return nullptr;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread(
        [pid, ended]
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            *ended = true;
        })
        .detach();
    return ended;
}

// A server that cannot be reached is named, unless the failure already says more.
HRESULT Unreachable(HRESULT hr, const std::string& host, uint16_t port, const std::string& why)
{
    if (hr == RPC_S_SERVER_UNAVAILABLE_HR)
    {
        std::optional<ErrorDetails> details = TakeErrorDetails();
        if (!details)
        {
            details.emplace();
            details->description =
                Utf8ToWide("cannot connect to " + host + ":" + std::to_string(port) + ", " + why);
        }
        SetErrorDetails(*details);
    }
    return hr;
}

// Connects to the class's server on this host, starting it when nothing serves the port.
HRESULT ConnectHere(const CLSID& clsid, std::shared_ptr<ClientChannel>* channel)
{
    LocalServerEntry entry;
    HRESULT hr = FindLocalServer(clsid, &entry);
    if (FAILED(hr))
    {
        return hr;
    }
    const std::string ours = "where a server of this installation (" + PlandeckHome() + ") runs";
    bool nothingListens = false;
    hr = ClientChannel::Open("127.0.0.1", entry.port, channel, &nothingListens);
    const RemotingSettings settings = GetRemotingSettings();
    const std::string serving = ServingLockFile(clsid, entry.port);
    // What a client that waited the whole start for the holder of the serving lock is told.
    const std::string waited = ours + " but has let nobody in for " + std::to_string(settings.start.count()) +
                               " ms (waited for it to let this client in or to end)";
    // A server that is ending may still take a connection into its queue and then drop it, or
    // leave it unanswered (a stopped one, too): while it holds its serving lock it is tried again, as
    // long as a start may take, and once more after it let go.
    bool held = true;
    for (const Deadline patience = After(settings.start);
         hr == RPC_S_SERVER_UNAVAILABLE_HR && !nothingListens && held;)
    {
        if (std::chrono::steady_clock::now() >= patience)
        {
            return Unreachable(hr, "127.0.0.1", entry.port, waited);
        }
        held = FileLock::IsHeld(serving);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        hr = ClientChannel::Open("127.0.0.1", entry.port, channel, &nothingListens);
    }
    if (SUCCEEDED(hr) || !nothingListens)
    {
        return Unreachable(hr, "127.0.0.1", entry.port, ours);
    }
    try
    {
        const FileLock starting(EnsurePlandeckHome() + "/start-" + GuidToString(clsid) + ".lock",
                                settings.start);
        // Another client may have started it while we waited for the lock.
        hr = ClientChannel::Open("127.0.0.1", entry.port, channel, &nothingListens);
        if (SUCCEEDED(hr) || !nothingListens)
        {
            return Unreachable(hr, "127.0.0.1", entry.port, ours);
        }
        // A server of this installation that holds its serving lock but lets nobody in is ending: a
        // server takes the lock once it listens and stops listening before it lets go. It is
        // waited for as long as a start may take, and the next one started once it has gone; a
        // second one now would only fail on its port.
        for (const Deadline patience = After(settings.start); FileLock::IsHeld(serving);)
        {
            if (std::chrono::steady_clock::now() >= patience)
            {
                return Unreachable(RPC_S_SERVER_UNAVAILABLE_HR, "127.0.0.1", entry.port, waited);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            hr = ClientChannel::Open("127.0.0.1", entry.port, channel, &nothingListens);
            if (SUCCEEDED(hr) || !nothingListens)
            {
                return Unreachable(hr, "127.0.0.1", entry.port, ours);
            }
        }
        std::string error;
        const std::shared_ptr<std::atomic<bool>> ended = Spawn(entry.program, &error);
        if (!ended)
        {
            ComLog(error);
            return CO_E_SERVER_EXEC_FAILURE;
        }
        const Deadline deadline = After(settings.start);
        auto pause = std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < deadline)
        {
            hr = ClientChannel::Open("127.0.0.1", entry.port, channel, &nothingListens);
            if (SUCCEEDED(hr) || !nothingListens)
            {
                return Unreachable(hr, "127.0.0.1", entry.port,
                                   "where the server just started does not answer");
            }
            if (*ended)
            {
                const std::string why = entry.program +
                                        " ended before it served its class; its standard error is in " +
                                        ServerErrorFile(entry.program);
                ComLog(why);
                ErrorDetails details;
                details.description = Utf8ToWide(why);
                SetErrorDetails(details);
                return CO_E_SERVER_EXEC_FAILURE;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
        ComLog(entry.program + " did not serve its class in time");
        return CO_E_SERVER_EXEC_FAILURE;
    }
    catch (const std::exception& e)
    {
        ComLog(e.what());
        return CO_E_SERVER_EXEC_FAILURE;
    }
}

HRESULT ConnectThere(const CLSID& clsid, const std::string& host, std::shared_ptr<ClientChannel>* channel)
{
    LocalServerEntry entry;
    const HRESULT hr = FindLocalServer(clsid, &entry);
    if (FAILED(hr) && hr != REGDB_E_CLASSNOTREG)
    {
        return hr;
    }
    bool nothingListens = false;
    return Unreachable(ClientChannel::Open(host, entry.port, channel, &nothingListens), host, entry.port,
                       "where no server of this class answers");
}

HRESULT CreateRemoteObject(const CLSID& clsid, const std::string& host, bool here, uint32_t count,
                           MULTI_QI* results)
{
    const IID& iid = *results[0].pIID;
    LocalServerEntry registered;
    HRESULT hr = here ? FindLocalServer(clsid, &registered) : S_OK;
    if (FAILED(hr))
    {
        return hr;
    }
    const ProxyCreator creator = FindProxyCreator(iid);
    if (creator == nullptr)
    {
        return E_NOINTERFACE; // nothing here can speak that interface
    }
    // A server that was just ending (its idle time ran out) closes the connection of a creation; the
    // next try starts a new one.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::shared_ptr<ClientChannel> channel;
        hr = here ? ConnectHere(clsid, &channel) : ConnectThere(clsid, host, &channel);
        if (FAILED(hr))
        {
            return hr;
        }
        uint32_t id = 0;
        bool supportsErrorInfo = false;
        hr = channel->Create(clsid, iid, &id, &supportsErrorInfo);
        if (hr == RPC_E_DISCONNECTED || hr == CO_E_SERVER_STOPPING)
        {
            continue;
        }
        if (FAILED(hr))
        {
            return hr;
        }
        ComPtr<IUnknown> proxy;
        hr = creator(std::make_shared<RemoteObject>(channel, id, supportsErrorInfo), IID_IUnknown,
                     proxy.PutVoid());
        return FAILED(hr) ? hr : Distribute(proxy.get(), count, results);
    }
    return hr;
}

} // namespace

void RegisterProxyCreator(const IID& iid, ProxyCreator creator)
{
    ProxyCreators& creators = TheProxyCreators();
    const std::lock_guard<std::mutex> lock(creators.mutex);
    creators.byIid[iid] = creator;
}

HRESULT CoGetClassObject(const CLSID& clsid, uint32_t context, COSERVERINFO* server, const IID& iid,
                         void** ppv)
{
    if (ppv == nullptr)
    {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (!IsComInitialized())
    {
        return CO_E_NOTINITIALIZED;
    }
    if (server != nullptr && server->pwszName != nullptr && !IsThisHost(WideToUtf8(server->pwszName)))
    {
        return E_NOTIMPL; // class objects of other hosts are reached only through CoCreateInstanceEx
    }
    if ((context & CLSCTX_INPROC_SERVER) != 0)
    {
        if (const ComPtr<IClassFactory> factory = FindInProcClass(clsid))
        {
            return factory->QueryInterface(iid, ppv);
        }
    }
    if ((context & CLSCTX_LOCAL_SERVER) != 0)
    {
        if (const ComPtr<IUnknown> registered = ComPtr<IUnknown>::Adopt(FindRegisteredClassObject(clsid)))
        {
            return registered->QueryInterface(iid, ppv);
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstanceEx(const CLSID& clsid, IUnknown* outer, uint32_t context, COSERVERINFO* server,
                           uint32_t count, MULTI_QI* results)
{
    if (count == 0 || results == nullptr)
    {
        return E_INVALIDARG;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (results[i].pIID == nullptr)
        {
            return E_INVALIDARG;
        }
        results[i].pItf = nullptr;
        results[i].hr = E_NOINTERFACE;
    }
    if (!IsComInitialized())
    {
        return CO_E_NOTINITIALIZED;
    }
    if (outer != nullptr)
    {
        return CLASS_E_NOAGGREGATION;
    }
    if (server != nullptr && server->pAuthInfo != nullptr)
    {
        return E_INVALIDARG;
    }
    const std::string host =
        server != nullptr && server->pwszName != nullptr ? WideToUtf8(server->pwszName) : std::string();
    const bool here = IsThisHost(host);
    if (here)
    {
        ComPtr<IUnknown> classObject;
        if (SUCCEEDED(CoGetClassObject(clsid, context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER), nullptr,
                                       IID_IUnknown, classObject.PutVoid())))
        {
            return CreateFrom(classObject.get(), count, results);
        }
    }
    if ((context & (here ? CLSCTX_LOCAL_SERVER : CLSCTX_REMOTE_SERVER)) == 0)
    {
        return REGDB_E_CLASSNOTREG;
    }
    return CreateRemoteObject(clsid, host, here, count, results);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** ppv)
{
    if (ppv == nullptr)
    {
        return E_POINTER;
    }
    MULTI_QI result{&iid, nullptr, S_OK};
    HRESULT hr = CoCreateInstanceEx(clsid, outer, context, nullptr, 1, &result);
    *ppv = SUCCEEDED(hr) ? result.pItf : nullptr;
    return FAILED(hr) ? hr : result.hr;
}

HRESULT OleRun(IUnknown* object)
{
    return object == nullptr ? E_INVALIDARG : S_OK;
}
