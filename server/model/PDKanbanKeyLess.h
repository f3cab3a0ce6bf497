#pragma once
// Kanbans in key order: by kanban id (ordinal text order), then by sequence number.
class PDKanban;

struct PDKanbanKeyLess
{
    bool operator()(const PDKanban* a, const PDKanban* b) const;
};
