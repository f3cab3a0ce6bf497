#pragma once

// The dispatch ids of the adjustments manager (table kvpcd003): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Adjustments
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID cell = 132;
inline constexpr DISPID date = 114;
inline constexpr DISPID adty = 125;
inline constexpr DISPID dutn = 124;
inline constexpr DISPID tunt = 117;

// A change row (it also answers its key under ids of its own, as property gets).
inline constexpr DISPID RowCell = 113;
inline constexpr DISPID RowDate = 101;
inline constexpr DISPID RowAction = 116;
inline constexpr DISPID RowCompanion = 115;

} // namespace ErpDispid::Adjustments
