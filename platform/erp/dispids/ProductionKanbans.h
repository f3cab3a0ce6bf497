#pragma once

// The dispatch ids of the production-kanbans manager (table kvkan120): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::ProductionKanbans
{

// The manager (its save also ends a load walk).
inline constexpr DISPID BusComponent = 114;
inline constexpr DISPID Load = 101;
inline constexpr DISPID Save = 120;
inline constexpr DISPID Find = 102;
inline constexpr DISPID ChangeList = 132;
inline constexpr DISPID Check = 111;
inline constexpr DISPID Complete = 131;

// A record's getters, named by their column.
inline constexpr DISPID kbid = 116;
inline constexpr DISPID seqn = 147;
inline constexpr DISPID item = 163;
inline constexpr DISPID orno = 111;
inline constexpr DISPID orpo = 146;
inline constexpr DISPID cwar = 201;
inline constexpr DISPID kbqt = 246;
inline constexpr DISPID stdt = 132;
inline constexpr DISPID endt = 107;
inline constexpr DISPID cell = 150;
inline constexpr DISPID rldt = 106;
inline constexpr DISPID kbst = 141;
inline constexpr DISPID reco = 193;
inline constexpr DISPID prio = 239;
inline constexpr DISPID pkid = 117;
inline constexpr DISPID pksq = 215;
inline constexpr DISPID type = 198;
inline constexpr DISPID kbct = 217;
inline constexpr DISPID qtcp = 241;
inline constexpr DISPID hold = 181;
inline constexpr DISPID cpdt = 172;

// A record's setters.
inline constexpr DISPID SetReco = 125;
inline constexpr DISPID SetHold = 112;

// A change row.
inline constexpr DISPID RowAction = 165;
inline constexpr DISPID RowCompanion = 236;

} // namespace ErpDispid::ProductionKanbans
