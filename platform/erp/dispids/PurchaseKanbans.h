#pragma once

// The dispatch ids of the purchase-kanbans manager (table kvkan110): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::PurchaseKanbans
{

// The manager.
inline constexpr DISPID BusComponent = 114;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 121;
inline constexpr DISPID Find = 102;
inline constexpr DISPID PeriodChangeList = 133;

// A record's getters, named by their column.
inline constexpr DISPID kbid = 123;
inline constexpr DISPID seqn = 169;
inline constexpr DISPID item = 194;
inline constexpr DISPID orno = 241;
inline constexpr DISPID pono = 167;
inline constexpr DISPID cwar = 280;
inline constexpr DISPID kbqt = 297;
inline constexpr DISPID stdt = 139;
inline constexpr DISPID endt = 108;
inline constexpr DISPID akdt = 213;
inline constexpr DISPID esdt = 116;
inline constexpr DISPID rcqt = 302;
inline constexpr DISPID akqt = 164;
inline constexpr DISPID shqt = 110;
inline constexpr DISPID rldt = 107;
inline constexpr DISPID rcdt = 275;
inline constexpr DISPID bpid = 175;
inline constexpr DISPID kbst = 155;
inline constexpr DISPID reco = 227;
inline constexpr DISPID prio = 288;
inline constexpr DISPID pkid = 124;
inline constexpr DISPID pksq = 285;
inline constexpr DISPID type = 230;
inline constexpr DISPID kbct = 252;
inline constexpr DISPID supt = 121;
inline constexpr DISPID puor = 245;
inline constexpr DISPID puno = 239;

// A record's supplier description (no column of the table).
inline constexpr DISPID SupplierDescription = 133;

// A change row.
inline constexpr DISPID RowAction = 197;
inline constexpr DISPID RowCompanion = 259;

} // namespace ErpDispid::PurchaseKanbans
