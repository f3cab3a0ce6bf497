// A client program of the layer's tests: it activates the test board (starting its server when none
// runs), prints the server's process id on standard output and ends.

#include "TestBoardProxy.h"
#include "TestBoardRegistration.h"

#include "com/Activation.h"
#include "com/Apartment.h"

#include <cstdio>

int main()
{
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
            exitCode = 0;
        }
        else
        {
            std::fprintf(stderr, "HRESULT 0x%08X\n", static_cast<unsigned>(hr));
        }
    }
    CoUninitialize();
    return exitCode;
}
