#pragma once

// The dispatch ids of the production-cells manager (table kvpcd001): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::ProductionCells
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID cell = 146;
inline constexpr DISPID dsca = 136;
inline constexpr DISPID ctyp = 108;
inline constexpr DISPID ccal = 117;
inline constexpr DISPID sflt = 104;
inline constexpr DISPID tunt = 124;
inline constexpr DISPID addc = 120;

// A change row.
inline constexpr DISPID RowAction = 122;
inline constexpr DISPID RowCompanion = 147;

} // namespace ErpDispid::ProductionCells
