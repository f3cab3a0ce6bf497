#pragma once
// The KVClient program itself, started on a demo installation as a person starts it: unattended
// (message boxes answer by default and go to the log), its automation classes on the given port,
// standard output and error in the installation's "KVClient.test.log". A watchdog kills it when a
// test waits on it for too long. At the end the client is ended, then the board server its
// activation started, however the test ends.
#include "testsupport/Watchdog.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DemoServer;

class ClientProgram
{
public:
    ClientProgram(const DemoServer& prmInstallation, const std::vector<std::string>& prmArgs,
                  std::uint16_t prmPort, std::chrono::seconds prmLimit = std::chrono::seconds(60));
    ClientProgram(const ClientProgram&) = delete;
    ClientProgram& operator=(const ClientProgram&) = delete;
    ~ClientProgram();

    // The process id, 0 or less when it could not be started.
    int Pid() const { return pid_; }
    // What the client wrote so far, for failure messages.
    std::string Log() const;

private:
    std::string log_;
    int pid_ = -1;
    std::unique_ptr<Watchdog> watchdog_;
};
