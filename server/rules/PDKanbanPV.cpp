/*
 * PushBack appends each pointer together with its key, so entry i of keys_ belongs to entry i of
 * the vector. FindStale looks each key up again in the database.
 */
#include "rules/PDKanbanPV.h"

#include "model/PDDatabase.h"
#include "model/PDKanban.h"

void PDKanbanPV::PushBack(PDKanban* prmKanbanP)
{
    push_back(prmKanbanP);
    Key key;
    // A null pointer still gets a key, a default one with seqNo 0, so the two vectors stay the
    // same length.
    if (prmKanbanP != nullptr)
    {
        key.kanbanId = prmKanbanP->GetKanbanId();
        key.seqNo = prmKanbanP->GetSeqNo();
    }
    keys_.push_back(key);
}

long PDKanbanPV::FindStale(PDDatabase* prmDatabaseP) const
{
    for (std::size_t i = 0; i < size(); ++i)
    {
        PDKanban* foundP = prmDatabaseP->FindKanban(keys_[i].kanbanId, keys_[i].seqNo);
        // A lookup that returns null or a different object marks the entry as stale, and the scan
        // stops at the first one.
        if (foundP == nullptr || foundP != (*this)[i])
            return static_cast<long>(i);
    }
    return -1;
}

void CreatePDKanbanPV(PDKanbanPV*& prmVectorP)
{
    prmVectorP = new PDKanbanPV;
}

void ClearPDKanbanPV(PDKanbanPV*& prmVectorP)
{
    delete prmVectorP;
    prmVectorP = nullptr;
}
