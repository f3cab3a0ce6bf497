// A client program of the layer's tests: it activates the test board (starting its server when none
// runs), prints the server's process id on standard output and ends; with the word "hold" it keeps
// the board until its standard input ends (or it is killed). PLANDECK_TEST_HEARTBEAT_MS sets its
// connection's heartbeat.

#include "TestBoardProxy.h"
#include "TestBoardRegistration.h"

#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/RemotingSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const bool hold = argc > 1 && std::strcmp(argv[1], "hold") == 0;
    if (const char* beat = std::getenv("PLANDECK_TEST_HEARTBEAT_MS"))
    {
        RemotingSettings settings = GetRemotingSettings();
        settings.heartbeat = std::chrono::milliseconds(std::strtol(beat, nullptr, 10));
        SetRemotingSettings(settings);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int exitCode = 1;
    {
        ComPtr<ITestBoard> board;
        int32_t pid = 0;
        HRESULT hr = CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &board);
        hr = SUCCEEDED(hr) ? board->ProcessId(&pid) : hr;
        if (SUCCEEDED(hr))
        {
            std::printf("%d\n", pid);
            std::fflush(stdout);
            exitCode = 0;
            while (hold && std::getchar() != EOF)
            {
            }
        }
        else
        {
            std::fprintf(stderr, "HRESULT 0x%08X\n", static_cast<unsigned>(hr));
        }
    }
    CoUninitialize();
    return exitCode;
}
