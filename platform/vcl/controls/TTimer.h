#pragma once
// A timer: OnTimer every Interval milliseconds while Enabled. Changing the interval of a running
// timer starts it again.
#include "vcl/controls/ControlTypes.h"
#include "vcl/rtl/TComponent.h"

#include <memory>

struct TTimerImpl;

class TTimer : public TComponent
{
    VCL_CLASS(TTimer, TComponent)

    explicit TTimer(TComponent* prmOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool prmEnabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned prmInterval);
    TNotifyEvent OnTimer;

private:
    void Restart();

    std::unique_ptr<TTimerImpl> impl_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
