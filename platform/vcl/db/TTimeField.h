/*
 * A time field that keeps, formats and parses only the time of day through the three hooks of its
 * date-time base.
 */
#pragma once
// A time-of-day field: the date is dropped.
#include "vcl/db/TDateTimeField.h"
#include "vcl/rtl/DateTimeText.h"

class TTimeField : public TDateTimeField
{
    VCL_CLASS(TTimeField, TDateTimeField)

    explicit TTimeField(TComponent* prmOwner) : TDateTimeField(prmOwner, ftTime) {}

protected:
    // TimeOf drops the whole days, so a date-time of 2.75 is kept as 0.75.
    TDateTime Keep(TDateTime prmValue) const override { return TimeOf(prmValue); }
    String FormatValue(TDateTime prmValue) const override { return TimeToStr(prmValue); }
    TDateTime ParseText(const String& prmText) const override { return StrToTime(prmText); }
};
