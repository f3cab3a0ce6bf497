#pragma once
// The demo server stopped (SIGSTOP) for the scope, or until Continue: however the test ends, it goes
// on (SIGCONT).
#include "testsupport/DemoServer.h"

#include <csignal>
#include <stdexcept>

class StoppedServer
{
public:
    StoppedServer() : pid_(DemoServer::ServingProcess())
    {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0)
        {
            throw std::runtime_error("no demo server to stop");
        }
    }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    ~StoppedServer() { Continue(); }
    void Continue()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGCONT);
            pid_ = 0;
        }
    }

private:
    int pid_;
};
