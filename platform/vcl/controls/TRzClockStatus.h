#pragma once
// A status pane that shows the clock's date and time in a format ("ddddd": the short date), kept
// current every second.
#include "vcl/controls/TRzStatusPane.h"

class TTimer;

class TRzClockStatus : public TRzStatusPane
{
    VCL_CLASS(TRzClockStatus, TRzStatusPane)

    explicit TRzClockStatus(TComponent* prmOwner);

    const String& Format() const { return format_; }
    void SetFormat(const String& prmFormat);
    // Shows the clock's time now.
    void UpdateTime();

private:
    String format_ = L"ddddd";
    TTimer* timer_;
};
