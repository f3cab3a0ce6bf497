#pragma once

// The dispatch ids of the change-list criteria components: the stand-in answers by them and the
// business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::NetList
{

// The selection criteria.
inline constexpr DISPID CriteriaSetInput = 118;
inline constexpr DISPID CriteriaSetOutput = 117;
inline constexpr DISPID CriteriaSetPeriod = 105;

// The period.
inline constexpr DISPID PeriodSetFrom = 113;
inline constexpr DISPID PeriodSetTo = 105;
inline constexpr DISPID PeriodGetFrom = 103;
inline constexpr DISPID PeriodGetTo = 109;

// The input list.
inline constexpr DISPID InAddParameter = 102;

// A parameter (a key range).
inline constexpr DISPID ParameterField = 118;
inline constexpr DISPID ParameterFrom = 116;
inline constexpr DISPID ParameterTo = 105;

// The output list.
inline constexpr DISPID OutAddKeyColumn = 108;
inline constexpr DISPID OutAddValueColumn = 110;

} // namespace ErpDispid::NetList
