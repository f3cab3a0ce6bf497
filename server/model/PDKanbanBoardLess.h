#pragma once
// Kanbans in the order the boards show them: by point-of-origin code; for one code the production
// kanbans before the others; then by item code, warehouse, kanban id and sequence number.
#include <vector>

class PDKanban;

struct PDKanbanBoardLess
{
    bool operator()(const PDKanban* a, const PDKanban* b) const;

    // Puts the kanbans in this order, as a stable sort by it does. The texts a plant shares (codes of
    // origin, item and warehouse) are ranked once; whole texts are compared only within one loop.
    static void Sort(std::vector<PDKanban*>& prmKanbans);
};
