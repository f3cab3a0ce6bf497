/*
 * Runs a `QTimer` that calls `OnTimer` through `VclDispatch` every `interval_` milliseconds while
 * `enabled_` is set. Both setters act only on a real change and then call `Restart`. The
 * constructor starts the timer with the defaults: enabled, 1000 ms.
 */
#include "vcl/controls/TTimer.h"

#include "vcl/controls/EventDispatch.h"

#include <QTimer>

struct TTimerImpl
{
    QTimer Timer;
};

TTimer::TTimer(TComponent* prmOwner) : TComponent(prmOwner), impl_(std::make_unique<TTimerImpl>())
{
    QObject::connect(&impl_->Timer, &QTimer::timeout, &impl_->Timer,
                     [this]
                     {
                         VclDispatch(
                             [this]
                             {
                                 // The handler is checked at each tick, so one assigned after
                                 // construction still fires.
                                 if (OnTimer)
                                 {
                                     OnTimer(this);
                                 }
                             });
                     });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool prmEnabled)
{
    if (prmEnabled != enabled_)
    {
        enabled_ = prmEnabled;
        Restart();
    }
}

void TTimer::SetInterval(unsigned prmInterval)
{
    if (prmInterval != interval_)
    {
        interval_ = prmInterval;
        Restart();
    }
}

void TTimer::Restart()
{
    // The timer is stopped every time, so a new interval always starts a full period. An interval
    // of 0 or a disabled timer leaves it stopped.
    impl_->Timer.stop();
    if (enabled_ && interval_ > 0)
    {
        impl_->Timer.start(static_cast<int>(interval_));
    }
}
