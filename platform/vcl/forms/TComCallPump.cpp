#include "vcl/forms/TComCallPump.h"

#include "com/MessageQueue.h"
#include "vcl/forms/TApplication.h"

#include <QTimer>

struct TComCallPumpImpl
{
    QTimer Timer;
};

TComCallPump::TComCallPump() : impl_(std::make_unique<TComCallPumpImpl>())
{
    EnsureThreadQueue();
    // A call that arrives while the window thread waits for a server call runs after the wait.
    QObject::connect(&impl_->Timer, &QTimer::timeout, &impl_->Timer,
                     [this]
                     {
                         if (Application == nullptr || !Application->Waiting())
                         {
                             Pump();
                         }
                     });
    impl_->Timer.start(5);
}

TComCallPump::~TComCallPump() = default;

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
