// The board server program. Started by the first client that creates its class (or by hand), it
// serves the one manager object to every client until the shut-down monitor finds it unused or a
// client ends it; "/RegServer" and "/UnregServer" register and unregister it instead.
//
// Settings from the environment: OSTREL_PORT, the TCP port "/RegServer" registers (default 47113);
// OSTREL_IDLE_MS and OSTREL_PAUSE_MS, the monitor's idle time (5000) and the pause after the
// message loop (1000), which tests shorten; OSTREL_SILENCE_MS, how long a client's connection may
// stay silent before the server takes its peer for gone (120000; 0 no bound). Each is a whole number
// within its range (EnvSetting); any other value stops the program at its start, naming the setting
// and its range. Started by a caller's activation, the server waits for that caller as long as the
// default idle time at least, whatever OSTREL_IDLE_MS says: a shorter idle time counts once it has
// been served.

#include "program/OstrelCommandLine.h"
#include "program/OstrelManagerSingleton.h"
#include "program/OstrelRegistration.h"

#include "interface/IOstrelManager.h"
#include "model/PDLog.h"

#include "com/Apartment.h"
#include "com/ClassObjects.h"
#include "com/ComLog.h"
#include "com/LocalServerRegistration.h"
#include "com/MessageQueue.h"
#include "com/RemotingSettings.h"
#include "com/ServerModule.h"
#include "deducta/DXRuntime.h"
#include "erp/ErpComponents.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace
{

// A number of the environment and its range. The milliseconds stay within a day: a longer time
// leaves no room for the deadlines counted from it, which would overflow.
struct EnvSetting
{
    const char* name;
    long defaultValue;
    long least;
    long most;
    const char* unit;
};

constexpr long kOneDayMs = 24L * 60 * 60 * 1000;
constexpr EnvSetting kPort{"OSTREL_PORT", kDefaultComPort, 1, 65535, "a TCP port"};
constexpr EnvSetting kIdle{"OSTREL_IDLE_MS", 5000, 0, kOneDayMs, "milliseconds"};
constexpr EnvSetting kPause{"OSTREL_PAUSE_MS", 1000, 0, kOneDayMs, "milliseconds"};
constexpr EnvSetting kSilence{"OSTREL_SILENCE_MS", 120000, 0, kOneDayMs, "milliseconds"};

// The setting's number, its default when it is unset or empty; none when it is not a whole number
// within its range, which is then said on standard error.
std::optional<long> EnvNumber(const EnvSetting& prmSetting)
{
    const char* text = std::getenv(prmSetting.name);
    if (text == nullptr || *text == '\0')
    {
        return prmSetting.defaultValue;
    }
    // Digits only: a sign, a blank or a number past the range is named, never read as another one.
    const std::string_view digits(text);
    long value = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (failure == std::errc() && end == digits.data() + digits.size() && digits[0] != '-' &&
        value >= prmSetting.least && value <= prmSetting.most)
    {
        return value;
    }
    std::fprintf(stderr, "Ostrel: %s=%s is not %s from %ld to %ld; the server does not start\n",
                 prmSetting.name, text, prmSetting.unit, prmSetting.least, prmSetting.most);
    return std::nullopt;
}

std::string ProgramPath()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

// A process's exit status keeps only eight bits: a failure must never read as success.
int ExitCode(HRESULT prmResult)
{
    if (SUCCEEDED(prmResult))
    {
        return 0;
    }
    std::fprintf(stderr, "Ostrel: HRESULT 0x%08X\n", static_cast<unsigned>(prmResult));
    return 1;
}

HRESULT Register()
{
    const std::optional<long> port = EnvNumber(kPort);
    if (!port)
    {
        return E_INVALIDARG;
    }
    return OstrelRegistration::Register(ProgramPath(), static_cast<uint16_t>(*port));
}

int Serve(bool prmForACaller)
{
    // The rules engine starts first, while this is the process's only thread: where the working
    // folder has no name it starts from the root and gives the working folder back (DXRuntime).
    DXRuntime::Get();

    // What the remoting layer refuses goes to the server log once there is one.
    SetComLogSink(
        [](const std::string& prmMessage)
        {
            if (PDGetLogLevel() > 0 && PDGetLogStream() != nullptr)
            {
                LogMessage(HCString::FromUtf8(prmMessage), 1);
            }
            else
            {
                std::fprintf(stderr, "Ostrel: %s\n", prmMessage.c_str());
            }
        });

    const std::optional<long> silence = EnvNumber(kSilence);
    const std::optional<long> idle = EnvNumber(kIdle);
    const std::optional<long> pause = EnvNumber(kPause);
    if (!silence || !idle || !pause)
    {
        return 1;
    }
    RemotingSettings remoting = GetRemotingSettings();
    remoting.silence = std::chrono::milliseconds(*silence);
    SetRemotingSettings(remoting);

    ServerModule& module = ServerModule::Instance();
    module.SetTimes(std::chrono::milliseconds(*idle), std::chrono::milliseconds(*pause));
    if (prmForACaller)
    {
        module.SetFirstClientWait(std::chrono::milliseconds(kIdle.defaultValue));
    }
    module.StartMonitor();

    // The ERP's business objects are in-process components of the server: the business-object back
    // end creates them by ProgID on whatever thread it runs.
    RegisterErpComponents();

    // The registration holds its own reference: once the creator's is dropped the lock count is
    // back at zero, and the monitor ends a server that nobody uses. The singleton's creation is
    // serialised by its own critical section, so a new client gets the manager while another
    // client's call runs on the main thread.
    OstrelManagerSingleton* factory = new OstrelManagerSingleton();
    uint32_t cookie = 0;
    const HRESULT hr = CoRegisterClassObject(CLSID_OstrelManager, factory, CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE | REGCLS_AGILE, &cookie);
    factory->Release();
    if (FAILED(hr))
    {
        std::fprintf(stderr, "Ostrel: the class object cannot be registered: HRESULT 0x%08X\n",
                     static_cast<unsigned>(hr));
        module.StopMonitor();
        return 1;
    }

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    CoRevokeClassObject(cookie);
    // The monitor has ended when it sent the quit, or ends now when something else did: either way
    // it is joined, no thread is left behind.
    module.StopMonitor();
    module.PauseAfterLoop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoInitializeSecurity(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                         RPC_C_IMP_LEVEL_IDENTIFY, nullptr, EOAC_NONE, nullptr);
    ServerModule::Instance().SetMainThread(GetCurrentThreadId());

    int exitCode = 0;
    switch (OstrelCommandLine::Scan(OstrelCommandLine::Join(argc, argv)))
    {
    case OstrelRunMode::Unregister:
        exitCode = ExitCode(OstrelRegistration::Unregister());
        break;
    case OstrelRunMode::Register:
        exitCode = ExitCode(Register());
        break;
    case OstrelRunMode::Serve:
        exitCode = Serve(OstrelCommandLine::StartedByActivation(argc, argv));
        break;
    }
    CoUninitialize();
    return exitCode;
}
