#pragma once
// A schedule places a quantity of one production kanban on one production cell on one day, with
// the line balance that sets its speed. While a planner's move is pending it keeps the date,
// duration and line balance it had before, to put them back when the move is given up.
#include "model/PDFunctions.h"
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HMClassPool.h"

#include <cstdint>
#include <memory>

class PDItem;
class PDLineBalanceInfo;
class PDProductionCell;
class PDProductionKanban;

class PDSchedule : public PDObj
{
public:
    PDSchedule() = default;
    // Plants hold hundreds of thousands of them.
    HM_POOLED_CLASS(PDSchedule)

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Stamps its day on the cell, then leaves its cell's and its kanban's lists.
    void Unlink() override;

    // The minutes a quantity of an item takes on a cell on a date: (quantity - 1, at least 0) times
    // the takt time, plus the cycle time, plus the extra time of the item's cell assignment in
    // force. Without a line balance, the cell's line balance in force for the item; 0 when there is
    // none, and without cell or item.
    static HCDouble ComputeDurationInMinutes(const HCDouble& quantity, PDItem* prmItemP,
                                             PDProductionCell* prmCellP, const HCDateEx& date,
                                             PDLineBalanceInfo* lineBalance);

    const HCDateEx& GetDate() const { return date_; }
    // The loaders' setter; a move goes through SetDateMixed, SetDateMulti or SetScheduledDate.
    bool SetDate(const HCDateEx& prmDate) { return Assign(date_, prmDate); }
    int16_t GetSeqNo() const { return seqNo_; }
    bool SetSeqNo(int16_t prmSeqNo) { return Assign(seqNo_, prmSeqNo); }
    // The schedule's place on its flow line.
    const HCDouble& GetProductionOrderNumber() const { return productionOrderNumber_; }
    bool SetProductionOrderNumber(const HCDouble& prmNumber)
    {
        return Assign(productionOrderNumber_, prmNumber);
    }
    // Used only while a flow line is renumbered.
    const HCDouble& GetPendingProductionOrderNumber() const { return pendingProductionOrderNumber_; }
    bool SetPendingProductionOrderNumber(const HCDouble& prmNumber)
    {
        return Assign(pendingProductionOrderNumber_, prmNumber);
    }
    // 0 when the schedule is on no flow line.
    int32_t GetFlowline() const { return flowLine_; }
    bool SetFlowline(int32_t prmFlowLine) { return Assign(flowLine_, prmFlowLine); }
    // The duration in minutes.
    HCDouble GetDuration() const;
    // The duration in the schedule's own time unit.
    const HCDouble& GetDurationInUnit() const { return duration_; }
    bool SetDuration(const HCDouble& prmDuration) { return Assign(duration_, prmDuration); }
    int32_t GetTimeUnit() const { return timeUnit_; }
    bool SetTimeUnit(int32_t prmUnit) { return Assign(timeUnit_, prmUnit); }
    const HCDouble& GetScheduledQty() const { return scheduledQty_; }
    bool SetScheduledQty(const HCDouble& prmQuantity) { return Assign(scheduledQty_, prmQuantity); }
    const HCDouble& GetCompletedQty() const { return completedQty_; }
    bool SetCompletedQty(const HCDouble& prmQuantity) { return Assign(completedQty_, prmQuantity); }
    // Nothing of the schedule is completed yet.
    bool IsOpen() const { return completedQty_.Value() < HCDouble::thePrecision; }
    // The kanban's quantity less its completed quantity; 0 without a kanban.
    HCDouble GetRemainingQty() const;

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of schedules.
    bool SetProductionCellP(PDProductionCell* prmCellP);
    PDProductionKanban* GetProductionKanbanP() const { return productionKanbanP_; }
    // Relation setter over the kanban's list of schedules.
    bool SetProductionKanbanP(PDProductionKanban* prmKanbanP);
    PDLineBalanceInfo* GetLineBalanceInfoP() const { return lineBalanceInfoP_; }
    // Sets the link only; the line balance keeps no list.
    bool SetLineBalanceInfoP(PDLineBalanceInfo* prmLineBalanceInfoP)
    {
        return Assign(lineBalanceInfoP_, prmLineBalanceInfoP);
    }

    // A schedule with something completed keeps its line balance and answers false. Otherwise the
    // line balance is taken, the duration recomputed with it in the schedule's own unit, and the
    // answer is whether the line balance changed.
    bool ChangeLineBalanceInfo(PDLineBalanceInfo* prmLineBalanceInfoP);
    // The duration the schedule would have at a line balance, in its own unit; 0 without kanban.
    HCDouble GetDurationAt(PDLineBalanceInfo* prmLineBalanceInfoP) const;

    // Keeps date, duration, line balance, flow line and production order number for the move that is
    // starting (a move to another day takes the schedule off its flow line).
    void CopyValues();
    // Gives a move up: puts back the values CopyValues kept for it (and the kanban's dates when it
    // is empty). Without kept values it changes nothing.
    void CopyOldValues();
    // The move ended (updated or released): the kept values no longer belong to a pending move.
    void ClearOldValues() { oldValuesKept_ = false; }
    bool HasOldValues() const { return oldValuesKept_; }
    const HCDateEx& GetOldDate() const { return Old().date; }
    const HCDouble& GetOldDuration() const { return Old().duration; }
    PDLineBalanceInfo* GetOldLineBalanceInfoP() const { return Old().lineBalanceInfoP; }
    int32_t GetOldFlowline() const { return Old().flowLine; }
    // A re-check against the ERP brings the kept values of a pending move to the ERP's.
    bool SetOldDate(const HCDateEx& prmDate) { return Assign(KeptOld().date, prmDate); }
    bool SetOldDuration(const HCDouble& prmDuration) { return Assign(KeptOld().duration, prmDuration); }
    bool SetOldFlowline(int32_t prmFlowLine) { return Assign(KeptOld().flowLine, prmFlowLine); }
    bool SetOldLineBalanceInfoP(PDLineBalanceInfo* prmLineBalanceInfoP)
    {
        return Assign(KeptOld().lineBalanceInfoP, prmLineBalanceInfoP);
    }

    // Moves the schedule to a day with the line balance in force there, off its flow line; an
    // empty kanban starts on that day. False, nothing changed, without a cell of the right kind or
    // without a line balance in force.
    bool SetDateMixed(const HCDateEx& prmDate);
    bool SetDateMulti(const HCDateEx& prmDate, PDItem* prmItemP);
    // The same on either kind of cell, on the day of the date-time; the kanban's dates stay.
    bool SetScheduledDate(const HCDateTimeEx& prmDateTime);

    // Stamps the schedule's day on its cell with the current time.
    void TouchCellDay();
    // A date change that keeps the schedule in its place in both sorted lists (its cell's and its
    // kanban's); nothing else of the schedule moves with it.
    void ChangeDate(const HCDateEx& prmDate);

private:
    // SetDateMixed and SetDateMulti: a move on a cell of the given kind, the kanban's dates following.
    bool MoveOnCell(int32_t prmCellType, const HCDateEx& prmDate, PDItem* prmItemP);
    // Steps shared by every move: the day, off the flow line, the line balance.
    void MoveTo(const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceInfoP);
    // An empty kanban starts on the schedule's day; its due date follows when prmDueDate is set.
    void FollowWithEmptyKanban(bool prmDueDate);

    struct OldValues
    {
        HCDateEx date = HCDateEx::minimum;
        int32_t flowLine = 0;
        HCDouble duration;
        HCDouble productionOrderNumber;
        PDLineBalanceInfo* lineBalanceInfoP = nullptr;
        // The schedule that followed it on its cell: a move given up takes back its place among
        // the schedules of its day, which is the boards' order.
        const PDSchedule* nextOnCellP = nullptr;
    };
    const OldValues& Old() const { return oldP_ ? *oldP_ : noOldValues_; }
    OldValues& KeptOld();

    // By size, the smallest first, in the bytes after the object's status: no bytes go to padding,
    // and a plant holds hundreds of thousands of these.
    bool oldValuesKept_ = false;
    int16_t seqNo_ = 0;
    HCDateEx date_ = HCDateEx::minimum;
    int32_t flowLine_ = 0;
    int32_t timeUnit_ = PD_HOURS;
    HCDouble productionOrderNumber_;
    HCDouble pendingProductionOrderNumber_;
    HCDouble duration_;
    HCDouble scheduledQty_;
    HCDouble completedQty_;
    PDProductionCell* productionCellP_ = nullptr;
    PDProductionKanban* productionKanbanP_ = nullptr;
    PDLineBalanceInfo* lineBalanceInfoP_ = nullptr;
    // The values kept for a pending move, made with the first: most schedules never move.
    std::unique_ptr<OldValues> oldP_;
    static const OldValues noOldValues_;
};
