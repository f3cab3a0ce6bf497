#pragma once

// The dispatch ids of the items manager (table kvpsm001): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Items
{

// The manager.
inline constexpr DISPID BusComponent = 114;
inline constexpr DISPID Load = 133;
inline constexpr DISPID End = 120;
inline constexpr DISPID Find = 102;
inline constexpr DISPID ChangeList = 131;

// A record's getters, named by their column.
inline constexpr DISPID item = 144;
inline constexpr DISPID dsca = 173;
inline constexpr DISPID kitm = 116;
inline constexpr DISPID cwar = 166;
inline constexpr DISPID ldtm = 169;
inline constexpr DISPID tunt = 151;

// A change row.
inline constexpr DISPID RowAction = 147;
inline constexpr DISPID RowCompanion = 176;

} // namespace ErpDispid::Items
