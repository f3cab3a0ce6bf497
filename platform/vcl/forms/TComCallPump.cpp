#include "vcl/forms/TComCallPump.h"

#include "com/MessageQueue.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TQueuedCall.h"

#include <QCoreApplication>

namespace
{
// The pump of the GUI thread; read and written on that thread only.
TComCallPump*& CurrentPump()
{
    static TComCallPump* pump = nullptr;
    return pump;
}

// Queued on the application object, which outlives every pump: runs on the GUI thread, after the
// pump is gone too.
void PumpLater()
{
    QueueCall(QCoreApplication::instance(),
              []
              {
                  if (CurrentPump() == nullptr)
                  {
                      return;
                  }
                  // A call that arrives while the window thread waits for a server call runs after the wait.
                  if (Application != nullptr && Application->Waiting())
                  {
                      Application->Post(PumpLater);
                      return;
                  }
                  CurrentPump()->Pump();
              });
}
} // namespace

TComCallPump::TComCallPump()
{
    EnsureThreadQueue();
    CurrentPump() = this;
    // Each post to this thread's queue wakes the loop: an idle program does not poll.
    SetThreadQueueNotify(PumpLater);
    // What came before the notification was set.
    PumpLater();
}

TComCallPump::~TComCallPump()
{
    SetThreadQueueNotify(nullptr);
    CurrentPump() = nullptr;
}

int TComCallPump::Pump()
{
    int count = 0;
    MSG message{};
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            Application->Terminate();
            break;
        }
        ++count;
        Application->Dispatch([&message] { DispatchMessage(&message); });
    }
    return count;
}
