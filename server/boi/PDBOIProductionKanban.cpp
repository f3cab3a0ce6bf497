#include "boi/PDBOIProductionKanban.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIItem.h"
#include "boi/PDBOISchedule.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDKanban.h"
#include "model/PDKanbanChange.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"

#include "erp/dispids/Answers.h"
#include "erp/dispids/ProductionKanbans.h"
#include "erp/dispids/Schedules.h"

#include <tuple>

namespace D = ErpDispid;

PDBOIProductionKanban::PDBOIProductionKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIKanbanLoader(prmMetaP, prmClsId, L"Q77bkvkanProductionKanbans.ProductionKanbansManager",
                        D::ProductionKanbans::BusComponent, D::ProductionKanbans::Load,
                        D::ProductionKanbans::Save)
{
}

bool PDBOIProductionKanban::CopyFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP)
{
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::kbid);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::seqn);
    PDItem* itemP = RequireItem(PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::item));
    PDSalesOrder* salesOrderP =
        ReadSalesOrder(prmRecordP, D::ProductionKanbans::orno, D::ProductionKanbans::orpo);
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, D::ProductionKanbans::qtcp));
    const int32_t category = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::kbct);
    const HCString warehouse = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::cwar);
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, D::ProductionKanbans::kbqt));
    const HCDateEx startDate = ReadDate(prmRecordP, D::ProductionKanbans::stdt);
    const HCDateEx dueDate = ReadDate(prmRecordP, D::ProductionKanbans::endt);
    const HCDateTimeEx releaseDate = ReadDateTime(prmRecordP, D::ProductionKanbans::rldt);
    const HCDateTimeEx completeDate = ReadDateTime(prmRecordP, D::ProductionKanbans::cpdt);
    const int32_t status = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::kbst);
    const HCString reasonCode = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::reco);
    const HCString priority = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::prio);
    const bool onHold = ReadYesNo(prmRecordP, D::ProductionKanbans::hold);
    const HCString parentId = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::pkid);
    const int32_t parentSeqNo = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::pksq);
    const int32_t policy = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::type);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::cell);
    PDProductionCell* cellP = FindProductionCell(cellCode);
    // Only a no-fill kanban may lack its cell.
    if (cellP == nullptr && category != PD_CAT_NO_FILL)
        throw PDException(
            PD_E_KANBAN_CELL_NOT_FOUND,
            HCString::Formatted(L"%s||%s||%d", cellCode.c_str(), kanbanId.c_str(), static_cast<int>(seqNo)));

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
    return FetchRecord(D::ProductionKanbans::Find, {Variant(prmKanbanId.str()), Variant(prmSeqNo)});
}

void PDBOIProductionKanban::LoadKanban(PDProductionKanban* prmKanbanP, ComPtr<IDispatch>& prmRecordP)
{
    prmRecordP = FetchKanbanRecord(prmKanbanP->GetKanbanId(), static_cast<int32_t>(prmKanbanP->GetSeqNo()));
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
    RemoveKanban(prmKanbanP);
    databaseP->SortKanbansByKey();
    databaseP->SortKanbansByBoardOrder();
    PDTimer().LogElapsed(L"Unknown Kanban Error from LoadKanban Function in PDBOIProductionKanban", 2, true);
    throw PDException(PD_E_KANBAN_NOT_FOUND, prmKanbanP->GetKeyText());
}

void PDBOIProductionKanban::RemoveKanban(PDProductionKanban* prmKanbanP)
{
    PDDatabase* databaseP = GetDatabaseP();
    PDProductionCell* cellP = prmKanbanP->GetProductionCellP();
    if (cellP != nullptr)
        cellP->RemoveProductionKanban(prmKanbanP, false);
    if (PDSalesOrder* salesOrderP = prmKanbanP->GetSalesOrderP())
        salesOrderP->RemoveProductionKanban(prmKanbanP);
    // Out of both indexes first: no finder or board sort meets a removed kanban.
    databaseP->UnindexKanban(prmKanbanP->GetKanbanId(), prmKanbanP->GetSeqNo());
    // Its schedules, the completed ones too, leave the database with it.
    databaseP->RemoveObject(prmKanbanP);
    if (cellP != nullptr)
        cellP->SortSchedules();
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
    const HCString itemCode = PDBOIDispatch::Text(recordP.get(), D::ProductionKanbans::item);
    if (databaseP->FindItem(itemCode) == nullptr)
    {
        if (auto* itemClassP = dynamic_cast<PDBOIItem*>(GetMetaP()->GetClassP(PD_CLASS_ITEM)))
            itemClassP->LoadItem(itemCode);
    }
    std::unique_ptr<PDProductionKanban> newP = NewRecordObject<PDProductionKanban>();
    CopyFromTRV(newP.get(), recordP.get());
    PDProductionKanban* kanbanP = newP.get();
    AddRecordObject(std::move(newP));
    IndexNewKanban(kanbanP);
    const uint32_t parentSeqNo = kanbanP->GetParentSeqNo();
    if (parentSeqNo != 0 && databaseP->FindKanban(kanbanP->GetParentKanbanId(), parentSeqNo) == nullptr)
        LoadKanbanTreeIntoMemory(kanbanP->GetParentKanbanId(), static_cast<int32_t>(parentSeqNo));
    return true;
}

// ---- Re-checks and write-backs

namespace
{
PDBOISchedule& ScheduleLoader(const PDMeta* prmMetaP)
{
    auto* schedulesP = dynamic_cast<PDBOISchedule*>(prmMetaP->GetClassP(PD_CLASS_SCHEDULE));
    if (schedulesP == nullptr)
        throw PDException(E_POINTER, L"The business-object loader of the write-back is missing");
    return *schedulesP;
}
} // namespace

namespace
{
// What a board shows of a kanban that only another ERP user changes: everything but its status,
// completed quantity and complete date, which the ERP also moves as the result of the write-backs.
auto OthersFields(const PDProductionKanban& prmKanban)
{
    return std::make_tuple(prmKanban.GetItemP(), prmKanban.GetSalesOrderP(), prmKanban.GetCategory(),
                           prmKanban.GetWarehouse(), prmKanban.GetQuantity().Value(),
                           prmKanban.GetStartDate(), prmKanban.GetDueDate(), prmKanban.GetReleaseDate(),
                           prmKanban.GetReasonCode(), prmKanban.GetSalesOrderPriority(), prmKanban.IsOnHold(),
                           prmKanban.GetParentKanbanId(), prmKanban.GetParentSeqNo(), prmKanban.GetPolicy(),
                           prmKanban.GetProductionCellP());
}
} // namespace

void PDBOIProductionKanban::RefreshFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP)
{
    PDDatabase* databaseP = GetDatabaseP();
    const int32_t hold = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::hold);
    const bool releasedThere = prmKanbanP->IsOnHold() && hold == 20;
    bool changed = false;
    if (releasedThere)
    {
        RescheduleFromTRV(prmKanbanP);
        prmKanbanP->SetOnHold(false);
        changed = true;
    }
    PDProductionCell* leftCellP = nullptr;
    HCDateEx leftDate = HCDateEx::minimum;
    PDProductionCell* formerCellP = prmKanbanP->GetProductionCellP();
    const bool completedThere =
        prmKanbanP->GetStatus() != PD_KANBAN_COMPLETED &&
        PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::kbst) == PD_KANBAN_COMPLETED;
    if ((!prmKanbanP->IsOnHold() && hold == 10) || completedThere)
    {
        // Held or completed in the ERP: the record is taken whole. A completion there deleted the
        // open schedule; a hold keeps it, as the ERP does.
        if (completedThere)
        {
            if (PDSchedule* scheduleP = prmKanbanP->GetEffectivePDSchedule(true))
            {
                leftDate = scheduleP->GetDate();
                leftCellP = scheduleP->GetProductionCellP();
            }
            RemoveOpenSchedules(*prmKanbanP);
        }
        try
        {
            CopyFromTRV(prmKanbanP, prmRecordP);
        }
        catch (...)
        {
            // The kanban stays as it was; the next pass brings the ERP's state.
            databaseP->RequestRefresh();
        }
        // Taken whole, the record may have moved the kanban to another cell, item or policy.
        databaseP->SortKanbansByBoardOrder(*prmKanbanP);
        changed = true;
    }
    const HCString reasonCode = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::reco);
    if (reasonCode != prmKanbanP->GetReasonCode())
        changed = prmKanbanP->SetReasonCode(reasonCode) || changed;
    const HCString priority = PDBOIDispatch::Text(prmRecordP, D::ProductionKanbans::prio);
    if (priority != prmKanbanP->GetSalesOrderPriority())
        changed = prmKanbanP->SetSalesOrderPriority(priority) || changed;
    const HCDateEx dueDate = ReadDate(prmRecordP, D::ProductionKanbans::endt);
    if (dueDate != prmKanbanP->GetDueDate())
        changed = prmKanbanP->SetDueDate(dueDate) || changed;
    const HCDateEx startDate = ReadDate(prmRecordP, D::ProductionKanbans::stdt);
    if (startDate != prmKanbanP->GetStartDate())
        changed = prmKanbanP->SetStartDate(startDate) || changed;
    // The quantities and the status another ERP user set: a change from a board that showed the
    // model's would replace them.
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, D::ProductionKanbans::kbqt));
    if (Differs(quantity, prmKanbanP->GetQuantity()))
    {
        prmKanbanP->SetQuantity(quantity);
        changed = true;
    }
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, D::ProductionKanbans::qtcp));
    if (Differs(completed, prmKanbanP->GetCompletedQuantity()))
    {
        prmKanbanP->SetCompletedQuantity(completed);
        changed = true;
    }
    const int32_t status = PDBOIDispatch::Long(prmRecordP, D::ProductionKanbans::kbst);
    if (status != prmKanbanP->GetStatus())
    {
        prmKanbanP->SetStatus(status);
        changed = true;
    }
    if (!changed)
        return;

    // Every board that shows the kanban, the day its schedule left and its cell reloads.
    PDKanbanChange change = PDKanbanChange::Learned(databaseP);
    change.Day(leftCellP, leftDate);
    StampShown(change, *prmKanbanP, formerCellP);
    throw PDException(PD_E_TRV_DIFFERS, prmKanbanP->GetKeyText());
}

void PDBOIProductionKanban::Recheck(PDProductionKanban* prmKanbanP)
{
    ComPtr<IDispatch> recordP;
    LoadKanban(prmKanbanP, recordP);
    RefreshFromTRV(prmKanbanP, recordP.get());
}

void PDBOIProductionKanban::StampShown(PDKanbanChange& prmChange, PDProductionKanban& prmKanban,
                                       PDProductionCell* prmFormerCellP)
{
    // A kanban another ERP user changed shows the change on every day of its cell (held, it stands
    // on each; its status and quantities on each of its schedules' days): every board of the cell
    // reloads, and the cell it left, when the ERP moved it.
    prmChange.Shown(prmKanban);
    prmChange.Cell(prmKanban.GetProductionCellP());
    if (prmFormerCellP != prmKanban.GetProductionCellP())
        prmChange.Cell(prmFormerCellP);
    prmChange.Stamp();
}

void PDBOIProductionKanban::RescheduleFromTRV(PDProductionKanban* prmKanbanP)
{
    PDBOISchedule& schedules = ScheduleLoader(GetMetaP());
    const ComPtr<IDispatch> recordP = schedules.FetchScheduleRecord(
        prmKanbanP->GetKanbanId(), static_cast<int32_t>(prmKanbanP->GetSeqNo()));
    if (!recordP)
    {
        // A kanban with nothing left to make has no open schedule in the ERP, nor needs one: it is
        // released as it stands, as the SQL back end releases it.
        if (!prmKanbanP->HasQuantityLeft())
            return;
        throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, L"CRITICAL LOGIC ERROR:" + prmKanbanP->GetKeyText());
    }
    // Of a kanban with more than one open schedule, the record goes onto the one it is.
    PDSchedule* scheduleP = nullptr;
    const int32_t seqNo = PDBOIDispatch::Long(recordP.get(), ErpDispid::Schedules::sseq);
    for (PDSchedule* candidateP : prmKanbanP->GetSchedulePV())
    {
        if (!candidateP->IsRemoved() && candidateP->IsOpen() && candidateP->GetSeqNo() == seqNo)
            scheduleP = candidateP;
    }
    if (scheduleP == nullptr)
        scheduleP = prmKanbanP->GetEffectivePDSchedule(true);
    if (scheduleP != nullptr)
    {
        // Another ERP user moved the held kanban's schedule: the boards that showed it elsewhere
        // see it where the ERP holds it.
        PDProductionCell* shownCellP = scheduleP->GetProductionCellP();
        if (schedules.CopyChangedByOthers(scheduleP, recordP.get()))
            schedules.StampLearned(*scheduleP, shownCellP);
    }
    else
    {
        // Into the model only once it is copied: a copy that fails leaves no trace in a list.
        std::unique_ptr<PDSchedule> newP(static_cast<PDSchedule*>(schedules.NewObject(false)));
        schedules.CopyFromTRV(newP.get(), recordP.get());
        scheduleP = newP.release();
        GetDatabaseP()->AddObject(scheduleP);
    }
    PDProductionCell* cellP = scheduleP->GetProductionCellP();
    if (cellP == nullptr)
        LogAssertion(L"scheduleP->GetProductionCellP() != NULL", L"BOIClasses/Src/PDBOIProductionKanban",
                     273);
    else
        cellP->SortSchedules();
}

void PDBOIProductionKanban::CheckRelease(const PDProductionKanban& prmKanban)
{
    if (!prmKanban.HasQuantityLeft())
        return;
    if (!ScheduleLoader(GetMetaP())
             .FetchScheduleRecord(prmKanban.GetKanbanId(), static_cast<int32_t>(prmKanban.GetSeqNo())))
        throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, prmKanban.GetKeyText());
}

long PDBOIProductionKanban::HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode,
                                       bool& prmHold)
{
    const bool release = !prmHold && prmKanbanP->IsOnHold();
    ComPtr<IDispatch> recordP;
    LoadKanban(prmKanbanP, recordP);
    RefreshFromTRV(prmKanbanP, recordP.get());
    // The ERP's hold as the re-check found it, which a release taken back restores.
    const HCString heldReasonCode = prmKanbanP->GetReasonCode();
    WriteHold(*prmKanbanP, recordP.get(), prmReasonCode, prmHold);
    CommitToTRV();
    if (release)
    {
        try
        {
            RescheduleFromTRV(prmKanbanP);
        }
        catch (const PDException& e)
        {
            // Another ERP user deleted the schedule between the check before the write and the
            // save: the release is taken back, and refused as the check refuses it.
            if (e.GetCode() != PD_E_NO_EFFECTIVE_SCHEDULE || !TakeBackRelease(*prmKanbanP, heldReasonCode))
                throw;
            throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, prmKanbanP->GetKeyText());
        }
        catch (const ComError&)
        {
            // The ERP could not give the schedule back: the release is taken back and refused with
            // the ERP's error, so that the board is not told refused of a kanban the ERP released.
            TakeBackRelease(*prmKanbanP, heldReasonCode);
            throw;
        }
    }
    return 0;
}

void PDBOIProductionKanban::WriteHold(const PDProductionKanban& prmKanban, IDispatch* prmRecordP,
                                      const HCString& prmReasonCode, bool prmHold)
{
    PDBOIDispatch::Call(prmRecordP, D::ProductionKanbans::SetReco, {Variant(prmReasonCode.str())});
    PDBOIDispatch::Call(prmRecordP, D::ProductionKanbans::SetHold, {Variant(int32_t{prmHold ? 10 : 20})});
    LogMessage(HCString::Formatted(L"Modifying OnHold Flag: KanbanId:%s, seqNo:%d, OnHold:%s, ReasonCode:%s",
                                   prmKanban.GetKanbanId().c_str(), static_cast<int>(prmKanban.GetSeqNo()),
                                   prmHold ? L"Yes" : L"No", prmReasonCode.c_str()),
               2);
}

bool PDBOIProductionKanban::TakeBackRelease(const PDProductionKanban& prmKanban,
                                            const HCString& prmReasonCode)
{
    // Whatever comes of it, the model follows the ERP with the next pass.
    GetDatabaseP()->RequestRefresh();
    try
    {
        const ComPtr<IDispatch> recordP =
            FetchKanbanRecord(prmKanban.GetKanbanId(), static_cast<int32_t>(prmKanban.GetSeqNo()));
        if (!recordP)
            return false;
        WriteHold(prmKanban, recordP.get(), prmReasonCode, true);
        CommitToTRV();
        return true;
    }
    catch (const PDException&)
    {
    }
    catch (const ComError&)
    {
    }
    return false;
}

void PDBOIProductionKanban::CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity)
{
    try
    {
        Recheck(prmKanbanP);
        const ComPtr<IDispatch> answerP = PDBOIDispatch::Object(
            GetManagerP(), D::ProductionKanbans::Complete,
            {Variant(prmKanbanP->GetKanbanId().str()), Variant(static_cast<int32_t>(prmKanbanP->GetSeqNo())),
             Variant(prmQuantity), Variant(int32_t{PD_KANBAN_COMPLETED})});
        IDispatch* answer = PDBOIDispatch::Required(answerP);
        if (PDBOIDispatch::Long(answer, ErpDispid::Answers::CompletionErrorFlag) == 0)
        {
            // The ERP adds the last pieces to what was completed before.
            prmKanbanP->SetCompletedQuantity(prmKanbanP->GetCompletedQuantity() + HCDouble(prmQuantity));
            prmKanbanP->SetStatus(PD_KANBAN_COMPLETED);
            // The ERP deleted its open schedules with the completion.
            RemoveOpenSchedules(*prmKanbanP);
            return;
        }
        throw PDException(PD_E_ERP_COMPLETION_REFUSED,
                          FirstMessage(answer, L"The ERP refused the completion without a message."));
    }
    catch (const ComError& e)
    {
        throw PDException::FromComError(e, PD_E_KANBAN_COMMIT);
    }
}

void PDBOIProductionKanban::RemoveOpenSchedules(PDProductionKanban& prmKanban)
{
    PDProductionCell* cellP = prmKanban.GetProductionCellP();
    bool removed = false;
    while (!prmKanban.GetSchedulePV().empty() && prmKanban.RemoveOpenSchedule())
        removed = true;
    if (removed && cellP != nullptr)
        cellP->SortSchedules();
}

void PDBOIProductionKanban::TakeWritten(PDProductionKanban& prmKanban)
{
    PDDatabase* databaseP = GetDatabaseP();
    try
    {
        const ComPtr<IDispatch> recordP =
            FetchKanbanRecord(prmKanban.GetKanbanId(), static_cast<int32_t>(prmKanban.GetSeqNo()));
        if (recordP)
        {
            const auto shown = OthersFields(prmKanban);
            PDProductionCell* formerCellP = prmKanban.GetProductionCellP();
            CopyFromTRV(&prmKanban, recordP.get());
            databaseP->SortKanbansByBoardOrder(prmKanban);
            // Another ERP user changed the kanban between the re-check and the save: the board that
            // made this change never showed that.
            if (OthersFields(prmKanban) != shown)
            {
                PDKanbanChange change = PDKanbanChange::Learned(databaseP);
                StampShown(change, prmKanban, formerCellP);
            }
            return;
        }
    }
    catch (const PDException&)
    {
    }
    catch (const ComError&)
    {
    }
    // The change is the ERP's already: the next pass brings what the model could not take now.
    databaseP->RequestRefresh();
}

void PDBOIProductionKanban::CommitToTRV()
{
    CommitEdits(D::ProductionKanbans::Check, D::ProductionKanbans::Save, PD_E_KANBAN_COMMIT);
}

// ---- The change list

const PDBOIClass::NetListPlan* PDBOIProductionKanban::GetNetListPlan() const
{
    static const NetListPlan plan{
        L"kvkan120",
        D::ProductionKanbans::ChangeList,
        D::ProductionKanbans::RowAction,
        D::ProductionKanbans::RowCompanion,
        {TextRange(L"kbid", 12), NumberRange(L"seqn")},
        {{L"kbid", D::ProductionKanbans::kbid}, {L"seqn", D::ProductionKanbans::seqn, ColumnType::Long}},
        {{L"item", D::ProductionKanbans::item},
         {L"orno", D::ProductionKanbans::orno},
         {L"orpo", D::ProductionKanbans::orpo, ColumnType::Long},
         {L"cwar", D::ProductionKanbans::cwar},
         {L"kbqt", D::ProductionKanbans::kbqt, ColumnType::Real},
         {L"stdt", D::ProductionKanbans::stdt, ColumnType::Date},
         {L"endt", D::ProductionKanbans::endt, ColumnType::Date},
         {L"cell", D::ProductionKanbans::cell},
         {L"rldt", D::ProductionKanbans::rldt, ColumnType::DateTime},
         {L"kbst", D::ProductionKanbans::kbst, ColumnType::Long},
         {L"reco", D::ProductionKanbans::reco},
         {L"prio", D::ProductionKanbans::prio},
         {L"pkid", D::ProductionKanbans::pkid},
         {L"pksq", D::ProductionKanbans::pksq, ColumnType::Long},
         {L"type", D::ProductionKanbans::type, ColumnType::Long},
         {L"kbct", D::ProductionKanbans::kbct, ColumnType::Long},
         {L"qtcp", D::ProductionKanbans::qtcp, ColumnType::Real},
         {L"hold", D::ProductionKanbans::hold, ColumnType::Long},
         {L"cpdt", D::ProductionKanbans::cpdt, ColumnType::DateTime}}};
    return &plan;
}

void PDBOIProductionKanban::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification& notification = *prmNotificationP;
    auto [kanbanId, seqNo, kanbanP] = FindNotifiedKanban(notification);
    const bool insert = notification.GetAction() == PD_NOTIFY_INSERT;
    bool created = false;
    ApplyChange(notification,
                // An insert of a kanban the model holds is applied as an update that always stamps.
                {.find = [&]() -> PDObj* { return insert ? nullptr : kanbanP; },
                 .create = [&]() -> PDObj*
                 {
                     if (kanbanP != nullptr)
                         return kanbanP;
                     kanbanP = AddNewKanban<PDProductionKanban>(kanbanId, seqNo);
                     created = true;
                     return kanbanP;
                 },
                 .remove =
                     [&](PDObj&)
                 {
                     // The boards of its cell, or of the cell-less kanbans, see it go.
                     PDProductionCell* cellP = kanbanP->GetProductionCellP();
                     RemoveKanban(kanbanP);
                     StampPlace(cellP, ChangeStamp());
                 },
                 .update =
                     [&](PDObj&)
                 {
                     try
                     {
                         UpdateFromNotification(*kanbanP, notification, insert, created);
                     }
                     catch (...)
                     {
                         // A kanban this insert made leaves again when its values cannot all be
                         // taken: with none of them it would stand on the boards with status -1
                         // and start date 0001/01/01.
                         if (created)
                             RemoveKanban(kanbanP);
                         throw;
                     }
                 },
                 .followUp = nullptr,
                 .source = L"BOIClasses/Src/PDBOIProductionKanban",
                 .missingLine = 744,
                 .defaultLine = 861});
}

void PDBOIProductionKanban::UpdateFromNotification(PDProductionKanban& prmKanban,
                                                   const PDNotification& prmNotification, bool prmInsert,
                                                   bool prmCreated)
{
    const PDNotification::FieldMap& values = prmNotification.GetValueFields();
    const auto carries = [&](const wchar_t* prmName) { return prmNotification.HasValueField(prmName); };
    PDDatabase* databaseP = GetDatabaseP();
    PDProductionCell* formerCellP = prmKanban.GetProductionCellP();
    bool changed = prmInsert;
    if (carries(L"item"))
        changed |= prmKanban.SetItemP(FindOrLoadItem(FieldText(values, L"item")));
    changed |= UpdateKanbanFields(prmKanban, prmNotification);
    changed |= UpdateReal(prmNotification, L"qtcp", prmKanban.GetCompletedQuantity(),
                          [&](const HCDouble& prmValue) { prmKanban.SetCompletedQuantity(prmValue); });
    if (carries(L"hold"))
        changed |= prmKanban.SetOnHold(FieldLong(values, L"hold") == 10);
    if (carries(L"cpdt"))
        changed |= prmKanban.SetCompleteDate(FieldDateTime(values, L"cpdt"));
    if (carries(L"cell"))
    {
        const HCString cellCode = FieldText(values, L"cell");
        PDProductionCell* cellP = databaseP->FindProductionCell(cellCode);
        // Only a no-fill kanban may lack its cell.
        if (cellP == nullptr && prmKanban.GetCategory() != PD_CAT_NO_FILL)
            throw PDException(PD_E_CELL_NOT_FOUND, cellCode);
        changed |= prmKanban.SetProductionCellP(cellP);
    }
    if (carries(L"orno") || carries(L"orpo"))
        changed |= prmKanban.SetSalesOrderP(FieldSalesOrder(values, L"orno", L"orpo"));
    bool parentMoved = false;
    if (carries(L"pkid") || carries(L"pksq"))
        parentMoved = prmKanban.SetParentP(FindParent(prmKanban));
    if (parentMoved || changed)
    {
        const HCDateTimeEx now = ChangeStamp();
        prmKanban.SetLastUpdate(now);
        PDProductionCell* cellP = prmKanban.GetProductionCellP();
        StampPlace(cellP, now);
        // The boards of the place it left see it go too.
        if (!prmCreated && formerCellP != cellP)
            StampPlace(formerCellP, now);
    }
    databaseP->SortKanbansByBoardOrder(prmKanban);
}

PDProductionKanban* PDBOIProductionKanban::FindParent(const PDKanban& prmKanban)
{
    const uint32_t parentSeqNo = prmKanban.GetParentSeqNo();
    if (parentSeqNo == 0)
        return nullptr;
    const HCString& parentId = prmKanban.GetParentKanbanId();
    PDDatabase* databaseP = GetDatabaseP();
    PDKanban* parentP = databaseP->FindKanban(parentId, parentSeqNo);
    if (parentP == nullptr)
    {
        LoadKanbanTreeIntoMemory(parentId, static_cast<int32_t>(parentSeqNo));
        parentP = databaseP->FindKanban(parentId, parentSeqNo);
    }
    // Only a production kanban is a parent: a supplier kanban of the key gives none.
    auto* productionP = dynamic_cast<PDProductionKanban*>(parentP);
    if (productionP == nullptr)
        LogAssertion(L"parentP != NULL", L"BOIClasses/Src/PDBOIProductionKanban", __LINE__);
    return productionP;
}

void PDBOIProductionKanban::StampPlace(PDProductionCell* prmCellP, const HCDateTimeEx& prmNow) const
{
    if (prmCellP != nullptr)
        prmCellP->SetCellTimeStamp(prmNow);
    else
        GetDatabaseP()->SetProductionKanbansTimeStamp(prmNow);
}
