#pragma once

// The dispatch ids of the calendars manager (table kvcom010): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Calendars
{

// The manager.
inline constexpr DISPID BusComponent = 116;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 123;
inline constexpr DISPID ChangeList = 134;

// A record's getters, named by their column.
inline constexpr DISPID ccal = 109;

// A change row.
inline constexpr DISPID RowAction = 110;

} // namespace ErpDispid::Calendars
