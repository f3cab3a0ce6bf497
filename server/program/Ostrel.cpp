// The board server program. Started by the first client that creates its class (or by hand), it
// serves the one manager object to every client until the shut-down monitor finds it unused or a
// client ends it; "/RegServer" and "/UnregServer" register and unregister it instead.
//
// Settings from the environment: OSTREL_PORT, the TCP port "/RegServer" registers (default 47113);
// OSTREL_IDLE_MS and OSTREL_PAUSE_MS, the monitor's idle time (5000) and the pause after the
// message loop (1000), which tests shorten; OSTREL_SILENCE_MS, how long a client's connection may
// stay silent before the server takes its peer for gone (120000; 0 no bound).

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
#include "erp/ErpComponents.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{

// The setting's number; the default when it is unset, and none when it is not a number.
std::optional<long> EnvNumber(const char* prmName, long prmDefault)
{
    const char* text = std::getenv(prmName);
    if (text == nullptr || *text == '\0')
    {
        return prmDefault;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0')
    {
        return std::nullopt;
    }
    return value;
}

std::chrono::milliseconds Milliseconds(const char* prmName, long prmDefault)
{
    const std::optional<long> value = EnvNumber(prmName, prmDefault);
    return std::chrono::milliseconds(value && *value >= 0 ? *value : prmDefault);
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
    const std::optional<long> port = EnvNumber("OSTREL_PORT", kDefaultComPort);
    if (!port || *port < 1 || *port > 65535)
    {
        return E_INVALIDARG;
    }
    return OstrelRegistration::Register(ProgramPath(), static_cast<uint16_t>(*port));
}

int Serve()
{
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

    RemotingSettings remoting = GetRemotingSettings();
    remoting.silence = Milliseconds("OSTREL_SILENCE_MS", static_cast<long>(remoting.silence.count()));
    SetRemotingSettings(remoting);

    ServerModule& module = ServerModule::Instance();
    module.SetTimes(Milliseconds("OSTREL_IDLE_MS", 5000), Milliseconds("OSTREL_PAUSE_MS", 1000));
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
        exitCode = Serve();
        break;
    }
    CoUninitialize();
    return exitCode;
}
