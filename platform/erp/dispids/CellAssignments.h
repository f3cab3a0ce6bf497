#pragma once

// The dispatch ids of the cell-assignments manager (table kvpcd004): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::CellAssignments
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID cell = 139;
inline constexpr DISPID item = 119;
inline constexpr DISPID seqn = 111;
inline constexpr DISPID efdt = 124;
inline constexpr DISPID exdt = 121;
inline constexpr DISPID stme = 138;
inline constexpr DISPID tunt = 122;

// A change row.
inline constexpr DISPID RowAction = 120;
inline constexpr DISPID RowCompanion = 140;

} // namespace ErpDispid::CellAssignments
