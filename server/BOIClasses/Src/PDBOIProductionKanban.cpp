/*
 * Maps production-kanban records into the model, both in the bulk load and on demand. LoadKanban
 * refetches one kanban; when the ERP no longer has it, the kanban and its schedules are taken out
 * of the model and an error is raised. LoadKanbanTreeIntoMemory fetches a kanban the model lacks,
 * together with any missing item and the missing part of its parent chain. CopyFromTRV is the one
 * mapping these paths share, and it reads and checks everything before it sets any field.
 */
#include "PDBOIProductionKanban.h"

#include "PDBOIDatabase.h"
#include "PDBOIItem.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDItem.h"
#include "PDKanban.h"
#include "PDMeta.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"
#include "PDSalesOrder.h"
#include "PDSchedule.h"
#include "PDTimer.h"

PDBOIProductionKanban::PDBOIProductionKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvkanProductionKanbans.ProductionKanbansManager", 114, 101, 120)
{
}

PDObj* PDBOIProductionKanban::NewObject(const bool& prmReuse)
{
    return MakeObject<PDProductionKanban>(prmReuse);
}

std::vector<Variant> PDBOIProductionKanban::QueryArguments() const
{
    // This spans every kanban id up to 12 z's and sequence numbers 0 to 32767.
    return {Variant(L""), Variant(Zs(12)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOIProductionKanban::LoadRecord(IDispatch* prmRecordP)
{
    std::unique_ptr<PDProductionKanban> kanbanP = NewRecordObject<PDProductionKanban>();
    CopyFromTRV(kanbanP.get(), prmRecordP);
    AddRecordObject(std::move(kanbanP));
}

bool PDBOIProductionKanban::CopyFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP)
{
    PDDatabase* databaseP = GetDatabaseP();
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 116);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, 147);
    PDItem* itemP = RequireItem(PDBOIDispatch::Text(prmRecordP, 163));
    // The result is null when the record names no order; an unknown order raises before the kanban
    // is touched.
    PDSalesOrder* salesOrderP = ReadSalesOrder(prmRecordP, 111, 146);
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, 241));
    const int32_t category = PDBOIDispatch::Long(prmRecordP, 217);
    const HCString warehouse = PDBOIDispatch::Text(prmRecordP, 201);
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, 246));
    const HCDateEx startDate = ReadDate(prmRecordP, 132);
    const HCDateEx dueDate = ReadDate(prmRecordP, 107);
    // Unset or pre-1970 release and completion times become the epoch instead of failing the
    // record.
    const HCDateTimeEx releaseDate = ReadDateTime(prmRecordP, 106);
    const HCDateTimeEx completeDate = ReadDateTime(prmRecordP, 172);
    const int32_t status = PDBOIDispatch::Long(prmRecordP, 141);
    const HCString reasonCode = PDBOIDispatch::Text(prmRecordP, 193);
    const HCString priority = PDBOIDispatch::Text(prmRecordP, 239);
    const bool onHold = ReadYesNo(prmRecordP, 181);
    const HCString parentId = PDBOIDispatch::Text(prmRecordP, 117);
    const int32_t parentSeqNo = PDBOIDispatch::Long(prmRecordP, 215);
    const int32_t policy = PDBOIDispatch::Long(prmRecordP, 198);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, 150);
    // The cell is looked up, not required; the check below decides whether a missing cell is an
    // error.
    PDProductionCell* cellP = databaseP->FindProductionCell(cellCode);
    // Only a no-fill kanban may lack its cell.
    if (cellP == nullptr && category != PD_CAT_NO_FILL)
        throw PDException(
            PD_E_KANBAN_CELL_NOT_FOUND,
            HCString::Formatted(L"%s||%s||%d", cellCode.c_str(), kanbanId.c_str(), static_cast<int>(seqNo)));

    // Fields are set only after every lookup has succeeded, so a throw above leaves prmKanbanP
    // untouched.
    prmKanbanP->SetKanbanId(kanbanId);
    prmKanbanP->SetSeqNo(static_cast<uint32_t>(seqNo));
    prmKanbanP->SetItemP(itemP);
    prmKanbanP->SetSalesOrderP(salesOrderP);
    prmKanbanP->SetCompletedQuantity(completed);
    prmKanbanP->SetCategory(category);
    prmKanbanP->SetWarehouse(warehouse);
    prmKanbanP->SetQuantity(quantity);
    prmKanbanP->SetStartDate(startDate);
    prmKanbanP->SetDueDate(dueDate);
    prmKanbanP->SetReleaseDate(releaseDate);
    prmKanbanP->SetCompleteDate(completeDate);
    prmKanbanP->SetStatus(status);
    prmKanbanP->SetReasonCode(reasonCode);
    prmKanbanP->SetSalesOrderPriority(priority);
    prmKanbanP->SetOnHold(onHold);
    prmKanbanP->SetParentKanbanId(parentId);
    prmKanbanP->SetParentSeqNo(static_cast<uint32_t>(parentSeqNo));
    prmKanbanP->SetPolicy(policy);
    prmKanbanP->SetProductionCellP(cellP);
    return true;
}

ComPtr<IDispatch> PDBOIProductionKanban::FetchKanbanRecord(const HCString& prmKanbanId,
                                                           int32_t prmSeqNo) const
{
    // A null result means the ERP has no record for that kanban id and sequence.
    return FetchRecord(102, {Variant(prmKanbanId.str()), Variant(prmSeqNo)});
}

void PDBOIProductionKanban::LoadKanban(PDProductionKanban* prmKanbanP, ComPtr<IDispatch>& prmRecordP)
{
    prmRecordP = FetchKanbanRecord(prmKanbanP->GetKanbanId(), static_cast<int32_t>(prmKanbanP->GetSeqNo()));
    // When the record is found, the caller reads it through prmRecordP and nothing in the model
    // changes.
    if (prmRecordP)
        return;
    // The ERP has let the kanban go: so does the model. A kanban that must have a schedule and has
    // none raises here and stays.
    PDDatabase* databaseP = GetDatabaseP();
    PDProductionCell* cellP = prmKanbanP->GetProductionCellP();
    if (PDSchedule* scheduleP = prmKanbanP->GetEffectivePDSchedule(true))
    {
        databaseP->RemoveObject(scheduleP);
        if (cellP != nullptr)
            cellP->SortSchedules();
    }
    if (cellP != nullptr)
        cellP->RemoveProductionKanban(prmKanbanP, false);
    // Its schedules leave the database with it, not only its list.
    const HCPointerVector<PDSchedule> schedules = prmKanbanP->GetSchedulePV();
    // The list was copied into schedules, so these removals cannot disturb the walk; null and
    // inactive entries are skipped.
    for (PDSchedule* otherP : schedules)
    {
        if (otherP != nullptr && otherP->IsActive())
            databaseP->RemoveObject(otherP);
    }
    // The kanban's own schedule list is cleared only after the database has let go of those
    // schedules.
    prmKanbanP->RemoveSchedule(nullptr, true);
    if (PDSalesOrder* salesOrderP = prmKanbanP->GetSalesOrderP())
        salesOrderP->RemoveProductionKanban(prmKanbanP);
    // Out of both indexes first: no finder or board sort meets a removed kanban.
    databaseP->UnindexKanban(prmKanbanP->GetKanbanId(), prmKanbanP->GetSeqNo());
    databaseP->RemoveObject(prmKanbanP);
    databaseP->SortKanbansByKey();
    databaseP->SortKanbansByBoardOrder();
    PDTimer().LogElapsed(L"Unknown Kanban Error from LoadKanban Function in PDBOIProductionKanban", 2, true);
    // The error comes last, after the kanban has been unindexed, removed and the orders re-sorted,
    // so the caller already sees the model without it.
    throw PDException(PD_E_KANBAN_NOT_FOUND, prmKanbanP->GetKeyText());
}

bool PDBOIProductionKanban::LoadKanbanTreeIntoMemory(const HCString& prmKanbanId, int32_t prmSeqNo)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanId, prmSeqNo);
    if (!recordP)
    {
        PDTimer().LogElapsed(
            L"Unknown Kanban Error from LoadKanbanTreeIntoMemory Function in PDBOIProductionKanban", 2, true);
        throw PDException(PD_E_KANBAN_NOT_FOUND, KeyText(prmKanbanId, prmSeqNo));
    }
    PDDatabase* databaseP = GetDatabaseP();
    // The kanban reaches the indexes fully mapped: with its item, which the model may lack yet.
    const HCString itemCode = PDBOIDispatch::Text(recordP.get(), 163);
    // The missing item is loaded only when the item class is a PDBOIItem; otherwise RequireItem in
    // CopyFromTRV raises for the unknown code.
    if (databaseP->FindItem(itemCode) == nullptr)
    {
        if (auto* itemClassP = dynamic_cast<PDBOIItem*>(GetMetaP()->GetClassP(PD_CLASS_ITEM)))
            itemClassP->LoadItem(itemCode);
    }
    std::unique_ptr<PDProductionKanban> newP = NewRecordObject<PDProductionKanban>();
    CopyFromTRV(newP.get(), recordP.get());
    PDProductionKanban* kanbanP = newP.get();
    AddRecordObject(std::move(newP));
    // If IndexKanban fails because no index exists yet, building the indexes here takes in the new
    // kanban too.
    if (!databaseP->IndexKanban(kanbanP))
    {
        // Indexes never built yet: built now, over both kanban classes.
        if (PDClass* kanbansP = GetMetaP()->GetClassP(PD_CLASS_KANBAN))
            databaseP->BuildKanbanIndexes(kanbansP);
    }
    const uint32_t parentSeqNo = kanbanP->GetParentSeqNo();
    // The recursion walks up the parent chain. For example, K3:1 with parent K2:1, whose parent is
    // K1:1, loads K2 and then K1. It stops at a parent sequence of 0 or at a parent the model
    // already holds.
    if (parentSeqNo != 0 && databaseP->FindKanban(kanbanP->GetParentKanbanId(), parentSeqNo) == nullptr)
        LoadKanbanTreeIntoMemory(kanbanP->GetParentKanbanId(), static_cast<int32_t>(parentSeqNo));
    return true;
}

long PDBOIProductionKanban::HoldKanban(PDProductionKanban*, const HCString&, bool&)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}

void PDBOIProductionKanban::CompleteKanban(PDProductionKanban*, double)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}
