#pragma once
// The kanban vector of the rules: kanban pointers the vector does not own, each with the key it
// had when it was added, so that the services can find every kanban again by its key under their
// own lock and refuse a vector whose kanban is gone or has become another object.
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <utility>
#include <vector>

class PDDatabase;
class PDKanban;

class PDKanbanPV : public HCPointerVector<PDKanban>
{
public:
    struct Key
    {
        HCString kanbanId;
        uint32_t seqNo = 0;
    };

    void PushBack(PDKanban* prmKanbanP);
    const std::vector<Key>& GetKeys() const { return keys_; }

    // The first entry whose key no longer names the same active kanban of the database (it was
    // removed, or its key now names another object); -1 when every entry is found again.
    long FindStale(PDDatabase* prmDatabaseP) const;

private:
    std::vector<Key> keys_;
};

// CreatePDKanbanPV(out vector): a new empty vector, owned by its engine value.
void CreatePDKanbanPV(PDKanbanPV*& prmVectorP);
// ClearPDKanbanPV(vector): frees the vector (not its kanbans); the variable holds none.
void ClearPDKanbanPV(PDKanbanPV*& prmVectorP);
