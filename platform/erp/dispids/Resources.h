#pragma once

// The dispatch ids of the resources manager (table kvpcd002): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Resources
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID cell = 143;
inline constexpr DISPID seqn = 113;
inline constexpr DISPID efdt = 128;
inline constexpr DISPID exdt = 127;
inline constexpr DISPID nofl = 145;
inline constexpr DISPID noop = 146;
inline constexpr DISPID perc = 114;

// A change row.
inline constexpr DISPID RowAction = 124;
inline constexpr DISPID RowCompanion = 142;

} // namespace ErpDispid::Resources
