#pragma once

// The dispatch ids of the line-balance manager (table kvpcd005): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::LineBalanceInfo
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID cell = 151;
inline constexpr DISPID item = 125;
inline constexpr DISPID lbid = 108;
inline constexpr DISPID efdt = 130;
inline constexpr DISPID exdt = 127;
inline constexpr DISPID dflb = 135;
inline constexpr DISPID takt = 147;
inline constexpr DISPID cycl = 122;
inline constexpr DISPID tunt = 128;
inline constexpr DISPID nofp = 123;

// A change row.
inline constexpr DISPID RowAction = 126;
inline constexpr DISPID RowCompanion = 109;

} // namespace ErpDispid::LineBalanceInfo
