/*
 * Fills a status pane's caption with the current time in format_, from an owned one-second timer
 * and on every format change.
 */
#include "vcl/controls/TRzClockStatus.h"

#include "vcl/controls/TTimer.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"

TRzClockStatus::TRzClockStatus(TComponent* prmOwner) : TRzStatusPane(prmOwner), timer_(new TTimer(this))
{
    SetAlignment(taCenter);
    timer_->SetInterval(1000);
    timer_->OnTimer = [this](TObject*) { UpdateTime(); };
    timer_->SetEnabled(true);
    UpdateTime();
}

void TRzClockStatus::SetFormat(const String& prmFormat)
{
    format_ = prmFormat;
    UpdateTime();
}

void TRzClockStatus::UpdateTime()
{
    const String text = FormatDateTime(format_, Now());
    // The caption is set only when the text differs, so a date-only format leaves it untouched on
    // most ticks.
    if (text != Caption())
    {
        SetCaption(text);
    }
}
