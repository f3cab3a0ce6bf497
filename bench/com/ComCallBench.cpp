// Round trips of a call with one text in and one text out, between two processes over loopback,
// beside a bare TCP exchange of the same bytes in the same run; then the same with a 1 MB text out.
// Then what the server holds: its resident memory with 8 connections that sent one call of 60 MiB
// each, while they stay open and once they have closed; and how long a new client waits for its
// object while another client's call runs for 2 s.
// The server is a child process with its class object and message loop, as a real server has; the
// bare exchange is served by a thread of the same child.

#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/ClassFactory.h"
#include "com/DispatchImpl.h"
#include "com/FrameIo.h"
#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/MessageQueue.h"
#include "com/Registry.h"
#include "com/tests/FreePort.h"
#include "com/tests/ProcStatus.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

struct IEcho : IDispatch
{
    static constexpr IID Iid = {0x5E0B7A11, 0x2C3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
    static const DispatchTable& Table();
    virtual HRESULT Echo(BSTR text, BSTR* echoed) = 0;
    virtual HRESULT Produce(BSTR text, BSTR* produced) = 0;
    virtual HRESULT Measure(BSTR text, int32_t* units) = 0;
    virtual HRESULT Hold(int32_t milliseconds) = 0;
};

const DispatchTable& IEcho::Table()
{
    static const DispatchTable table(Iid, L"IEcho",
                                     {Method<&IEcho::Echo>(1, L"Echo", {L"text", L"echoed"}),
                                      Method<&IEcho::Produce>(2, L"Produce", {L"text", L"produced"}),
                                      Method<&IEcho::Measure>(3, L"Measure", {L"text", L"units"}),
                                      Method<&IEcho::Hold>(4, L"Hold", {L"milliseconds"})});
    return table;
}

constexpr CLSID kEchoClass = {0x5E0B7A12, 0x2C3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
constexpr unsigned kLargeUnits = 512 * 1024; // 1 MB of UTF-16
// A small call through the remoting layer costs at most this many bare TCP round trips of its bytes.
constexpr double kSmallCallTarget = 1.6;

class EchoObject : public ComObject<DispatchImpl<IEcho>>
{
public:
    EchoObject() : large_(SysAllocStringLen(nullptr, kLargeUnits)) {}
    ~EchoObject() override { SysFreeString(large_); }
    HRESULT Echo(BSTR text, BSTR* echoed) override
    {
        *echoed = SysAllocStringLen(text, SysStringLen(text));
        return S_OK;
    }
    HRESULT Produce(BSTR, BSTR* produced) override
    {
        *produced = SysAllocStringLen(large_, kLargeUnits);
        return S_OK;
    }
    HRESULT Measure(BSTR text, int32_t* units) override
    {
        *units = static_cast<int32_t>(SysStringLen(text));
        return S_OK;
    }
    HRESULT Hold(int32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return S_OK;
    }

private:
    BSTR large_;
};

class EchoProxy : public Proxy<IEcho>
{
public:
    using Proxy::Proxy;
    HRESULT Echo(BSTR text, BSTR* echoed) override { return Forward<&IEcho::Echo>(text, echoed); }
    HRESULT Produce(BSTR text, BSTR* produced) override { return Forward<&IEcho::Produce>(text, produced); }
    HRESULT Measure(BSTR text, int32_t* units) override { return Forward<&IEcho::Measure>(text, units); }
    HRESULT Hold(int32_t milliseconds) override { return Forward<&IEcho::Hold>(milliseconds); }
};

// The bare exchange: a frame in whose body starts with the size of the answer; that many bytes back.
void ServeBare(Socket listener)
{
    Socket connection;
    if (!AcceptTcp(listener, &connection))
    {
        return;
    }
    FrameType type{};
    std::string body;
    std::string answer;
    while (ReadFrame(connection, kNoDeadline, std::chrono::seconds(10), &type, &body) == FrameStatus::Ok)
    {
        WireReader in(body);
        answer.resize(in.U32());
        if (SendAll(connection, answer.data(), answer.size(), After(std::chrono::seconds(10))) !=
            IoResult::Done)
        {
            return;
        }
    }
}

[[noreturn]] void RunServer(uint16_t barePort)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Socket listener;
    bool inUse = false;
    std::string error;
    if (!ListenTcp("127.0.0.1", barePort, &listener, &inUse, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        _exit(1);
    }
    std::thread(ServeBare, std::move(listener)).detach();
    ClassFactory* factory = ClassFactory::For<EchoObject>();
    uint32_t cookie = 0;
    if (FAILED(CoRegisterClassObject(kEchoClass, factory, CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE | REGCLS_AGILE, &cookie)))
    {
        _exit(1);
    }
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
    {
        DispatchMessage(&msg);
    }
    _exit(0);
}

// The size on the wire of a call of `method` with a text of `units` in, and of its answer with
// `outUnits` out: what the bare exchange must move to be comparable.
std::pair<size_t, size_t> CallSizes(const MethodInfo& method, unsigned units, unsigned outUnits)
{
    WireWriter call;
    call.U32(1);
    call.I32(method.id);
    call.U16(DISPATCH_METHOD);
    call.U8(0);
    call.U16(2);
    call.U8(0);
    Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(nullptr, units);
    call.Value(text);
    call.U8(1);
    call.U16(VT_BSTR);
    WireWriter reply;
    reply.I32(S_OK);
    reply.U8(1);
    reply.U16(1);
    Variant out;
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(nullptr, outUnits);
    reply.Value(out);
    reply.U8(0);
    reply.U8(0);
    return {call.BodySize() + kFrameHeader, reply.BodySize() + kFrameHeader};
}

double BareMicroseconds(const Socket& bare, std::pair<size_t, size_t> sizes, int rounds)
{
    WireWriter request;
    request.U32(static_cast<uint32_t>(sizes.second));
    request.Bytes(std::string(sizes.first - kFrameHeader - 4, 'x').data(), sizes.first - kFrameHeader - 4);
    const std::string frame = request.Finish(FrameType::Call);
    std::string answer(sizes.second, '\0');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
    {
        SendAll(bare, frame.data(), frame.size(), After(std::chrono::seconds(10)));
        ReadExact(bare, answer.data(), answer.size(), After(std::chrono::seconds(10)));
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

template <class Call> double CallMicroseconds(Call call, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
    {
        call();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

// A target ratio of 0 prints none.
void Report(const char* what, double call, double bare, double target)
{
    std::printf("%-34s call %9.1f us   bare TCP %9.1f us   ratio %5.2f", what, call, bare, call / bare);
    if (target > 0)
        std::printf(" (target <= %.1f)%s", target, call / bare > target ? " !" : "");
    std::printf("\n");
}

ComPtr<IEcho> Connect()
{
    ComPtr<IEcho> echo;
    if (FAILED((CreateRemote<IEcho, EchoProxy>(kEchoClass, L"", &echo))))
    {
        echo.Reset();
    }
    return echo;
}

// The server's memory with `count` connections that each sent one call of 60 MiB.
void ReportHeldMemory(pid_t server, int count)
{
    const long threads = ProcStatusKib(server, "Threads"); // a count, not KiB
    std::vector<ComPtr<IEcho>> connections;
    for (int i = 0; i < count; ++i)
    {
        connections.push_back(Connect());
    }
    const long before = ProcStatusKib(server, "VmRSS");
    const BStr text(std::wstring(30u << 20, L'x')); // 60 MiB on the wire
    for (const ComPtr<IEcho>& echo : connections)
    {
        int32_t units = 0;
        if (!echo || FAILED(echo->Measure(text.get(), &units)) ||
            units != static_cast<int32_t>(text.Length()))
        {
            std::fprintf(stderr, "a long call failed\n");
            std::exit(1);
        }
    }
    const long open = ProcStatusKib(server, "VmRSS");
    connections.clear();
    // Closed once the threads of the connections have ended.
    for (int waited = 0; ProcStatusKib(server, "Threads") > threads && waited < 1000; ++waited)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long closed = ProcStatusKib(server, "VmRSS");
    std::printf("server memory, %d connections after one 60 MiB call each: before %ld MB, open %ld MB, "
                "closed %ld MB\n",
                count, before / 1024, open / 1024, closed / 1024);
}

// How long a new client waits for its object, with the server idle and while another client's call
// runs for 2 s.
void ReportActivationWait()
{
    const auto connectMilliseconds = []
    {
        const auto start = std::chrono::steady_clock::now();
        const ComPtr<IEcho> newcomer = Connect();
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return newcomer ? took : -1.0;
    };
    const double idle = connectMilliseconds();
    const ComPtr<IEcho> busy = Connect();
    std::thread call([&busy] { busy->Hold(2000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the call has begun
    const double during = connectMilliseconds();
    call.join();
    std::printf(
        "a new client's object: %.1f ms with the server idle, %.1f ms while another's call runs 2 s\n", idle,
        during);
}

} // namespace

int main()
{
    std::string home = (std::filesystem::temp_directory_path() / "plandeck-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        return 1;
    }
    setenv("PLANDECK_HOME", home.c_str(), 1);
    const uint16_t callPort = FreePort();
    const uint16_t barePort = FreePort();
    EnsureInstallationKey();
    Registry::Edit(HKEY_CLASSES_ROOT, [&](RegistryTree& classes)
                   { WriteLocalServer(classes, kEchoClass, L"/bin/false", callPort); });

    const pid_t server = fork(); // before any thread of ours exists
    if (server == 0)
    {
        RunServer(barePort);
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IEcho> echo;
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < 200 && FAILED(hr); ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hr = CreateRemote<IEcho, EchoProxy>(kEchoClass, L"", &echo);
    }
    Socket bare;
    std::string error;
    if (FAILED(hr) ||
        ConnectTcp("127.0.0.1", barePort, std::chrono::seconds(2), &bare, &error) != ConnectResult::Connected)
    {
        std::fprintf(stderr, "cannot reach the benchmark's server (0x%08X) %s\n", static_cast<unsigned>(hr),
                     error.c_str());
        kill(server, SIGKILL);
        return 1;
    }

    const BStr small(L"K-100045,SEQ-17,Cell-A");
    const BStr tiny(L"x");
    const auto run = [&](const char* what, const MethodInfo& method, const BStr& in, unsigned outUnits,
                         int rounds, double target)
    {
        const auto sizes = CallSizes(method, in.Length(), outUnits);
        const auto call = [&]
        {
            BStr out;
            const HRESULT result =
                method.id == 1 ? echo->Echo(in.get(), out.Out()) : echo->Produce(in.get(), out.Out());
            if (FAILED(result) || out.Length() != outUnits)
            {
                std::fprintf(stderr, "call failed\n");
                std::exit(1);
            }
        };
        CallMicroseconds(call, rounds / 10); // warm up
        BareMicroseconds(bare, sizes, rounds / 10);
        const double bareTime = BareMicroseconds(bare, sizes, rounds);
        const double callTime = CallMicroseconds(call, rounds);
        Report(what, callTime, bareTime, target);
    };
    std::printf("call frame and answer on loopback, %u-character text in and out\n", small.Length());
    run("small text in, same text out", IEcho::Table().Methods()[0], small, small.Length(), 20000,
        kSmallCallTarget);
    run("1 MB text out", IEcho::Table().Methods()[1], tiny, kLargeUnits, 300, 0);
    ReportHeldMemory(server, 8);
    ReportActivationWait();

    echo.Reset();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
