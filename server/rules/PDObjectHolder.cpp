// Builds the print texts of the rule types. Each specialization of PDPrintText writes a title and
// then one "label = value" line per field through Line, and ends with a newline. Reals print as
// truncated whole numbers and dates print in their string form. The base kanban text hands
// production kanbans to their fuller text. Status or item-type values without a word trip an
// assertion and print empty, and missing linked objects print a placeholder word.
#define PD_SOURCE L"Src/PDObjectHolder"
#include "rules/PDObjectHolder.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "rules/PDKanbanPV.h"

#include <cmath>

namespace
{
// A label on a line of its own.
void Line(HCString& prmText, const wchar_t* prmLabel, const HCString& prmValue)
{
    // The newline goes before the label, so the title stays alone on the first line and every
    // field starts a line of its own.
    prmText += L"\n";
    prmText += prmLabel;
    prmText += prmValue;
}

HCString Whole(double prmValue)
{
    // Truncates toward zero before the cast: 12.9 prints as 12 and -3.7 prints as -3.
    return HCString::Formatted(L"%lld", static_cast<long long>(std::trunc(prmValue)));
}

HCString Day(const HCDateEx& prmDate)
{
    return prmDate.AsString();
}

HCString StatusWord(int32_t prmStatus, bool prmProduction)
{
    switch (prmStatus)
    {
    case PD_KANBAN_EMPTY:
        return L"empty";
    case PD_KANBAN_RELEASED:
        return L"released";
    case PD_KANBAN_IN_PROCESS:
        return L"in-process";
    case PD_KANBAN_COMPLETED:
        // The same status reads "completed" for production kanbans and "shipped" for the others.
        return prmProduction ? L"completed" : L"shipped";
    case PD_KANBAN_AVAILABLE:
        // Available has a word only for non-production kanbans; for a production kanban it falls
        // through to the assertion.
        if (!prmProduction)
            return L"available";
        break;
    default:
        break;
    }
    // Reached for any status without a word, and the Status field then prints empty.
    PD_ASSERT_FAILED();
    return HCString();
}
} // namespace

template <> HCString PDPrintText<PDProductionKanban>(const PDProductionKanban* prmKanbanP)
{
    HCString text = L"PDProductionKanban";
    Line(text, L"KanbanID = ", prmKanbanP->GetKanbanId());
    Line(text, L"SeqNo = ", HCString::Formatted(L"%u", prmKanbanP->GetSeqNo()));
    Line(text, L"Quantity = ", Whole(prmKanbanP->GetQuantity().Value()));
    Line(text, L"QuantityCompleted = ", Whole(prmKanbanP->GetCompletedQuantity().Value()));
    PDProductionCell* cellP = prmKanbanP->GetProductionCellP();
    // A kanban without a cell prints an empty CellID.
    Line(text, L"CellID = ", cellP ? cellP->GetCellId() : HCString());
    Line(text, L"StartDate = ", Day(prmKanbanP->GetStartDate()));
    Line(text, L"DueDate = ", Day(prmKanbanP->GetDueDate()));
    // Without the throwing flag: a kanban that lacks its schedule prints as having none.
    PDSchedule* scheduleP = prmKanbanP->GetEffectivePDSchedule(false);
    Line(text, L"ScheduledDate = ", scheduleP ? Day(scheduleP->GetDate()) : HCString(L"no scheduled date"));
    Line(text, L"Status = ", StatusWord(prmKanbanP->GetStatus(), true));
    Line(text, L"On-Hold = ", prmKanbanP->IsOnHold() ? L"yes" : L"no");
    return text + L"\n";
}

template <> HCString PDPrintText<PDKanban>(const PDKanban* prmKanbanP)
{
    // A production kanban reached through the base pointer gets the production text, with its
    // cell, completed quantity, schedule and hold flag.
    if (const auto* productionP = dynamic_cast<const PDProductionKanban*>(prmKanbanP))
        return PDPrintText<PDProductionKanban>(productionP);
    HCString text = L"PDKanban";
    Line(text, L"KanbanID = ", prmKanbanP->GetKanbanId());
    Line(text, L"SeqNo = ", HCString::Formatted(L"%u", prmKanbanP->GetSeqNo()));
    Line(text, L"Quantity = ", Whole(prmKanbanP->GetQuantity().Value()));
    Line(text, L"StartDate = ", Day(prmKanbanP->GetStartDate()));
    Line(text, L"DueDate = ", Day(prmKanbanP->GetDueDate()));
    Line(text, L"Status = ", StatusWord(prmKanbanP->GetStatus(), false));
    return text + L"\n";
}

template <> HCString PDPrintText<PDKanbanPV>(const PDKanbanPV* prmVectorP)
{
    // An empty vector prints this bare text, with no title and no trailing newline, and a null
    // entry prints as "null".
    if (prmVectorP->empty())
        return L"no element";
    HCString text = L"PDKanban";
    for (const PDKanban* kanbanP : *prmVectorP)
        Line(text, L"KanbanID = ", kanbanP ? kanbanP->GetKanbanId() : HCString(L"null"));
    return text + L"\n";
}

template <> HCString PDPrintText<PDProductionCell>(const PDProductionCell* prmCellP)
{
    HCString text = L"PDProductionCellP";
    Line(text, L"CellId = ", prmCellP->GetCellId());
    const PDCalendar* calendarP = prmCellP->GetCalendarP();
    // front and back are read only when the calendar exists and has lines; otherwise both bounds
    // print "unknown". The bounds are the first and last line dates in the vector's own order.
    const bool hasLines = calendarP != nullptr && !calendarP->GetCalendarLinePV().empty();
    Line(text, L"start = ", hasLines ? Day(calendarP->GetCalendarLinePV().front()->GetDate()) : L"unknown");
    Line(text, L"end = ", hasLines ? Day(calendarP->GetCalendarLinePV().back()->GetDate()) : L"unknown");
    return text + L"\n";
}

template <> HCString PDPrintText<PDItem>(const PDItem* prmItemP)
{
    HCString text = L"PDItem";
    Line(text, L"ItemID = ", prmItemP->GetCode());
    HCString type;
    // Any item type other than these two asserts, and Type prints empty.
    if (prmItemP->GetItemType() == PD_MANUFACTURED)
        type = L"PD_MANUFACTURED";
    else if (prmItemP->GetItemType() == PD_PURCHASED)
        type = L"PD_PURCHASED";
    else
        PD_ASSERT_FAILED();
    Line(text, L"Type = ", type);
    return text + L"\n";
}

template <> HCString PDPrintText<PDSchedule>(const PDSchedule* prmScheduleP)
{
    const HCString undefined = L"undefined";
    HCString text = L"PDSchedule";
    Line(text, L"Date = ", Day(prmScheduleP->GetDate()));
    Line(text, L"Flowline = ", HCString::Formatted(L"%d", prmScheduleP->GetFlowline()));
    Line(text, L"ProductionSequence = ", Whole(prmScheduleP->GetProductionOrderNumber().Value()));
    Line(text, L"Duration = ", Whole(prmScheduleP->GetDurationInUnit().Value()));
    const PDLineBalanceInfo* lineBalanceP = prmScheduleP->GetLineBalanceInfoP();
    // Prints "id;item code", with "undefined" in place of a missing item or of the whole info when
    // it is absent.
    Line(text, L"LineBalanceInfo = ",
         lineBalanceP ? lineBalanceP->GetLineBalanceId() + L";" +
                            (lineBalanceP->GetItemP() ? lineBalanceP->GetItemP()->GetCode() : undefined)
                      : undefined);
    const PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    Line(text, L"ProductionCell = ", cellP ? cellP->GetCellId() : undefined);
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    // Printed as the kanban id followed by ";" and its sequence number.
    Line(text, L"ProductionKanban = ",
         kanbanP ? kanbanP->GetKanbanId() + HCString::Formatted(L";%u", kanbanP->GetSeqNo()) : undefined);
    return text + L"\n";
}

template <> HCString PDPrintText<PDCalendar>(const PDCalendar* prmCalendarP)
{
    HCString text = L"PDCalendar";
    // One Date line per calendar line, in vector order; an empty calendar prints only its title.
    for (const PDCalendarLines* lineP : prmCalendarP->GetCalendarLinePV())
        Line(text, L"Date = ", Day(lineP->GetDate()));
    return text + L"\n";
}
