/*
 * Loads one schedule per row and hands it to the base with its cell and kanban as links. LoadRow
 * resolves the row's cell, then its production kanban by id and sequence, then the line balance
 * the cell holds under the row's id for that kanban. It fills the schedule from the row's columns.
 * LinkRowObject later sets the cell and kanban on the schedule and adds its completed quantity to
 * the kanban's.
 */
#include "oledb/PDCOLESchedule.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <string>

// The source name goes with FindScheduleLineBalance's check text, so a logged failure there names
// this loader.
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
    // The cell comes first: its code names the row in the date's failure message, and the cell is
    // where the line balance is looked up.
    const HCString cellCode = ReadText(L"cell");
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    scheduleP->SetDate(
        ReadRequiredDate(L"sdat", PD_COLE_NULL_REFUSED, L"Unable to convert Date:", cellCode, true));
    const HCString kanbanId = ReadText(L"kbid");
    const uint32_t kanbanSeqNo = static_cast<uint32_t>(ReadInteger(L"kbsq"));
    // FindKanban may find any kind of kanban; the cast turns every kind but a production kanban
    // into null, which Require is given together with the id.
    auto* kanbanP =
        Require(dynamic_cast<PDProductionKanban*>(FindKanban(kanbanId, kanbanSeqNo)), L"Kanban", kanbanId);
    const HCString lineBalanceId = ReadText(L"lbid");
    PDLineBalanceInfo* lineBalanceP = cellP->FindScheduleLineBalance(
        lineBalanceId, *kanbanP,
        L"newObjP->GetProductionKanbanP() != NULL && newObjP->GetProductionKanbanP()->GetItemP() != NULL",
        PD_SOURCE, __LINE__);
    // A missing line balance ends the row; the sequence number is appended after the formatted
    // text, giving for example "KanbanSeqNo: 3".
    if (lineBalanceP == nullptr)
        throw PDException(PD_E_LINE_BALANCE_NOT_FOUND,
                          HCString::Formatted(L"CellId: %s, LineBalanceId: %s, KanbanId: %s, KanbanSeqNo: ",
                                              cellP->GetCellId().c_str(), lineBalanceId.c_str(),
                                              kanbanP->GetKanbanId().c_str()) +
                              HCString(std::to_wstring(kanbanP->GetSeqNo())));
    scheduleP->SetDuration(ReadReal(L"dutn"));
    scheduleP->SetTimeUnit(ReadInteger(L"tunt"));
    scheduleP->SetFlowline(ReadInteger(L"flln"));
    // The order number and the completed quantity are read as integers but stored as reals.
    scheduleP->SetProductionOrderNumber(ReadIntegerAsReal(L"pono"));
    scheduleP->SetScheduledQty(ReadReal(L"squa"));
    scheduleP->SetCompletedQty(ReadIntegerAsReal(L"cqua"));
    scheduleP->SetSeqNo(ReadShortInteger(L"sseq"));
    scheduleP->SetLineBalanceInfoP(lineBalanceP);
    // The links go in as first the cell, then the kanban, the order LinkRowObject casts them back
    // in.
    AddRowObject(std::move(scheduleP), {cellP, kanbanP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLESchedule::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    auto& schedule = static_cast<PDSchedule&>(prmObj);
    auto* kanbanP = static_cast<PDProductionKanban*>(prmLinks.secondP);
    schedule.SetProductionCellP(static_cast<PDProductionCell*>(prmLinks.firstP));
    schedule.SetProductionKanbanP(kanbanP);
    // A kanban's completed quantity is the sum over its schedules.
    kanbanP->SetCompletedQuantity(kanbanP->GetCompletedQuantity() + schedule.GetCompletedQty());
}
