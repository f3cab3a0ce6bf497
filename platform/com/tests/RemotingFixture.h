#pragma once
// What the remoting tests share: the test server registered on a free port in a fresh installation
// folder, activation through the real layer, the server's log, a client that speaks the protocol
// by hand to send what a proper client never would, and a call held running until the test lets it go.

#include "RawClient.h"
#include "TempHome.h"
#include "TestBoardProxy.h"
#include "TestBoardRegistration.h"
#include "com/tests/FreePort.h"

#include "base/Utf.h"
#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/FrameIo.h"
#include "com/InstallationKey.h"
#include "com/RemotingSettings.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool ProcessGone(int32_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A late-bound call of Fail on `target` comes back as DISP_E_EXCEPTION with the method's error.
inline void ExpectLateBoundFailureCarriesItsError(IDispatch* target)
{
    Variant code(static_cast<int32_t>(E_INVALIDARG));
    Variant text(L"bad date");
    VARIANT failArgs[2] = {text, code};
    DISPPARAMS failParams{failArgs, nullptr, 2, 0};
    EXCEPINFO exception{};
    EXPECT_EQ(target->Invoke(3, GUID_NULL, 0, DISPATCH_METHOD, &failParams, nullptr, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_INVALIDARG);
    EXPECT_EQ(BstrToWide(exception.bstrDescription), L"bad date");
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
}

// A hand-made client with an object of the test board.
class RawBoardClient : public RawClient
{
public:
    explicit RawBoardClient(uint16_t port)
        : RawClient(port), object_(CreateObject(CLSID_TestBoard, ITestBoard::Iid))
    {
    }

    // Echo(text) with its out value.
    std::string EchoCall(size_t units) const { return TextCall(1, units, {}); }
    // Repeat(text, 1): a long call with a short answer.
    std::string RepeatCall(size_t units) const { return TextCall(12, units, {Variant(int32_t{1})}); }

    // Whether bytes of an answer wait to be read, at most the time.
    bool AnswerArrives(std::chrono::milliseconds wait)
    {
        return WaitReadable(socket_, After(wait)) == IoResult::Done;
    }

    // The HRESULT of the next answer, read within the time; E_UNEXPECTED without one.
    HRESULT AnswerWithin(std::chrono::milliseconds wait)
    {
        FrameType type{};
        std::string body;
        if (ReadFrame(socket_, After(wait), wait, &type, &body) != FrameStatus::Ok ||
            type != FrameType::Reply)
        {
            return E_UNEXPECTED;
        }
        return WireReader(body).I32();
    }

    // Sends as much of `frame` as the server takes within the time; false when it stopped taking it.
    bool SendWithin(const std::string& frame, std::chrono::milliseconds wait)
    {
        return SendAll(socket_, frame.data(), frame.size(), After(wait)) == IoResult::Done;
    }

private:
    // A call of the method with a text of `units` units and the further In values, and its text out.
    std::string TextCall(DISPID id, size_t units, const std::vector<Variant>& more) const
    {
        WireWriter call;
        call.U32(object_);
        call.I32(id);
        call.U16(DISPATCH_METHOD);
        call.U8(0);
        call.U16(static_cast<uint16_t>(2 + more.size()));
        call.U8(static_cast<uint8_t>(WireDirection::In));
        call.Value(Variant(std::wstring(units, L'a')));
        for (const Variant& value : more)
        {
            call.U8(static_cast<uint8_t>(WireDirection::In));
            call.Value(value);
        }
        call.U8(static_cast<uint8_t>(WireDirection::Out));
        call.U16(VT_BSTR);
        return call.Finish(FrameType::Call);
    }

    const uint32_t object_;
};

// A call of Hold on a thread of its own, which runs on the server until it is let go.
class HeldCall
{
public:
    HeldCall(ITestBoard* board, const std::string& pipe)
    {
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        result_ = std::async(std::launch::async,
                             [board, pipe]
                             {
                                 const BStr name(Utf8ToWide(pipe));
                                 return board->Hold(name.get());
                             });
        // The pipe opens for writing once the call has opened it for reading: once it runs.
        for (const Deadline end = After(30s); fd_ < 0 && std::chrono::steady_clock::now() < end;)
        {
            fd_ = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0)
            {
                std::this_thread::sleep_for(5ms);
            }
        }
    }
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;
    ~HeldCall() { Release(); }

    // Whether the call runs; it goes on until Release.
    bool Running() const { return fd_ >= 0; }

    // Lets the call end; its result.
    HRESULT Release()
    {
        if (fd_ >= 0)
        {
            close(fd_);
            fd_ = -1;
        }
        return result_.valid() ? result_.get() : E_UNEXPECTED;
    }

private:
    std::future<HRESULT> result_;
    int fd_ = -1;
};

// A bound on the growth of a server's resident memory (in KiB). Under a sanitizer that memory holds
// the sanitizer's own, the address sanitizer's quarantine of freed blocks or the thread sanitizer's
// shadow memory, so the bound means nothing there: it is left out, the test runs to its end and is
// reported skipped with the reason (RemotingTest::TearDown).
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
#define EXPECT_RESIDENT_GROWTH_BELOW(grown, bound)                                                           \
    switch (0)                                                                                               \
    case 0:                                                                                                  \
    default:                                                                                                 \
        if (residentBoundLeftOut_ = true; true)                                                              \
        {                                                                                                    \
        }                                                                                                    \
        else                                                                                                 \
            EXPECT_LT(grown, bound)
#else
#define EXPECT_RESIDENT_GROWTH_BELOW(grown, bound) EXPECT_LT(grown, bound)
#endif

class RemotingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        port_ = FreePort();
        RegisterTestBoard(PLANDECK_COM_TEST_SERVER, port_);
        log_ = home_.Path() + "/server.log";
        setenv("PLANDECK_TEST_LOG", log_.c_str(), 1);
        // An idle server ends soon, but not before a new client's handshake and first call, which the
        // thread sanitizer slows several times over.
#if defined(PLANDECK_SANITIZE_THREAD)
        setenv("PLANDECK_TEST_IDLE_MS", "3000", 1);
#else
        setenv("PLANDECK_TEST_IDLE_MS", "300", 1);
#endif
        setenv("PLANDECK_TEST_FRAME_MS", "300", 1);
        setenv("PLANDECK_TEST_REFUSAL_LOG_MS", "0",
               1); // every refusal its own line, unless a test counts them
        unsetenv("PLANDECK_TEST_AUTH_MS");
        unsetenv("PLANDECK_TEST_FAIL_EARLY");
        unsetenv("PLANDECK_TEST_SILENCE_MS");
        unsetenv("PLANDECK_TEST_MAX_CONNECTIONS");
        unsetenv("PLANDECK_TEST_HEARTBEAT_MS");
        unsetenv("PLANDECK_TEST_TAKE_MS");
        unsetenv("PLANDECK_TEST_QUEUED_BYTES");
        unsetenv("PLANDECK_TEST_HELD_BYTES");
        unsetenv("PLANDECK_TEST_HOLD_FIRST_PART_MS");
        // Bounds on waits for what must come, roomy enough for a loaded machine.
        RemotingSettings settings;
        settings.start = 60s;
        settings.call = 20s;
#if defined(PLANDECK_SANITIZE_THREAD)
        // The thread sanitizer slows a client's handshake past its bound while the server takes on
        // hundreds of connections at once.
        settings.authenticate = 10s;
#endif
        SetRemotingSettings(settings);
    }

    void TearDown() override
    {
        for (const int32_t pid : servers_)
        {
            kill(pid, SIGKILL);
        }
        CoUninitialize();
        if (residentBoundLeftOut_)
        {
            GTEST_SKIP() << "the bound on resident memory is left out under a sanitizer, which holds "
                            "memory of its own there; the test's other expectations were checked";
        }
    }

    ComPtr<ITestBoard> Activate(const std::wstring& host = L"")
    {
        ComPtr<ITestBoard> board;
        EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, host, &board)), S_OK);
        if (board)
        {
            int32_t pid = 0;
            EXPECT_EQ(board->ProcessId(&pid), S_OK);
            const std::lock_guard<std::mutex> lock(serversMutex_);
            servers_.push_back(pid);
        }
        return board;
    }

    std::string Log() const
    {
        return ReadText(log_);
    }

    // Kills a server and waits until it has ended: until then it may still hold its port and lock.
    static void Kill(int32_t pid)
    {
        kill(pid, SIGKILL);
        for (const Deadline end = After(30s); !ProcessGone(pid) && std::chrono::steady_clock::now() < end;)
        {
            std::this_thread::sleep_for(5ms);
        }
    }

    // The log, once it holds `text` (the server writes it on its own thread), at most 10 s.
    bool LogShows(const std::string& text) const
    {
        for (const Deadline end = After(10s); std::chrono::steady_clock::now() < end;)
        {
            if (Log().find(text) != std::string::npos)
            {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    TempHome home_;
    uint16_t port_ = 0;
    std::string log_;
    bool residentBoundLeftOut_ = false;
    // Tests activate from more than one thread at a time.
    std::mutex serversMutex_;
    std::vector<int32_t> servers_;
};
