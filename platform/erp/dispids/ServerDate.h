#pragma once

// The dispatch ids of the server-date manager: the stand-in answers by them and the business-object back end
// calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::ServerDate
{

// The manager.
inline constexpr DISPID BusComponent = 114;
inline constexpr DISPID ServerDate = 113;

} // namespace ErpDispid::ServerDate
