#pragma once
// The native form of date and time fields in record buffers: milliseconds since 0001-01-01 as a
// double (the platform's time stamp), in place of the days since 1899-12-30 of TDateTime.
#include "vcl/rtl/DateTime.h"

double DateTimeToMSecs(TDateTime prmValue);
// The milliseconds are rounded to whole ones first.
TDateTime MSecsToDateTime(double prmMSecs);
