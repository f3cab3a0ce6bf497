/*
 * Keeps a schedule's place on its cell and on its kanban consistent as it moves between days and
 * line balances. Every move ends in MoveTo, which re-sorts both lists through ChangeDate, takes
 * the schedule off its flow line and recomputes the duration at the new line balance. MoveOnCell
 * also lets an empty kanban follow the new day. CopyValues keeps the state before a planner's
 * move, including the schedule that followed it on its cell, and CopyOldValues puts that state
 * back when the move is given up.
 */
#include "model/PDSchedule.h"

#include "model/PDCellAssignments.h"
#include "model/PDDumpLine.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDScheduleLess.h"

#include <algorithm>
#include <iterator>

#define PD_SOURCE L"Src/PDSchedule"

void PDSchedule::Unlink()
{
    // Stamped before the cell link is cleared, because TouchCellDay returns early once
    // productionCellP_ is null.
    TouchCellDay();
    // The kanban's row on the status board shows the day of its open schedule.
    if (productionKanbanP_ != nullptr)
        productionKanbanP_->Touch();
    // Each setter given nullptr takes the schedule out of its partner's list, but only when that
    // partner is still active.
    SetProductionCellP(nullptr);
    SetProductionKanbanP(nullptr);
    // The line balance keeps no list, so only the pointer is dropped.
    lineBalanceInfoP_ = nullptr;
}

HCDouble PDSchedule::ComputeDurationInMinutes(const HCDouble& quantity, PDItem* prmItemP,
                                              PDProductionCell* prmCellP, const HCDateEx& date,
                                              PDLineBalanceInfo* lineBalance)
{
    const bool hasCell = PD_ASSERT(prmCellP != NULL);
    const bool hasItem = PD_ASSERT(prmItemP != NULL);
    if (!hasCell || !hasItem)
        return 0.0;
    // A caller that passes no line balance gets the cell's one in force on the date for the item;
    // when there is none the answer is 0, not the extra time alone.
    if (lineBalance == nullptr)
        lineBalance = prmCellP->GetEffectiveLineBalanceInfo(date, prmItemP);
    if (lineBalance == nullptr)
        return 0.0;
    const PDCellAssignments* assignmentP = prmCellP->GetCellAssignments(date, prmItemP);
    const HCDouble extra = assignmentP != nullptr ? assignmentP->GetExtraTimeMin() : HCDouble();
    // For example, run minutes of 26 and an assignment extra time of 5 answer 31.
    return lineBalance->GetRunMinutes(quantity) + extra;
}

HCDouble PDSchedule::GetDuration() const
{
    HCDouble minutes;
    // duration_ is held in timeUnit_; ConvertToMinutes writes its minutes into the out parameter.
    ConvertToMinutes(minutes, duration_, timeUnit_);
    return minutes;
}

HCDouble PDSchedule::GetRemainingQty() const
{
    return productionKanbanP_ != nullptr ? productionKanbanP_->GetRemainingQty() : HCDouble();
}

bool PDSchedule::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetSchedulePV,
                           &PDProductionCell::RemoveSchedule);
}

bool PDSchedule::SetProductionKanbanP(PDProductionKanban* prmKanbanP)
{
    return PDRelation::Set(this, productionKanbanP_, prmKanbanP, &PDProductionKanban::GetSchedulePV,
                           &PDProductionKanban::RemoveSchedule);
}

bool PDSchedule::ChangeLineBalanceInfo(PDLineBalanceInfo* prmLineBalanceInfoP)
{
    PD_ASSERT(prmLineBalanceInfoP != 0);
    // What is completed was made at the line balance it had.
    if (!IsOpen())
        return false;
    // The answer only tells whether the pointer changed; the duration below is recomputed even
    // when it did not.
    const bool changed = Assign(lineBalanceInfoP_, prmLineBalanceInfoP);
    // Without a kanban there is no item to compute with, so duration_ keeps its value.
    if (lineBalanceInfoP_ == nullptr || productionKanbanP_ == nullptr)
        return changed;
    // A takt time of 0 leaves cycle and extra time only.
    PD_ASSERT(lineBalanceInfoP_->GetTaktTimeMin() > 0);
    // GetDurationAt divides the minutes by the unit's minutes, so duration_ stays in timeUnit_;
    // with a 60-minute unit, 90 minutes are stored as 1.5.
    duration_ = GetDurationAt(lineBalanceInfoP_);
    return changed;
}

HCDouble PDSchedule::GetDurationAt(PDLineBalanceInfo* prmLineBalanceInfoP) const
{
    if (productionKanbanP_ == nullptr)
        return HCDouble();
    // Uses the schedule's own quantity, cell and date with the kanban's item; a null cell or item
    // gives 0.
    return ComputeDurationInMinutes(scheduledQty_, productionKanbanP_->GetItemP(), productionCellP_, date_,
                                    prmLineBalanceInfoP) /
           HCDouble(MinutesPerUnit(timeUnit_));
}

void PDSchedule::CopyValues()
{
    PD_ASSERT(lineBalanceInfoP_ != NULL);
    OldValues& old = KeptOld();
    old.date = date_;
    old.duration = duration_;
    old.lineBalanceInfoP = lineBalanceInfoP_;
    old.flowLine = flowLine_;
    old.productionOrderNumber = productionOrderNumber_;
    // Reset first, so a schedule that is last on its cell carries no follower from an earlier
    // move.
    old.nextOnCellP = nullptr;
    if (productionCellP_ != nullptr)
    {
        const HCPointerVector<PDSchedule>& onCell = productionCellP_->GetSchedulePV();
        const auto at = std::find(onCell.begin(), onCell.end(), this);
        // The follower is the next entry in the cell's date-sorted list; there is none when the
        // schedule is last or not listed.
        if (at != onCell.end() && std::next(at) != onCell.end())
            old.nextOnCellP = *std::next(at);
    }
    // CopyOldValues restores nothing unless this flag is set.
    oldValuesKept_ = true;
}

// All-default values that Old answers before any move has made its own.
const PDSchedule::OldValues PDSchedule::noOldValues_;

PDSchedule::OldValues& PDSchedule::KeptOld()
{
    // Made on first need, so a schedule that never moves carries only a null pointer.
    if (!oldP_)
        oldP_ = std::make_unique<OldValues>();
    return *oldP_;
}

void PDSchedule::CopyOldValues()
{
    if (PD_ASSERT(productionKanbanP_ != 0))
        PD_ASSERT(productionKanbanP_->IsBeingScheduled());
    // Values not kept for the move being given up would be another move's, or none at all.
    if (!PD_ASSERT(oldValuesKept_))
        return;
    const OldValues old = Old();
    // A minimum date or a null line balance shows that nothing real was kept; this is logged and
    // the restore goes on.
    if (old.date == HCDateEx::minimum)
        LogAssertion(L"oldDate_ != PDDate::minimum", PD_SOURCE, __LINE__);
    if (old.lineBalanceInfoP == nullptr)
        LogAssertion(L"oldLineBalanceInfoP_ != NULL", PD_SOURCE, __LINE__);
    // ChangeDate re-sorts by date first. PutBefore then puts the schedule ahead of its old
    // follower only when the cell list stays sorted, which restores its place among schedules with
    // equal keys.
    ChangeDate(old.date);
    if (productionCellP_ != nullptr)
        PDRelation::PutBefore(productionCellP_->GetSchedulePV(), this, old.nextOnCellP, PDScheduleLess());
    // On a schedule with something completed this changes nothing; otherwise its recomputed
    // duration is overwritten just below.
    ChangeLineBalanceInfo(old.lineBalanceInfoP);
    // The duration it had, not one computed again: the figure the back end holds may be rounded,
    // and a move looked at and given up must leave the schedule exactly as its back end has it.
    duration_ = old.duration;
    // A move given up leaves the schedule in its place on its flow line.
    flowLine_ = old.flowLine;
    productionOrderNumber_ = old.productionOrderNumber;
    // Unlike a move, a move given up always lets an empty kanban's due date follow, whatever the
    // cell allows.
    FollowWithEmptyKanban(true);
    oldValuesKept_ = false;
}

bool PDSchedule::SetDateMixed(const HCDateEx& prmDate)
{
    return MoveOnCell(PD_MIXED_MODEL_CELL, prmDate, nullptr);
}

bool PDSchedule::SetDateMulti(const HCDateEx& prmDate, PDItem* prmItemP)
{
    return MoveOnCell(PD_MULTI_MODEL_CELL, prmDate, prmItemP);
}

bool PDSchedule::MoveOnCell(int32_t prmCellType, const HCDateEx& prmDate, PDItem* prmItemP)
{
    // A schedule without a cell has no line balance to move with.
    if (!PD_ASSERT(productionCellP_ != 0))
        return false;
    const bool multi = prmCellType == PD_MULTI_MODEL_CELL;
    // On a cell of the other kind, two assertions are logged and the schedule is left unchanged.
    if (productionCellP_->GetProductionCellType() != prmCellType)
    {
        LogAssertion(multi ? L"productionCellP_->GetProductionCellType() == PD_MULTI_MODEL_CELL"
                           : L"productionCellP_->GetProductionCellType() == PD_MIXED_MODEL_CELL",
                     PD_SOURCE, __LINE__);
        LogAssertion(multi ? L"multiModelCellP != 0" : L"mixedModelCellP != 0", PD_SOURCE, __LINE__);
        return false;
    }
    // A multi-model cell looks up its line balance per item; a mixed-model move passes no item.
    if (multi && !PD_ASSERT(prmItemP != 0))
        return false;
    PDLineBalanceInfo* lineBalanceP = productionCellP_->GetEffectiveLineBalanceInfo(prmDate, prmItemP);
    if (lineBalanceP == nullptr)
        return false;
    MoveTo(prmDate, lineBalanceP);
    // The empty kanban's due date follows only when the cell allows due-date changes.
    FollowWithEmptyKanban(productionCellP_->GetAllowDueDateChange());
    return true;
}

bool PDSchedule::SetScheduledDate(const HCDateTimeEx& prmDateTime)
{
    if (!PD_ASSERT(productionCellP_ != 0))
        return false;
    // Only the day counts; the time of day is dropped.
    const HCDateEx day = prmDateTime.GetDate();
    PDItem* itemP = nullptr;
    if (productionCellP_->GetProductionCellType() == PD_MULTI_MODEL_CELL)
    {
        // The item comes from the kanban, so a multi-model schedule without a kanban or an item
        // fails unchanged.
        itemP = productionKanbanP_ != nullptr ? productionKanbanP_->GetItemP() : nullptr;
        if (!PD_ASSERT(itemP != NULL))
            return false;
    }
    PDLineBalanceInfo* lineBalanceP = productionCellP_->GetEffectiveLineBalanceInfo(day, itemP);
    if (lineBalanceP == nullptr)
        return false;
    // Unlike MoveOnCell, there is no FollowWithEmptyKanban, so the kanban's dates stay.
    MoveTo(day, lineBalanceP);
    return true;
}

void PDSchedule::TouchCellDay()
{
    if (productionCellP_ == nullptr || productionKanbanP_ == nullptr)
        return;
    HCDateEx day = Old().date;
    // During a move the day it comes from is the one the clients see change.
    if (!productionKanbanP_->IsBeingScheduled() || !oldValuesKept_)
    {
        HCDateEx today;
        GetCurrentDate(today);
        // Outside a pending move, a schedule dated before today stamps today instead of its own
        // day.
        day = std::max(date_, today);
    }
    productionCellP_->TouchDay(day);
}

void PDSchedule::MoveTo(const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceInfoP)
{
    // The date is set before ChangeLineBalanceInfo, because GetDurationAt looks up the cell
    // assignment on date_.
    ChangeDate(prmDate);
    flowLine_ = 0;
    productionOrderNumber_ = 0.0;
    ChangeLineBalanceInfo(prmLineBalanceInfoP);
}

void PDSchedule::ChangeDate(const HCDateEx& prmDate)
{
    // An unchanged date leaves both lists as they are.
    if (!Assign(date_, prmDate))
        return;
    // The cell's and the kanban's lists stay in date order: the effective schedule and the day's
    // capacity are read from that order.
    if (productionCellP_ != nullptr)
        PDRelation::Reposition(productionCellP_->GetSchedulePV(), this, PDScheduleLess());
    if (productionKanbanP_ != nullptr)
        PDRelation::Reposition(productionKanbanP_->GetSchedulePV(), this, PDScheduleLess());
}

void PDSchedule::FollowWithEmptyKanban(bool prmDueDate)
{
    // Only a kanban still in the empty status follows; one under way keeps its dates.
    if (productionKanbanP_ == nullptr || productionKanbanP_->GetStatus() != PD_KANBAN_EMPTY)
        return;
    productionKanbanP_->SetStartDate(date_);
    if (prmDueDate)
        productionKanbanP_->ComputeDueDate();
}

void PDSchedule::WriteDumpLine(std::wostream& prmStream) const
{
    // A missing kanban, cell or line balance writes an empty id, and 0 for the kanban's sequence
    // number, instead of dereferencing null.
    const bool hasKanban = PD_ASSERT(productionKanbanP_ != NULL);
    PDDumpLine(prmStream)
        .Quoted(PD_ASSERT(productionCellP_ != NULL) ? productionCellP_->GetCellId() : HCString())
        .Real(productionOrderNumber_)
        .Date(date_)
        .Bare(hasKanban ? productionKanbanP_->GetKanbanId() : HCString())
        .Whole(hasKanban ? productionKanbanP_->GetSeqNo() : 0)
        .Real(duration_)
        .Whole(timeUnit_)
        .Whole(flowLine_)
        .Quoted(PD_ASSERT(lineBalanceInfoP_ != NULL) ? lineBalanceInfoP_->GetLineBalanceId() : HCString())
        .Real(scheduledQty_)
        .Real(completedQty_)
        .Whole(seqNo_);
}
