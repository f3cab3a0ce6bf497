/*
 * Starts the client as a child process, passing its port and unattended mode through the
 * environment, sending its output to the log and setting a watchdog over it; the destructor waits
 * on the child, drops the watchdog and stops the board server through a fresh apartment.
 */
#include "testsupport/ClientProgram.h"

#include "testsupport/DemoServer.h"

#include "com/Apartment.h"
#include "program/tests/ServerFixture.h"
#include "vcl/rtl/SysExceptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

ClientProgram::ClientProgram(const DemoServer& prmInstallation, const std::vector<std::string>& prmArgs,
                             std::uint16_t prmPort, std::chrono::seconds prmLimit)
    : log_(prmInstallation.Home() + "/KVClient.test.log")
{
    setenv("KVCLIENT_PORT", std::to_string(prmPort).c_str(), 1);
    setenv("PLANDECK_UNATTENDED", "1", 1);
    const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = StartProgram(KVCLIENT_PROGRAM, prmArgs, log);
    if (log >= 0)
    {
        close(log);
    }
    // The variables are set only for the start, so the test process and programs it starts later
    // don't carry them.
    unsetenv("PLANDECK_UNATTENDED");
    unsetenv("KVCLIENT_PORT");
    if (pid_ > 0)
    {
        watchdog_ = std::make_unique<Watchdog>(pid_, prmLimit);
    }
}

ClientProgram::~ClientProgram()
{
    if (pid_ <= 0)
    {
        return;
    }
    WaitProgram(pid_, std::chrono::milliseconds(0));
    watchdog_.reset();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try
    {
        DemoServer::Stop(Ostrel_TLB::CoOstrelManager::Create());
    }
    catch (const Exception&)
    {
        // It ended with the client.
    }
    CoUninitialize();
}

std::string ClientProgram::Log() const
{
    return ReadFile(log_);
}
