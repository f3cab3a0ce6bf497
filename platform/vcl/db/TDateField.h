/*
 * A date-only field: it stores through TDateTimeField's millisecond form and null handling,
 * truncates each value with DateOf, and reads and writes text in the date-only format.
 */
#pragma once
// A date field: the time of day is dropped.
#include "vcl/db/TDateTimeField.h"
#include "vcl/rtl/DateTimeText.h"

class TDateField : public TDateTimeField
{
    VCL_CLASS(TDateField, TDateTimeField)

    explicit TDateField(TComponent* prmOwner) : TDateTimeField(prmOwner, ftDate) {}

protected:
    TDateTime Keep(TDateTime prmValue) const override { return DateOf(prmValue); }
    String FormatValue(TDateTime prmValue) const override { return DateToStr(prmValue); }
    TDateTime ParseText(const String& prmText) const override { return StrToDate(prmText); }
};
