/*
 * Loads the schedule rows, keyed by kanban id, kanban sequence and schedule sequence, into
 * PDSchedule objects. LoadRow reads one row and looks up the production cell and production kanban
 * it names. It picks the cell's line balance and passes the schedule to AddRowObject with the cell
 * and kanban as links. LinkRowObject then attaches both to the schedule and adds the schedule's
 * completed quantity to the kanban's.
 */
#include "PDCOLESchedule.h"

#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDLineBalanceInfo.h"
#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"
#include "PDSchedule.h"

#include <string>

// This names the file in the assertions that ChooseLineBalance logs.
#define PD_SOURCE L"OLEDBClasses/Src/PDCOLESchedule"

PDCOLESchedule::PDCOLESchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"Schedule", L"TODO")
{
    SetKeyColumns({L"kbid", L"kbsq", L"sseq"});
    SetMessagePrefix(L"Error loading Schedule Info, ");
}

PDObj* PDCOLESchedule::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSchedule>(prmReuse);
}

PDCOLEClass::RowResult PDCOLESchedule::LoadRow()
{
    std::unique_ptr<PDSchedule> scheduleP = NewRowObject<PDSchedule>();
    const HCString cellCode = ReadText(L"cell");
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    scheduleP->SetDate(ReadRequiredDate(L"sdat", false, L"Unable to convert Date:", cellCode, true));
    const HCString kanbanId = ReadText(L"kbid");
    const uint32_t kanbanSeqNo = static_cast<uint32_t>(ReadInteger(L"kbsq"));
    // A kanban that exists but is not a production kanban gives null from the cast, the same as
    // one not found.
    auto* kanbanP =
        Require(dynamic_cast<PDProductionKanban*>(FindKanban(kanbanId, kanbanSeqNo)), L"Kanban", kanbanId);
    // The line balance is chosen before the remaining columns are read, so a missing match throws
    // before they are read.
    PDLineBalanceInfo* lineBalanceP = ChooseLineBalance(cellP, ReadText(L"lbid"), kanbanP);
    scheduleP->SetDuration(ReadReal(L"dutn"));
    scheduleP->SetTimeUnit(ReadInteger(L"tunt"));
    scheduleP->SetFlowline(ReadInteger(L"flln"));
    scheduleP->SetProductionOrderNumber(ReadIntegerAsReal(L"pono"));
    scheduleP->SetScheduledQty(ReadReal(L"squa"));
    scheduleP->SetCompletedQty(ReadIntegerAsReal(L"cqua"));
    scheduleP->SetSeqNo(ReadShortInteger(L"sseq"));
    scheduleP->SetLineBalanceInfoP(lineBalanceP);
    // The order matters: LinkRowObject reads firstP as the cell and secondP as the kanban.
    AddRowObject(std::move(scheduleP), {cellP, kanbanP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLESchedule::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    auto& schedule = static_cast<PDSchedule&>(prmObj);
    // These static casts hold only because LoadRow passed exactly this cell and this production
    // kanban.
    auto* kanbanP = static_cast<PDProductionKanban*>(prmLinks.secondP);
    schedule.SetProductionCellP(static_cast<PDProductionCell*>(prmLinks.firstP));
    schedule.SetProductionKanbanP(kanbanP);
    // A kanban's completed quantity is the sum over its schedules.
    kanbanP->SetCompletedQuantity(kanbanP->GetCompletedQuantity() + schedule.GetCompletedQty());
}

PDLineBalanceInfo* PDCOLESchedule::ChooseLineBalance(PDProductionCell* prmCellP,
                                                     const HCString& prmLineBalanceId,
                                                     const PDProductionKanban* prmKanbanP) const
{
    const int32_t cellType = prmCellP->GetProductionCellType();
    const PDItem* itemP = nullptr;
    bool canMatch = true;
    // Mixed-model cells match a line balance by id alone; any other cell type also needs the
    // kanban's item.
    if (cellType != PD_MIXED_MODEL_CELL)
    {
        // Any type but the two is taken for a multi-model cell.
        if (cellType != PD_MULTI_MODEL_CELL)
            LogAssertion(L"productionCellP->GetProductionCellType() == PD_MULTI_MODEL_CELL", PD_SOURCE,
                         __LINE__);
        itemP = prmKanbanP->GetItemP();
        if (itemP == nullptr)
        {
            LogAssertion(L"newObjP->GetProductionKanbanP() != NULL && "
                         L"newObjP->GetProductionKanbanP()->GetItemP() != NULL",
                         PD_SOURCE, __LINE__);
            // With no item nothing can match, so the loop only logs null entries and the exception
            // follows.
            canMatch = false;
        }
    }
    for (PDLineBalanceInfo* lineBalanceP : prmCellP->GetLineBalancePV())
    {
        if (lineBalanceP == nullptr)
        {
            LogAssertion(L"*iterLineBalance != 0", PD_SOURCE, __LINE__);
            // Null entries are logged and skipped, not treated as a failed match.
            continue;
        }
        if (canMatch && lineBalanceP->GetLineBalanceId() == prmLineBalanceId &&
            (cellType == PD_MIXED_MODEL_CELL || lineBalanceP->GetItemP() == itemP))
            return lineBalanceP;
    }
    // E.g. cell C1, line balance LB2, kanban K9, sequence 3 gives "CellId: C1, LineBalanceId: LB2,
    // KanbanId: K9, KanbanSeqNo: 3".
    throw PDException(PD_E_LINE_BALANCE_NOT_FOUND,
                      HCString::Formatted(L"CellId: %s, LineBalanceId: %s, KanbanId: %s, KanbanSeqNo: ",
                                          prmCellP->GetCellId().c_str(), prmLineBalanceId.c_str(),
                                          prmKanbanP->GetKanbanId().c_str()) +
                          HCString(std::to_wstring(prmKanbanP->GetSeqNo())));
}
