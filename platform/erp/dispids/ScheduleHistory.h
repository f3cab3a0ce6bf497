#pragma once

// The dispatch ids of the schedule-history manager: the stand-in answers by them and the business-object back
// end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::ScheduleHistory
{

// The manager.
inline constexpr DISPID BusComponent = 114;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 120;

// A record's getters, named by their column; the completion instant as text and as a date object.
inline constexpr DISPID cell = 161;
inline constexpr DISPID kbid = 107;
inline constexpr DISPID kbsq = 121;
inline constexpr DISPID flln = 117;
inline constexpr DISPID dutn = 155;
inline constexpr DISPID cdat = 135;
inline constexpr DISPID cdatObject = 150;

} // namespace ErpDispid::ScheduleHistory
