/*
 * Converts the current UTC time to local time unless the zone given is UTC, then formats it.
 */
#include "model/PDCurrentTime.h"

void FormatCurrentTime(HCString& prmText, const HCString& prmFormat, const HCTimeZone& prmZone)
{
    HCDateTimeEx now = HCDateTimeEx::Now();
    if (!prmZone.IsUTC())
        now.ConvertFromUTCTo(HCTimeZone::GetLocal());
    prmText = now.AsString(prmFormat, prmZone);
}
