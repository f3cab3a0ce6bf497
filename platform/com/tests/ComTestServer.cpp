// The local server of the layer's tests, built the way a server program is: COM and security set up,
// "/RegServer" registers, otherwise the monitor starts, the class object is registered and the main
// thread runs its message loop until the monitor ends it.
//
// Test settings come from the environment: PLANDECK_TEST_PORT (registration), PLANDECK_TEST_IDLE_MS,
// PLANDECK_TEST_FRAME_MS, PLANDECK_TEST_AUTH_MS, PLANDECK_TEST_REFUSAL_LOG_MS, PLANDECK_TEST_SILENCE_MS,
// PLANDECK_TEST_MAX_CONNECTIONS, PLANDECK_TEST_TAKE_MS, PLANDECK_TEST_QUEUED_BYTES, PLANDECK_TEST_HELD_BYTES,
// PLANDECK_TEST_LOG (a file for the layer's log), PLANDECK_TEST_FAIL_EARLY (the server says so on standard
// error and ends) and PLANDECK_TEST_HOLD_FIRST_PART_MS (the first answer whose first part the socket does
// not take whole is held before the rest is left to the writer, until its connection's thread has ended
// or at most this long; the log tells when it is held and whether that thread ended meanwhile).

#include "TestBoardObject.h"
#include "TestBoardRegistration.h"

#include "com/Apartment.h"
#include "com/ClassFactory.h"
#include "com/ClassObjects.h"
#include "com/ComLog.h"
#include "com/MessageQueue.h"
#include "com/RemotingSettings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{

long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoInitializeSecurity(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                         RPC_C_IMP_LEVEL_IDENTIFY, nullptr, EOAC_NONE, nullptr);
    if (argc > 1 && strcasecmp(argv[argc - 1], "/RegServer") == 0)
    {
        try
        {
            RegisterTestBoard(argv[0], static_cast<uint16_t>(EnvNumber("PLANDECK_TEST_PORT", 0)));
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "com_test_server: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (EnvNumber("PLANDECK_TEST_FAIL_EARLY", 0) != 0)
    {
        std::fprintf(stderr, "com_test_server: failing early, as asked\n");
        return 1;
    }
    if (const char* log = std::getenv("PLANDECK_TEST_LOG"))
    {
        const std::string path = log;
        SetComLogSink([path](const std::string& message)
                      { std::ofstream(path, std::ios::app) << message << "\n"; });
    }
    RemotingSettings settings = GetRemotingSettings();
    settings.frame = std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_FRAME_MS", settings.frame.count()));
    settings.authenticate =
        std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_AUTH_MS", settings.authenticate.count()));
    settings.refusalLog =
        std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_REFUSAL_LOG_MS", settings.refusalLog.count()));
    settings.silence =
        std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_SILENCE_MS", settings.silence.count()));
    settings.take = std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_TAKE_MS", settings.take.count()));
    settings.queuedBytes =
        static_cast<size_t>(EnvNumber("PLANDECK_TEST_QUEUED_BYTES", static_cast<long>(settings.queuedBytes)));
    settings.heldBytes =
        static_cast<size_t>(EnvNumber("PLANDECK_TEST_HELD_BYTES", static_cast<long>(settings.heldBytes)));
    settings.maxConnections = static_cast<size_t>(
        EnvNumber("PLANDECK_TEST_MAX_CONNECTIONS", static_cast<long>(settings.maxConnections)));
    if (const long hold = EnvNumber("PLANDECK_TEST_HOLD_FIRST_PART_MS", 0); hold > 0)
    {
        settings.afterFirstPart = [hold, held = std::make_shared<std::atomic<bool>>(false)](
                                      const std::function<bool()>& connectionEnded)
        {
            if (held->exchange(true))
            {
                return;
            }
            ComLog("holding an answer after its first part");
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold);
            while (!connectionEnded() && std::chrono::steady_clock::now() < end)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ComLog(connectionEnded() ? "the held answer's connection has ended"
                                     : "the held answer's connection goes on");
        };
    }
    SetRemotingSettings(settings);

    ServerModule& module = ServerModule::Instance();
    module.SetMainThread(GetCurrentThreadId());
    module.SetTimes(std::chrono::milliseconds(EnvNumber("PLANDECK_TEST_IDLE_MS", 5000)),
                    std::chrono::milliseconds(100));
    module.StartMonitor();

    // A test board may be made on any thread, as the board server's manager is.
    ClassFactory* factory = ClassFactory::For<TestBoardObject>();
    uint32_t cookie = 0;
    const HRESULT hr = CoRegisterClassObject(CLSID_TestBoard, factory, CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE | REGCLS_AGILE, &cookie);
    factory->Release(); // the registration keeps its own: the lock count is back at zero
    if (FAILED(hr))
    {
        return 1;
    }

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    CoRevokeClassObject(cookie);
    module.StopMonitor(); // joined, whether it sent the quit or not
    module.PauseAfterLoop();
    CoUninitialize();
    return 0;
}
