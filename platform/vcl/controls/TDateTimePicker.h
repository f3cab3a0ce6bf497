#pragma once
// A date picker: a date field with a drop-down calendar, shown in the short date format of the
// display settings. A date is typed or taken from the calendar. OnChange fires for every change of
// the date, OnCloseUp when a date is taken from the calendar.
#include "vcl/controls/TWinControl.h"
#include "vcl/rtl/DateTime.h"

class TDateTimePicker : public TWinControl
{
    VCL_CLASS(TDateTimePicker, TWinControl)

    explicit TDateTimePicker(TComponent* prmOwner);

    // The whole day; a time part given is dropped.
    TDateTime Date() const { return date_; }
    void SetDate(TDateTime prmDate);

    TNotifyEvent OnChange;
    TNotifyEvent OnCloseUp;

    // A date taken from the calendar, as by the user.
    void CloseUp(TDateTime prmDate);

private:
    void DateFromWidget();

    TDateTime date_ = 0;
    bool applying_ = false;
};
