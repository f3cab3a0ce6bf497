#pragma once

// The dispatch ids of the sales-orders manager (table kvkan250): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::SalesOrders
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Load = 108;
inline constexpr DISPID End = 121;
inline constexpr DISPID ChangeList = 132;

// A record's getters, named by their column.
inline constexpr DISPID sono = 135;
inline constexpr DISPID spno = 121;
inline constexpr DISPID ddat = 165;

// A change row.
inline constexpr DISPID RowAction = 140;
inline constexpr DISPID RowCompanion = 137;

} // namespace ErpDispid::SalesOrders
