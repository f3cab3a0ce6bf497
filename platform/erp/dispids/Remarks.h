#pragma once

// The dispatch ids of the remarks manager (table kvcom001): the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Remarks
{

// The manager.
inline constexpr DISPID BusComponent = 118;
inline constexpr DISPID Load = 101;
inline constexpr DISPID End = 124;
inline constexpr DISPID ChangeList = 135;

// A record's getters, named by their column; code and description are answered under a second id too.
inline constexpr DISPID reco = 123;
inline constexpr DISPID recoSecond = 116;
inline constexpr DISPID dsca = 105;
inline constexpr DISPID dscaSecond = 121;
inline constexpr DISPID rtyp = 111;

// A change row.
inline constexpr DISPID RowAction = 113;
inline constexpr DISPID RowCompanion = 106;

} // namespace ErpDispid::Remarks
