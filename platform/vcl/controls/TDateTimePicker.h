#pragma once
// A date picker: a date field with a drop-down calendar, shown in the short date format of the
// display settings. OnChange fires for every change of the date, OnCloseUp when a date is taken
// from the calendar, OnExit when the picker loses the focus.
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
    TNotifyEvent OnExit;

    // A date taken from the calendar, as by the user.
    void CloseUp(TDateTime prmDate);
    void DoExit();

private:
    void DateFromWidget();

    TDateTime date_ = 0;
    bool applying_ = false;
};
