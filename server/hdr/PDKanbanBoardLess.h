#pragma once
// Kanbans in the order the boards show them: by point-of-origin code; for one code the production
// kanbans before the others; then by item code, warehouse, kanban id and sequence number.
class PDKanban;

struct PDKanbanBoardLess
{
    bool operator()(const PDKanban* a, const PDKanban* b) const;
};
