#include "model/PDProductionKanban.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDDatabase.h"
#include "model/PDDumpLine.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDScheduleLess.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDProductionKanban"

namespace
{
const HCString noText;

bool IsOpenSchedule(const PDSchedule* prmScheduleP)
{
    return prmScheduleP->IsOpen();
}
bool AnySchedule(const PDSchedule*)
{
    return true;
}
bool IsBelowPrecision(const HCDouble& prmValue)
{
    return prmValue.Value() < HCDouble::thePrecision;
}
// Which of two open schedules of a kanban is in force: the earlier day's; on one day the lower
// number, or the higher once something of the kanban is made.
bool ShowsBefore(const PDSchedule& prmSchedule, const PDSchedule& prmOther, bool prmMadeSome)
{
    if (prmSchedule.GetDate() != prmOther.GetDate())
        return prmSchedule.GetDate() < prmOther.GetDate();
    return prmMadeSome ? prmSchedule.GetSeqNo() > prmOther.GetSeqNo()
                       : prmSchedule.GetSeqNo() < prmOther.GetSeqNo();
}
} // namespace

void PDProductionKanban::Resolve()
{
    std::stable_sort(schedulePV_.begin(), schedulePV_.end(), PDScheduleLess());
}

void PDProductionKanban::Unlink()
{
    // The schedules first: they stamp their day on the cell as they go.
    RemoveSchedule(nullptr, true);
    SetProductionCellP(nullptr);
    SetSalesOrderP(nullptr);
    PDKanban::Unlink();
}

const HCString& PDProductionKanban::GetPointOfOriginCode() const
{
    if (productionCellP_ != nullptr)
        return productionCellP_->GetCellId();
    PD_ASSERT(GetCategory() == PD_CAT_NO_FILL);
    return noText;
}

const HCString& PDProductionKanban::GetPointOfOriginName() const
{
    return noText;
}

HCDateTimeEx PDProductionKanban::GetReceiptDate() const
{
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    return epoch;
}

int32_t PDProductionKanban::GetKanbanType() const
{
    return GetIsOneTime() ? PD_PRODUCTION_ONE_TIME_KANBAN : PD_PRODUCTION_REPLENISHMENT_KANBAN;
}

HCString PDProductionKanban::GetXML() const
{
    return FormatXML(
        {{{L"CompletedQuantity", completedQuantity_}}, GetRemainingQty(), salesOrderP_, HCString(), 0});
}

bool PDProductionKanban::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetProductionKanbanPV,
                           &PDProductionCell::RemoveProductionKanban);
}

bool PDProductionKanban::SetSalesOrderP(PDSalesOrder* prmSalesOrderP)
{
    return PDRelation::Set(this, salesOrderP_, prmSalesOrderP, &PDSalesOrder::GetProductionKanbanPV,
                           &PDSalesOrder::RemoveProductionKanban);
}

bool PDProductionKanban::RemoveSchedule(PDSchedule* prmScheduleP, const bool& all)
{
    if (!all && !PD_ASSERT(prmScheduleP != NULL))
        return false;
    return PDRelation::Remove(this, schedulePV_, prmScheduleP, all);
}

PDSchedule* PDProductionKanban::GetEffectivePDSchedule(const bool& prmThrow) const
{
    // Chosen by the schedules' own values, never by their place in the list: the running model
    // keeps a booking's rest where its schedule stood, a load sorts, and both must show one day the
    // same schedule. Of two open schedules on one day the first, until something of the kanban is
    // made: then the last one numbered, which is the rest the latest booking split off the
    // schedule that was shown and booked.
    const bool madeSome = !IsBelowPrecision(completedQuantity_);
    PDSchedule* openP = nullptr;
    PDRelation::ForEachActive(schedulePV_,
                              [&](PDSchedule* prmScheduleP)
                              {
                                  if (prmScheduleP->IsOpen() &&
                                      (openP == nullptr || ShowsBefore(*prmScheduleP, *openP, madeSome)))
                                      openP = prmScheduleP;
                              });
    if (openP == nullptr && !onHold_ && HasQuantityLeft() &&
        PDRelation::FindActive(schedulePV_, AnySchedule) == nullptr)
    {
        if (prmThrow)
            throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, GetKeyText());
        // Boards ask every kanban: the line is only made when it will be written.
        if (GetStatus() != PD_KANBAN_COMPLETED && PDGetLogLevel() >= 2)
            LogMessage(
                HCString::Formatted(L"Production Kanban with No Schedule In PD: %s", GetKeyText().c_str()),
                2);
    }
    return openP;
}

bool PDProductionKanban::HasQuantityLeft() const
{
    return !IsBelowPrecision(GetRemainingQty());
}

void PDProductionKanban::CheckCanBook(double prmQuantity, const PDSchedule& prmSchedule) const
{
    // The kanban's completed quantity grows by the booking, and the booked part of the schedule
    // takes its share of the schedule's duration.
    CheckCanAddCompleted(prmQuantity);
    const double scheduled = prmSchedule.GetScheduledQty().Value();
    const double duration = prmSchedule.GetDurationInUnit().Value();
    RequireWritablePlantReal(L"The duration of the completed part of " + GetKeyText(),
                             scheduled > 0 ? duration * prmQuantity / scheduled : duration);
}

void PDProductionKanban::CheckCanAddCompleted(double prmQuantity) const
{
    RequireWritablePlantReal(L"The completed quantity of " + GetKeyText(),
                             completedQuantity_.Value() + prmQuantity);
}

bool PDProductionKanban::IsSchedulable(const PDSchedule* prmScheduleP) const
{
    if (!PD_ASSERT(prmScheduleP != NULL))
        return false;
    const PDSchedule* effectiveP = GetEffectivePDSchedule(true);
    if (effectiveP == nullptr || GetStatus() == PD_KANBAN_EMPTY)
        return false;
    // Something completed off any flow line stays where it was reported.
    if (!prmScheduleP->IsOpen() && prmScheduleP->GetFlowline() == 0)
        return false;
    if (GetIsReplenishment())
        return prmScheduleP == effectiveP || prmScheduleP->GetFlowline() != 0;
    PD_ASSERT(GetIsOneTime());
    return true;
}

bool PDProductionKanban::RemoveOpenSchedule()
{
    PD_ASSERT(!(schedulePV_.size() == 0 && !IsOnHold()));
    PDSchedule* openP = PDRelation::FindActive(schedulePV_, IsOpenSchedule);
    if (openP == nullptr)
        return false;
    PDDatabase* databaseP = GetDatabaseP();
    if (databaseP == nullptr)
        return false;
    databaseP->RemoveObject(openP);
    return true;
}

HCDouble PDProductionKanban::GetDurationInMinutes(const HCDateEx& prmDate) const
{
    PD_ASSERT(productionCellP_);
    if (GetEffectivePDSchedule(true) == nullptr)
        LogAssertion(L"GetEffectivePDSchedule() != NULL", PD_SOURCE, __LINE__);
    if (productionCellP_ == nullptr)
        return 0.0;
    const PDCellAssignments* assignmentP = productionCellP_->GetCellAssignments(prmDate, GetItemP());
    const PDLineBalanceInfo* lineBalanceP =
        productionCellP_->GetEffectiveLineBalanceInfo(prmDate, GetItemP());
    if (assignmentP == nullptr || lineBalanceP == nullptr)
        return 0.0;
    return lineBalanceP->GetRunMinutes(GetQuantity()) + productionCellP_->GetExtraTime() +
           assignmentP->GetExtraTimeMin();
}

HCDouble PDProductionKanban::GetRemainingDuration(const HCDateEx& prmDate) const
{
    const bool hasCell = PD_ASSERT(GetProductionCellP() != NULL);
    const bool hasItem = PD_ASSERT(GetItemP() != NULL);
    if (!hasCell || !hasItem)
        return 0.0;
    PDLineBalanceInfo* lineBalanceP = nullptr;
    for (auto pos = schedulePV_.rbegin(); pos != schedulePV_.rend(); ++pos)
    {
        if (!(*pos)->IsRemoved() && (*pos)->IsOpen())
        {
            lineBalanceP = (*pos)->GetLineBalanceInfoP();
            break;
        }
    }
    return PDSchedule::ComputeDurationInMinutes(GetRemainingQty(), GetItemP(), productionCellP_, prmDate,
                                                lineBalanceP);
}

void PDProductionKanban::ComputeDueDate()
{
    // The duration first: a failure to compute it leaves the due date as it was.
    HCDouble remaining = productionCellP_ != nullptr ? GetDurationInMinutes(GetStartDate()) : HCDouble();
    SetDueDate(HCDateEx::maximum);
    if (!PD_ASSERT(productionCellP_))
        return;
    const PDCalendar* calendarP = productionCellP_->GetCalendarP();
    if (IsBelowPrecision(remaining))
    {
        // Nothing to work off: due on the first working day it may start, never on the open end.
        const PDCalendarLines* lineP =
            calendarP == nullptr
                ? nullptr
                : PDRelation::FindActive(
                      calendarP->GetCalendarLinePV(), [&](const PDCalendarLines* prmLineP)
                      { return prmLineP->GetDate() >= GetStartDate() && prmLineP->IsWorkingDay(); });
        SetDueDate(lineP != nullptr ? lineP->GetDate() : GetStartDate());
        return;
    }
    if (calendarP == nullptr)
        return;
    for (const PDCalendarLines* lineP : calendarP->GetCalendarLinePV())
    {
        if (IsBelowPrecision(remaining))
            break;
        if (lineP->IsRemoved() || lineP->GetDate() < GetStartDate())
            continue;
        remaining -= (lineP->GetWorkingHours() * HCDouble(60.0)).Value();
        SetDueDate(lineP->GetDate());
    }
}

HCDateEx PDProductionKanban::ComputeStartDate(const HCDateEx& prmDate) const
{
    HCDateEx today;
    GetCurrentDate(today);
    if (!PD_ASSERT(productionCellP_))
        return today;
    if (prmDate <= today)
        return prmDate;
    const PDCalendar* calendarP = productionCellP_->GetCalendarP();
    static const HCPointerVector<PDCalendarLines> noLines;
    const HCPointerVector<PDCalendarLines>& linePV =
        calendarP != nullptr ? calendarP->GetCalendarLinePV() : noLines;
    HCDateEx start = prmDate;
    for (;;)
    {
        HCDouble remaining = GetDurationInMinutes(start);
        // Lines before the start take nothing off: the walk begins at the start's line.
        auto pos = std::lower_bound(linePV.begin(), linePV.end(), start,
                                    [](const PDCalendarLines* prmLineP, const HCDateEx& prmDay)
                                    { return prmLineP->GetDate() < prmDay; });
        for (; pos != linePV.end() && (*pos)->GetDate() <= prmDate && !IsBelowPrecision(remaining); ++pos)
        {
            if (!(*pos)->IsRemoved())
                remaining -= ((*pos)->GetWorkingHours() * HCDouble(60.0)).Value();
        }
        if (IsBelowPrecision(remaining))
            break;
        start -= HCDurationEx(1);
        if (start <= today)
            break;
    }
    return start;
}

void PDProductionKanban::WriteDumpLine(std::wostream& prmStream) const
{
    // A no-fill card has no cell, and most kanbans serve no sales order line.
    const PDProductionCell* cellP = GetProductionCellP();
    const PDSalesOrder* orderP = GetSalesOrderP();
    PDDumpLine(prmStream)
        .Bare(GetKanbanId())
        .Whole(GetSeqNo())
        .Whole(GetStatus())
        .Quoted(PD_ASSERT(GetItemP() != NULL) ? GetItemP()->GetCode() : HCString())
        .Quoted(GetWarehouse())
        .Real(GetQuantity())
        .Real(completedQuantity_)
        .Date(GetStartDate())
        .Date(GetDueDate())
        .Quoted(cellP != nullptr ? cellP->GetCellId() : HCString())
        .Quoted(GetReasonCode())
        .Bare(GetParentKanbanId())
        .Whole(GetParentSeqNo())
        .Whole(GetPolicy())
        .YesNo(onHold_)
        .Quoted(orderP != nullptr ? orderP->GetOrderNumber() : HCString())
        .Whole(orderP != nullptr ? orderP->GetPositionNumber() : 0)
        .Whole(GetCategory());
}
