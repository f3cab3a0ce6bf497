#include "model/PDCompositeKanban.h"

#include "model/PDDatabase.h"
#include "model/PDKanban.h"
#include "model/PDParallel.h"
#include "model/PDProductionKanban.h"

#include <vector>

PDCompositeKanban::PDCompositeKanban(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource,
                                     int prmAssertLine)
    : PDCompositeClass(prmMetaP, prmClsId, PD_CLASS_PRODUCTION_KANBAN, PD_CLASS_SUPPLIER_KANBAN,
                       prmAssertSource, prmAssertLine)
{
}

void PDCompositeKanban::LoadAllObjects()
{
    PDDatabase* databaseP = GetDatabaseP();
    databaseP->BuildKanbanIndexesDuringLoad(this);
    // A parent key that finds nothing, or finds a supplier kanban, leaves the kanban without parent.
    // The parents are looked up on several threads (the index does not change meanwhile) and linked
    // here in key order, so each parent lists its children in that order.
    const HCPointerVector<PDKanban>& kanbanPV = databaseP->GetKanbanKeyIndexP()->GetPV();
    std::vector<PDProductionKanban*> parentPV(kanbanPV.size(), nullptr);
    PDParallel::ForEachRange(kanbanPV.size(), 4096,
                             [&](std::size_t prmBegin, std::size_t prmEnd)
                             {
                                 for (std::size_t i = prmBegin; i < prmEnd; ++i)
                                 {
                                     const PDKanban& kanban = *kanbanPV[i];
                                     if (kanban.GetParentSeqNo() != 0)
                                         parentPV[i] =
                                             dynamic_cast<PDProductionKanban*>(databaseP->FindKanban(
                                                 kanban.GetParentKanbanId(), kanban.GetParentSeqNo()));
                                 }
                             });
    for (std::size_t i = 0; i < kanbanPV.size(); ++i)
    {
        if (kanbanPV[i]->GetParentSeqNo() != 0)
            kanbanPV[i]->SetParentP(parentPV[i]);
    }
}
