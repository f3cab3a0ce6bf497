/*
 * Builds the database's kanban indexes for both production and supplier kanbans, then walks the
 * key index and links each kanban that names a parent to the production kanban found under the
 * parent's id and sequence number.
 */
#include "PDCompositeKanban.h"

#include "PDDatabase.h"
#include "PDKanban.h"
#include "PDProductionKanban.h"

PDCompositeKanban::PDCompositeKanban(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource,
                                     int prmAssertLine)
    : PDCompositeClass(prmMetaP, prmClsId, PD_CLASS_PRODUCTION_KANBAN, PD_CLASS_SUPPLIER_KANBAN,
                       prmAssertSource, prmAssertLine)
{
}

void PDCompositeKanban::LoadAllObjects()
{
    PDDatabase* databaseP = GetDatabaseP();
    // The indexes must exist before the loop, which both walks the key index and looks parents up
    // through the database.
    databaseP->BuildKanbanIndexes(this);
    // A parent key that finds nothing, or finds a supplier kanban, leaves the kanban without parent.
    for (PDKanban* kanbanP : *databaseP->GetKanbanKeyIndexP())
    {
        // A parent sequence number of zero skips the look-up and leaves the parent link as it is.
        if (kanbanP->GetParentSeqNo() == 0)
            continue;
        PDKanban* parentP = databaseP->FindKanban(kanbanP->GetParentKanbanId(), kanbanP->GetParentSeqNo());
        kanbanP->SetParentP(dynamic_cast<PDProductionKanban*>(parentP));
    }
}
