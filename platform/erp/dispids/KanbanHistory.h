#pragma once

// The dispatch ids of the kanban-history manager: the stand-in answers by them and the business-object back
// end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::KanbanHistory
{

// The manager.
inline constexpr DISPID BusComponent = 115;
inline constexpr DISPID Find = 102;

// A record's getters, named by their column.
inline constexpr DISPID ktyp = 194;

} // namespace ErpDispid::KanbanHistory
