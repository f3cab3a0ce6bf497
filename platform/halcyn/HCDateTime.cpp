/*
 * Streams an instant as local "yyyy/mm/dd hh:mm:ss", handing the conversion to HCDateTimeEx in the
 * local zone.
 */
#include "halcyn/HCDateTime.h"

#include "halcyn/HCDateTimeEx.h"

#include <ostream>

std::wostream& operator<<(std::wostream& prmStream, const HCDateTime& prmTime)
{
    HCDateTimeEx t =
        HCDateTimeEx::FromUnixSeconds(static_cast<int64_t>(prmTime.GetTime()), HCTimeZone::GetLocal());
    return prmStream << t.AsString(L"%Y/%m/%d %H:%M:%S").str();
}
