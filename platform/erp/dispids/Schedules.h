#pragma once

// The dispatch ids of the schedules manager (table kvpcd006): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Schedules
{

// The manager.
inline constexpr DISPID BusComponent = 116;
inline constexpr DISPID Load = 101;
inline constexpr DISPID Save = 123;
inline constexpr DISPID FindOpen = 138;
inline constexpr DISPID ChangeList = 134;
inline constexpr DISPID Check = 112;
inline constexpr DISPID ChooseLineBalance = 104;
inline constexpr DISPID Register = 110;
inline constexpr DISPID Registered = 124;

// A record's getters, named by their column; the flow line is answered under a second id too.
inline constexpr DISPID kbid = 107;
inline constexpr DISPID kbsq = 122;
inline constexpr DISPID sseq = 106;
inline constexpr DISPID sdat = 138;
inline constexpr DISPID cell = 162;
inline constexpr DISPID lbid = 112;
inline constexpr DISPID dutn = 157;
inline constexpr DISPID flln = 117;
inline constexpr DISPID fllnSecond = 156;
inline constexpr DISPID pono = 105;
inline constexpr DISPID squa = 158;
inline constexpr DISPID cqua = 164;

// A record's setters.
inline constexpr DISPID SetPono = 153;
inline constexpr DISPID SetFlln = 121;
inline constexpr DISPID SetSdat = 167;
inline constexpr DISPID SetCqua = 141;

// A change row.
inline constexpr DISPID RowAction = 135;
inline constexpr DISPID RowCompanion = 146;

} // namespace ErpDispid::Schedules
