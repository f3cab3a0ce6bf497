#pragma once
// A production cell: a work centre with one or more flow lines, working by a calendar, with its
// dated staffing, capacity adjustments, item assignments and line balances, the schedules that
// place kanbans on its days and the production kanbans it makes.
#include "interface/OstrelCodes.h"
#include "model/PDCodeOrder.h"
#include "model/PDDailyBucket.h"
#include "model/PDDayBooking.h"
#include "model/PDHeldTable.h"
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PDAdjustments;
class PDCalendar;
class PDCellAssignments;
class PDItem;
class PDLineBalanceInfo;
class PDProductionKanban;
class PDResources;
class PDSchedule;

class PDProductionCell : public PDObj
{
public:
    PDProductionCell() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Puts the lists in their order: schedules, adjustments, resources, line balances.
    void Resolve() override;
    // Every listed part leaves the database with the cell.
    void Unlink() override;
    // The cell's line balance of that id (on a multi-model cell, also of that item code), the first
    // in the cell's list that is in force; none otherwise. Every back end looks a named line
    // balance up here; what none means is the caller's to say.
    virtual PDLineBalanceInfo* FindLineBalanceInfo(const HCString& prmId,
                                                   const HCString& prmItemCode) const = 0;
    // The line balance a schedule of the kanban names: FindLineBalanceInfo with the kanban's item.
    // On a multi-model cell a kanban without item finds none, after the failed check prmItemCheck
    // is logged at the caller's place.
    PDLineBalanceInfo* FindScheduleLineBalance(const HCString& prmId, const PDProductionKanban& prmKanban,
                                               const wchar_t* prmItemCheck, const wchar_t* prmSource,
                                               int prmLine) const;
    // The line balance in force on a date (on a multi-model cell, for the item): the one of the
    // day's scheduled work where the day's capacity is built, else the one for the staffing of the
    // day, else the default; none without staffing.
    virtual PDLineBalanceInfo* GetEffectiveLineBalanceInfo(const HCDateEx& prmDate,
                                                           PDItem* prmItemP) const = 0;
    virtual int32_t GetProductionCellType() const = 0;
    virtual void SortSchedules();
    virtual void SortAdjustments();
    virtual void SortResources();
    virtual void SortLineBalances() {}
    // The line balance of the kanban's schedule in the day's bucket; none when the kanban has no
    // schedule there or the day has no bucket. The item takes no part.
    virtual PDLineBalanceInfo* GetKanbanLineBalanceInfo(const HCDateEx& prmDate, const HCString& prmKanbanId,
                                                        uint32_t prmSeqNo, PDItem* prmItemP) const;

    const HCString& GetCellId() const { return code_; }
    bool SetCellId(const HCString& prmCode) { return Assign(code_, prmCode); }
    const HCString& GetDescription() const { return description_; }
    bool SetDescription(const HCString& prmDescription) { return Assign(description_, prmDescription); }
    bool GetAllowDueDateChange() const { return allowDueDateChange_; }
    bool SetAllowDueDateChange(bool prmAllow) { return Assign(allowDueDateChange_, prmAllow); }
    // Minutes added once to a kanban's duration.
    const HCDouble& GetExtraTime() const { return extraTime_; }
    bool SetExtraTime(const HCDouble& prmExtraTime) { return Assign(extraTime_, prmExtraTime); }

    PDCalendar* GetCalendarP() const { return calendarP_; }
    // Relation setter over the calendar's list of cells.
    bool SetCalendarP(PDCalendar* prmCalendarP);

    // By date, then sequence number.
    HCPointerVector<PDSchedule>& GetSchedulePV() { return schedulePV_; }
    const HCPointerVector<PDSchedule>& GetSchedulePV() const { return schedulePV_; }
    uint32_t GetNbCSchedule() const { return static_cast<uint32_t>(schedulePV_.size()); }
    // By date.
    HCPointerVector<PDAdjustments>& GetAdjustmentPV() { return adjustmentPV_; }
    // In load order.
    HCPointerVector<PDCellAssignments>& GetCellAssignmentPV() { return cellAssignmentPV_; }
    // By effective date.
    HCPointerVector<PDResources>& GetResourcePV() { return resourcePV_; }
    HCPointerVector<PDProductionKanban>& GetProductionKanbanPV() { return productionKanbanPV_; }
    const HCPointerVector<PDProductionKanban>& GetProductionKanbanPV() const { return productionKanbanPV_; }
    // On multi-model cells by item code.
    HCPointerVector<PDLineBalanceInfo>& GetLineBalancePV() { return lineBalancePV_; }
    const HCPointerVector<PDLineBalanceInfo>& GetLineBalancePV() const { return lineBalancePV_; }

    // The Remove rule over each list: with all set every listed object leaves the database and the
    // list empties; otherwise the object leaves the list. False when it was not listed.
    bool RemoveSchedule(PDSchedule* prmScheduleP, const bool& all);
    bool RemoveAdjustment(PDAdjustments* prmAdjustmentP, const bool& all);
    bool RemoveCellAssignment(PDCellAssignments* prmAssignmentP, const bool& all);
    bool RemoveResource(PDResources* prmResourceP, const bool& all);
    bool RemoveLineBalanceInfo(PDLineBalanceInfo* prmLBP, const bool& all);
    bool RemoveProductionKanban(PDProductionKanban* prmKbP, const bool& all);

    // The first staffing record, in list order, in force on the date; none otherwise.
    PDResources* GetEffectiveResources(const HCDateEx& prmDate) const;
    // The first assignment, in list order, of an item with the item's code in force on the date;
    // none otherwise.
    PDCellAssignments* GetCellAssignments(const HCDateEx& prmDate, PDItem* prmItemP) const;

    // While a board is written nothing changes the cell's assignments, line balances or staffing,
    // yet every late kanban's duration looks them up again by item code and day, each a scan of
    // the cell's lists. For the life of a scope the cell keeps what those lookups found; only code
    // that changes none of them may open one. Scopes may nest.
    class LookupScope
    {
    public:
        explicit LookupScope(const PDProductionCell& prmCell);
        ~LookupScope();
        LookupScope(const LookupScope&) = delete;
        LookupScope& operator=(const LookupScope&) = delete;

    private:
        const PDProductionCell& cell_;
    };

    // ---- Capacity picture
    // Replaces the buckets with one a day from the later of the start and the first day of the
    // cell's dated data (calendar lines, adjustments, schedules, bookings) to the earlier of the end
    // and its last day. Built from the board date, the first day also carries the open schedules
    // of earlier days; over more than one day the board date also carries the kanbans on hold. A
    // held kanban's work counts there only: its kept schedule is listed on its day, uncharged.
    void GenerateDailyBucket(const HCDateEx& prmDesiredStartDate, const HCDateEx& prmDesiredEndDate);
    // The buckets of the last build, in date order.
    std::vector<PDDailyBucket>& GetDailyBuckets() { return dailyBuckets_; }
    const std::vector<PDDailyBucket>& GetDailyBuckets() const { return dailyBuckets_; }
    // The first bucket of the date; none when the last build made none for it.
    const PDDailyBucket* FindDailyBucket(const HCDateEx& prmDate) const;
    // Copies the bucket of the date, lists included; false, the copy untouched, without one.
    bool GetDailyBucket(const HCDateEx& prmDate, PDDailyBucket& prmBucket) const;
    // The minutes left on the day for one-time kanbans (what the replenishment share leaves) and
    // for replenishment kanbans (their share); 0 after a logged check without a bucket.
    HCDouble GetOneTimeAvailableCapacity(const HCDateEx& prmDate) const;
    HCDouble GetRepAvailableCapacity(const HCDateEx& prmDate) const;
    // The first bucket day with capacity on or after the date (the open end when there is none),
    // and the last on or before it (the minimum date when there is none); a date without bucket
    // gives the open end and the minimum date.
    HCDateEx GetForwardClosestDate(const HCDateEx& prmDate) const;
    HCDateEx GetBackwardClosestDate(const HCDateEx& prmDate) const;

    // A planner's line-balance choice for a day: the back end's share first (its refusal leaves
    // the model as it was), then every schedule of the day's bucket (on a multi-model cell, of the
    // item) takes the line balance and the day is stamped. False, nothing changed, without a bucket
    // for the day or without a line balance.
    bool ApplyLineBalance(const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceInfoP,
                          const HCString& prmItemCode);
    // The key text of the first reserved kanban among the schedules of the day's bucket (on a
    // multi-model cell, of the item); empty when there is none.
    HCString FindBeingScheduledKanban(const HCDateEx& prmDate, const HCString& prmItemCode) const;

    // Books minutes of work done on a day and flow line (counted from 1), from the ERP or from a
    // planner. An ERP figure covers what a planner reported before it: the planner's minutes of
    // that day, flow line and policy go back to 0. A day without a record takes the flow lines of
    // its staffing, and a day without staffing throws 0x800C0106.
    void AddComplDurationInMinutes(const HCDateEx& prmDate, const HCDouble& prmMinutes, const int& prmPolicy,
                                   const unsigned& prmFlowLine, const bool& prmFromPlanner);
    // The booking record of a day; none when nothing was booked on it.
    const PDDayBooking* FindDayBooking(const HCDateEx& prmDate) const;

    // ---- Change stamps, which the clients' refresh polls compare with their board's stamp
    // Notes the time of the last change of a day; the latest call holds.
    void SetDayTimeStamp(const HCDateEx& prmDate, const HCDateTimeEx& prmTime);
    // The time of the last change of a day; the minimum date-time when it never changed.
    HCDateTimeEx GetDayTimeStamp(const HCDateEx& prmDate) const;
    // Stamps a day with a change of its own, later than the day's last one.
    void TouchDay(const HCDateEx& prmDate);
    // The time the cell itself last changed.
    const HCDateTimeEx& GetCellTimeStamp() const { return cellTimeStamp_; }
    void SetCellTimeStamp(const HCDateTimeEx& prmTime) { cellTimeStamp_ = prmTime; }
    // Whether a day of the horizon, or the cell itself, changed after the stamp. A horizon below 1
    // covers no day.
    bool HasChangedSince(const HCDateEx& prmStartDate, int32_t prmDays, const HCDateTimeEx& prmStamp) const;
    // Whether a production kanban of the cell changed after the stamp, or the cell lost one then.
    bool HasKanbanChangedSince(const HCDateTimeEx& prmStamp) const;
    // The time the cell last lost a production kanban (to another cell, or out of the model): the
    // status boards that listed it there have lost a row, though no kanban of the cell changed.
    const HCDateTimeEx& GetKanbanLeftStamp() const { return kanbanLeftStamp_; }
    // Whether anything a board of the cell could show changed after the stamp: the cell itself, any
    // of its days, any of its production kanbans; what the polls of all its boards read together.
    bool HasChangedSince(const HCDateTimeEx& prmStamp) const;

protected:
    // The line-balance choice of GetEffectiveLineBalanceInfo; with an item, only line balances of
    // an item of its code take part.
    PDLineBalanceInfo* ChooseLineBalance(const HCDateEx& prmDate, const PDItem* prmItemP) const;

private:
    HCString code_;
    HCString description_;
    bool allowDueDateChange_ = false;
    PDCalendar* calendarP_ = nullptr;
    HCPointerVector<PDSchedule> schedulePV_;
    HCPointerVector<PDAdjustments> adjustmentPV_;
    HCPointerVector<PDCellAssignments> cellAssignmentPV_;
    HCPointerVector<PDResources> resourcePV_;
    HCPointerVector<PDProductionKanban> productionKanbanPV_;
    HCDouble extraTime_;
    HCDateTimeEx cellTimeStamp_ = HCDateTimeEx::minimum;
    HCDateTimeEx kanbanLeftStamp_ = HCDateTimeEx::minimum;
    std::vector<PDDailyBucket> dailyBuckets_;
    std::map<HCDateEx, HCDateTimeEx> dayTimeStamps_;
    std::map<HCDateEx, PDDayBooking> dayBookings_;
    HCPointerVector<PDLineBalanceInfo> lineBalancePV_;
    // What the lookups found under the open scopes, by day and item. An item answers as its code
    // does, and nothing changes its code under a scope; keyed by the item itself, a lookup hashes
    // two numbers instead of a code and its day's tree, and keeps no copy of the code.
    struct HeldKey
    {
        const PDItem* itemP;
        int32_t day;
        bool operator==(const HeldKey&) const = default;
    };
    struct HeldKeyHash
    {
        std::size_t operator()(const HeldKey& prmKey) const
        {
            return std::hash<const PDItem*>()(prmKey.itemP) ^
                   (static_cast<std::size_t>(static_cast<uint32_t>(prmKey.day)) * 0x9E3779B97F4A7C15ull);
        }
    };
    template <class Found> using HeldLookups = PDHeldTable<HeldKey, Found*, HeldKeyHash>;
    mutable int lookupScopes_ = 0;
    mutable HeldLookups<PDCellAssignments> heldAssignments_;
    mutable HeldLookups<PDLineBalanceInfo> heldLineBalances_;
    // How far the day's bucket was read for the line balances its schedules of the day give, and
    // the first one of any item. A bucket only grows while it is built, so a later look reads on
    // where the last one ended.
    struct HeldSearch
    {
        std::size_t searched = 0;
        PDLineBalanceInfo* anyP = nullptr;
    };
    mutable std::map<HCDateEx, HeldSearch> heldSearches_;
    // The first line balance of each day and item code those reads met. The code is the item's own
    // text, which nothing changes under a scope.
    struct DayCode
    {
        int32_t day;
        std::wstring_view code;
        bool operator==(const DayCode&) const = default;
    };
    struct DayCodeHash
    {
        std::size_t operator()(const DayCode& prmKey) const
        {
            return std::hash<std::wstring_view>()(prmKey.code) ^
                   (static_cast<std::size_t>(static_cast<uint32_t>(prmKey.day)) * 0x9E3779B97F4A7C15ull);
        }
    };
    mutable PDHeldTable<DayCode, PDLineBalanceInfo*, DayCodeHash> heldCodeSearches_;
    // The staffing choice of any item's line balance.
    mutable std::map<HCDateEx, PDLineBalanceInfo*> heldAnyLineBalances_;
    // A cell has hundreds of items, each with its own line balances and assignments: every code's
    // first lookup would scan both whole lists. Under a scope both lists are read in code order,
    // an order kept from scope to scope and brought up to the lists when a scope first reads them.
    mutable PDCodeOrder<PDLineBalanceInfo> heldLineBalancesByCode_;
    mutable PDCodeOrder<PDCellAssignments> heldAssignmentsByCode_;
    mutable bool heldByCodeBuilt_ = false;
    // A line balance without item is logged by every code's choice that meets it, so with one the
    // choice reads the whole list.
    mutable bool heldItemlessLineBalance_ = false;
    // The line balances and assignments a lookup of the item code reads: under a scope the code's
    // own, otherwise the whole lists.
    std::span<PDLineBalanceInfo* const> LineBalancesToRead(const HCString& prmItemCode) const;
    std::span<PDCellAssignments* const> AssignmentsToRead(const HCString& prmItemCode) const;
    void KeepListsByCode() const;
};
