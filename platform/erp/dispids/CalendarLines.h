#pragma once

// The dispatch ids of the calendar-lines manager (table kvcom011): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::CalendarLines
{

// The manager.
inline constexpr DISPID BusComponent = 117;
inline constexpr DISPID Load = 102;
inline constexpr DISPID End = 124;
inline constexpr DISPID ChangeList = 135;

// A record's getters, named by their column.
inline constexpr DISPID ccal = 115;
inline constexpr DISPID date = 118;
inline constexpr DISPID whrs = 147;

// A change row.
inline constexpr DISPID RowAction = 121;
inline constexpr DISPID RowCompanion = 110;

} // namespace ErpDispid::CalendarLines
