#pragma once
// The current time as text. Below the log, which writes it on each line, and the helpers above
// it, which log their own failed checks.
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

// Now in the zone given, written with prmFormat ("%Y/%m/%d %H:%M:%S" and the like).
void FormatCurrentTime(HCString& prmText, const HCString& prmFormat, const HCTimeZone& prmZone);
