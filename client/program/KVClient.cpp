// The board client program.
#include "framework/KVClient_FRM.h"
#include "framework/KVObjectManager_UNT.h"
#include "program/KVClassFactories_UNT.h"
#include "program/KVRegistration_UNT.h"
#include "testagent/TestSrvr.h"

#include "com/Apartment.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TComCallPump.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/PlatformNotices.h"
#include "vcl/rtl/Program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // An unattended run without a display (a service, a test machine) draws its windows off
    // screen instead of failing to start.
    const char* unattended = std::getenv("PLANDECK_UNATTENDED");
    if (unattended != nullptr && std::string(unattended) == "1" && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    FilterPlatformNotices();
    SetCommandLine(argc, argv);
    // The main window makes its application object and its boards through this table.
    InstallClientClasses();
    try
    {
        switch (RegistrationSwitch())
        {
        case rsRegister:
            RegisterClientClasses(ProgramFile());
            return 0;
        case rsUnregister:
            UnregisterClientClasses();
            return 0;
        case rsNone:
            break;
        }
        // Kept up to date at every start, so that a moved program is still found.
        RegisterClientClasses(ProgramFile());
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "KVClient: the registration failed: %s\n", error.what());
        if (RegistrationSwitch() != rsNone)
        {
            return 1;
        }
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        TApplication application(argc, argv);
        // The display formats are read once, here; later changes of the system's settings are not
        // followed.
        FormatSettings();
        Application->Title = L"Plandeck";
        // Outside programs reach the client's objects; their calls come in on this thread.
        TComCallPump pump;
        ServeClientClasses();
        try
        {
            Application->CreateForm(KVClientForm);
            // Only a start for GUI tests opens the agent: it lets its caller change the windows.
            StartTestAgentIfRequested();
            Application->Run();
        }
        catch (const Exception& error)
        {
            Application->ShowException(error);
            code = 1;
        }
        StopServingClientClasses();
    }
    FreeComObjects();
    CoUninitialize();
    return code;
}
