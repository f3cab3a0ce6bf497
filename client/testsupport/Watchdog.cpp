/*
 * A thread waits up to the limit for the destructor's signal, and sends SIGKILL to the process if
 * it never came.
 */
#include "testsupport/Watchdog.h"

#include <csignal>

Watchdog::Watchdog(int prmPid, std::chrono::seconds prmLimit)
    : thread_(
          [this, prmPid, prmLimit]
          {
              std::unique_lock<std::mutex> lock(mutex_);
              // The predicate form rides out spurious wakeups and a signal sent before the wait.
              if (!done_.wait_for(lock, prmLimit, [this] { return finished_; }))
              {
                  kill(prmPid, SIGKILL);
              }
          })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    thread_.join();
}
