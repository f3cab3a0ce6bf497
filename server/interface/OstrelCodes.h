#pragma once
// The codes the server's documents and answers carry and the client reads back: a kanban's status,
// type and category, a duration's time unit and a production cell's type. Both ends name them from
// here, so that a board and the server cannot read one number two ways.

#include <cstdint>

enum PDKanbanStatus : int32_t
{
    PD_KANBAN_EMPTY = 10,
    PD_KANBAN_RELEASED = 20,
    PD_KANBAN_IN_PROCESS = 30,
    PD_KANBAN_COMPLETED = 40, // shipped, for a supplier kanban
    PD_KANBAN_AVAILABLE = 50  // supplier kanbans
};

enum PD_KANBAN_TYPE : int32_t
{
    PD_SUPPLIER_REPLENISHMENT_KANBAN = 10,
    PD_SUPPLIER_ONE_TIME_KANBAN = 20,
    PD_PRODUCTION_REPLENISHMENT_KANBAN = 30,
    PD_PRODUCTION_ONE_TIME_KANBAN = 40
};

enum PDKanbanCategory : int32_t
{
    PD_CAT_NORMAL = 10,
    PD_CAT_TEMPORARY = 20,
    // A production kanban of this category may lack a production cell.
    PD_CAT_NO_FILL = 30,
    PD_CAT_NOT_APPLICABLE = 40
};

enum PDTimeUnit
{
    PD_HOURS = 10,
    PD_MINUTES = 20
};

enum PDProductionCellType : int32_t
{
    PD_MIXED_MODEL_CELL = 10,
    PD_MULTI_MODEL_CELL = 20
};
