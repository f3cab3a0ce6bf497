#pragma once
// A kanban made by a production cell, placed on the cell's days by its schedules.
#include "model/PDKanban.h"

#include "halcyn/HMClassPool.h"

class PDProductionCell;
class PDSalesOrder;
class PDSchedule;

class PDProductionKanban : public PDKanban
{
public:
    PDProductionKanban() = default;
    // Plants hold hundreds of thousands of them.
    HM_POOLED_CLASS(PDProductionKanban)

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Schedules by date, then sequence number.
    void Resolve() override;
    // Its schedules leave the database with it; it leaves its cell, its sales order line, its
    // parent and its children.
    void Unlink() override;
    bool GetIsProduction() const override { return true; }
    bool GetIsSupplier() const override { return false; }
    // The cell's code; without a cell an empty text, which only a kanban of category 30 may have.
    const HCString& GetPointOfOriginCode() const override;
    const HCString& GetPointOfOriginName() const override;
    HCDateEx GetShippedDate() const override { return HCDateEx::minimum; }
    HCDateEx GetAckDate() const override { return HCDateEx::minimum; }
    // The absent date-time (1970/01/01 00:00:00 UTC).
    HCDateTimeEx GetReceiptDate() const override;
    HCDateTimeEx GetCompleteDate() const override { return completeDate_; }
    int32_t GetKanbanType() const override;
    HCString GetXML() const override;
    // The minutes the whole kanban needs on a date: the run at the line balance in force, the
    // cell's extra time and the extra time of the item's cell assignment; 0 without either.
    virtual HCDouble GetDurationInMinutes(const HCDateEx& prmDate) const;

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of production kanbans.
    bool SetProductionCellP(PDProductionCell* prmCellP);
    PDSalesOrder* GetSalesOrderP() const { return salesOrderP_; }
    // Relation setter over the line's list of production kanbans.
    bool SetSalesOrderP(PDSalesOrder* prmSalesOrderP);
    const HCDouble& GetCompletedQuantity() const { return completedQuantity_; }
    bool SetCompletedQuantity(const HCDouble& prmQuantity) { return Assign(completedQuantity_, prmQuantity); }
    HCDouble GetRemainingQty() const { return GetQuantity() - completedQuantity_; }
    // The due date before the current move.
    const HCDateEx& GetOldDueDate() const { return oldDueDate_; }
    bool SetOldDueDate(const HCDateEx& prmDate) { return Assign(oldDueDate_, prmDate); }
    bool SetCompleteDate(const HCDateTimeEx& prmDateTime) { return Assign(completeDate_, prmDateTime); }
    bool IsOnHold() const { return onHold_; }
    bool SetOnHold(bool prmOnHold) { return Assign(onHold_, prmOnHold); }
    // Completed minutes of the kanban have been booked on its cell for the board date.
    bool IsCompletionBooked() const { return completionBooked_; }
    bool SetCompletionBooked(bool prmBooked) { return Assign(completionBooked_, prmBooked); }
    bool IsNotCompleted() const { return GetStatus() != PD_KANBAN_COMPLETED; }
    // Its quantity less its completed quantity reaches the core library's precision.
    bool HasQuantityLeft() const;

    HCPointerVector<PDSchedule>& GetSchedulePV() { return schedulePV_; }
    const HCPointerVector<PDSchedule>& GetSchedulePV() const { return schedulePV_; }
    // With all set every schedule leaves the database and the list empties; otherwise the schedule
    // leaves the list. False when it was not listed.
    bool RemoveSchedule(PDSchedule* prmScheduleP, const bool& all);

    // The schedule in force: of those with nothing completed the earliest day's, on one day the
    // lowest number, or the highest once something of the kanban is made (a booking's rest); none
    // when there is none. A kanban with quantity left, not on hold and without any schedule throws
    // 0x800C0124 with prmThrow set, and is logged otherwise unless completed.
    PDSchedule* GetEffectivePDSchedule(const bool& prmThrow) const;
    // A quantity booked on the effective schedule that the back ends can keep once written: the
    // kanban's completed quantity grown by it and the completed part's share of the schedule's
    // duration are plant reals; else E_INVALIDARG naming the value (RequireWritablePlantReal).
    void CheckCanBook(double prmQuantity, const PDSchedule& prmSchedule) const;
    // A quantity made since the last booking that the back ends can keep once it is added to the
    // kanban's completed quantity, as a booking or a completion adds it; else E_INVALIDARG.
    void CheckCanAddCompleted(double prmQuantity) const;
    // Whether the planner may move the schedule of this kanban.
    bool IsSchedulable(const PDSchedule* prmScheduleP) const;
    // Removes the first schedule with nothing completed from the database; false when there is none.
    bool RemoveOpenSchedule();
    // The minutes the remaining quantity needs on a date, at the line balance of the last open
    // schedule (or, without one, the line balance in force).
    HCDouble GetRemainingDuration(const HCDateEx& prmDate) const;
    // The due date after the start date changed: the calendar day on which the kanban's work on
    // its cell is used up, counted from the start date.
    void ComputeDueDate();
    // The latest start that still finishes by the date: the day from which the calendar's working
    // hours up to the date cover the kanban's duration, never before the board date (and the board
    // date itself without a cell). A date not after the board date is its own answer.
    HCDateEx ComputeStartDate(const HCDateEx& prmDate) const;

private:
    // By size, so that no bytes go to padding: a plant holds hundreds of thousands of these.
    PDProductionCell* productionCellP_ = nullptr;
    PDSalesOrder* salesOrderP_ = nullptr;
    HCDouble completedQuantity_;
    HCPointerVector<PDSchedule> schedulePV_;
    HCDateTimeEx completeDate_ = HCDateTimeEx(HCDateEx::null, 0, 0, 0, HCTimeZone::GetLocal());
    HCDateEx oldDueDate_ = HCDateEx::minimum;
    bool onHold_ = false;
    bool completionBooked_ = false;
};
