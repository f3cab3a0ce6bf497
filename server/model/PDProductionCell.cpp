/*
 * Builds and queries a production cell's day-by-day capacity picture. Calendar lines, capacity
 * adjustments, staffing resources, open schedules and booked flow-line minutes are folded into a
 * date-ordered vector of daily buckets. Capacity, closest-working-day, line-balance and
 * being-scheduled lookups then read those buckets. Resolve stable-sorts the cell's lists, and
 * GenerateDailyBucket walks them once with forward-only cursors, so the sort must come before the
 * build. While a LookupScope is open, item and line-balance lookups are memoized in held tables;
 * closing the outermost scope clears them. Per-day, cell-wide and kanban-left stamps let callers
 * ask whether anything changed after a given stamp, and ApplyLineBalance writes through the
 * database and restamps the days it touches.
 */
#include "model/PDProductionCell.h"

#include "model/PDAdjustments.h"
#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDChangeStamp.h"
#include "model/PDDatabase.h"
#include "model/PDDumpLine.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDResources.h"
#include "model/PDSchedule.h"
#include "model/PDScheduleLess.h"

#include <algorithm>
#include <cmath>

// Source tag handed to LogAssertion together with __LINE__, so each logged assertion names this
// file and the exact spot.
#define PD_SOURCE L"Src/PDProductionCell"

namespace
{
// The item codes of a plant mostly share their length and their head and differ towards their end:
// the scans below, which meet many codes for the one they look for, compare them inline from the
// end, so that a code that differs is left after a character or two.
bool SameCode(const HCString& prmFirst, const HCString& prmSecond)
{
    const std::wstring& first = prmFirst.str();
    const std::wstring& second = prmSecond.str();
    // A length mismatch rejects at once without reading any character, e.g. "A100" against
    // "A1000".
    if (first.size() != second.size())
        return false;
    // Counts down from the size and indexes pos - 1, so the unsigned counter stops at zero instead
    // of wrapping. Two empty codes compare equal.
    for (std::size_t pos = first.size(); pos > 0; --pos)
    {
        if (first[pos - 1] != second[pos - 1])
            return false;
    }
    return true;
}

// Whether the schedule's kanban is of an item with the code; false without kanban or item.
bool KanbanItemHasCode(const PDSchedule* prmScheduleP, const HCString& prmItemCode)
{
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    const PDItem* itemP = kanbanP != nullptr ? kanbanP->GetItemP() : nullptr;
    return itemP != nullptr && SameCode(itemP->GetCode(), prmItemCode);
}

// Under an open scope, what the held lookups found for the day and code, the find run once;
// without one, the find itself.
template <class Found, class Table, class Key, class Find>
Found* Held(int prmScopes, Table& prmHeld, const Key& prmKey, const Find& prmFind)
{
    // With no scope open nothing is memoized, so every call searches the current lists afresh.
    if (prmScopes == 0)
        return prmFind();
    // A stored null counts as found, so a search that found nothing is not repeated within the
    // scope either.
    if (Found** heldP = prmHeld.Find(prmKey))
        return *heldP;
    Found* foundP = prmFind();
    prmHeld.TryEmplace(prmKey, foundP);
    return foundP;
}

bool IsBelowPrecision(const HCDouble& prmValue)
{
    // Anything under the precision counts as nothing, negatives included: a day whose capacity
    // went below zero through a subtracting adjustment is not a working day to the closest-date
    // scans.
    return prmValue.Value() < HCDouble::thePrecision;
}

// The active objects of a list, in list order: what the capacity build walks.
template <class T> std::vector<T*> ActiveOf(const HCPointerVector<T>& prmList)
{
    // Reserves the full list size, since at most every element is active.
    std::vector<T*> activePV;
    activePV.reserve(prmList.size());
    PDRelation::ForEachActive(prmList, [&](T* prmObjP) { activePV.push_back(prmObjP); });
    return activePV;
}

// A cursor that walks a sorted list forward along with the days of the build.
template <class T> class DayCursor
{
public:
    // Keeps a reference, so the vector must outlive the cursor; the build's local vectors do.
    explicit DayCursor(const std::vector<T*>& prmList) : list_(prmList) {}
    // Moves past the elements that lie before the day by the list's own date.
    template <class Before> void SkipWhile(Before prmBefore)
    {
        // Only ever moves forward. Because the days rise and the list is sorted, each element is
        // passed at most once over the whole build, which keeps the walk linear.
        while (pos_ < list_.size() && prmBefore(list_[pos_]))
            ++pos_;
    }
    // Null once the list is exhausted, which callers test before reading the element's date.
    T* Current() const { return pos_ < list_.size() ? list_[pos_] : nullptr; }
    void Step() { ++pos_; }

private:
    const std::vector<T*>& list_;
    std::size_t pos_ = 0;
};

// The load of the kanban's kind: one-time kanbans take the one-time load, all others the
// replenishment load.
void Charge(PDDailyBucket& prmBucket, const PDProductionKanban* prmKanbanP, const HCDouble& prmMinutes)
{
    // A kanban that is neither one-time nor replenishment is logged by the build but still lands
    // here on the replenishment load.
    if (prmKanbanP->GetIsOneTime())
        prmBucket.SetOneTimeLoad(prmBucket.GetOneTimeLoad() + prmMinutes);
    else
        prmBucket.SetRepLoad(prmBucket.GetRepLoad() + prmMinutes);
}

void ChargeBooking(PDDailyBucket& prmBucket, const PDDayBooking& prmBooking)
{
    // The bucket's own per-line vector, sized from staffing before this call. Entries past its
    // size still add to the loads but get no per-line slot.
    std::vector<HCDouble>& flowLineMinutes = prmBucket.GetFlowLineMinutes();
    for (uint32_t i = 0; i < prmBooking.entryCount; ++i)
    {
        const HCDouble oneTime = prmBooking.oneTimeERP[i] + prmBooking.oneTimePlanner[i];
        const HCDouble repl = prmBooking.repERP[i] + prmBooking.repPlanner[i];
        prmBucket.SetOneTimeLoad(prmBucket.GetOneTimeLoad() + oneTime);
        prmBucket.SetOneTimeBooked(prmBucket.GetOneTimeBooked() + oneTime);
        prmBucket.SetRepLoad(prmBucket.GetRepLoad() + repl);
        prmBucket.SetRepBooked(prmBucket.GetRepBooked() + repl);
        // Assigned, not added, because each booking entry is the whole day's figure for its line.
        // Example: 30 one-time ERP, 10 one-time planner and 20 replenishment minutes add 40 to the
        // one-time load, 20 to the replenishment load, and set the line to 60.
        if (i < flowLineMinutes.size())
            flowLineMinutes[i] = oneTime + repl;
    }
}

// The entry of a booking record that a policy and source book on.
HCDouble& BookingEntry(PDDayBooking& prmBooking, int prmPolicy, bool prmFromPlanner, unsigned prmIndex)
{
    // Any policy other than PD_REPLENISHMENT falls through to the one-time arrays.
    if (prmPolicy == PD_REPLENISHMENT)
        return (prmFromPlanner ? prmBooking.repPlanner : prmBooking.repERP)[prmIndex];
    return (prmFromPlanner ? prmBooking.oneTimePlanner : prmBooking.oneTimeERP)[prmIndex];
}
} // namespace

// The build takes the first and last element of each list as its date bounds and walks every list
// forward, so these sorts must have run before GenerateDailyBucket.
void PDProductionCell::Resolve()
{
    SortSchedules();
    SortAdjustments();
    SortResources();
    SortLineBalances();
}

// A null pointer with all set drops every relation in each list. Because all is set, removing the
// kanbans here leaves the kanban-left stamp untouched.
void PDProductionCell::Unlink()
{
    RemoveSchedule(nullptr, true);
    RemoveAdjustment(nullptr, true);
    RemoveCellAssignment(nullptr, true);
    RemoveResource(nullptr, true);
    RemoveLineBalanceInfo(nullptr, true);
    RemoveProductionKanban(nullptr, true);
}

void PDProductionCell::SortSchedules()
{
    // Stable sort, so schedules that compare equal keep the order in which they were loaded.
    std::stable_sort(schedulePV_.begin(), schedulePV_.end(), PDScheduleLess());
}

void PDProductionCell::SortAdjustments()
{
    // Adjustments of the same date keep their load order. The build applies only the first of
    // them.
    std::stable_sort(adjustmentPV_.begin(), adjustmentPV_.end(),
                     [](const PDAdjustments* a, const PDAdjustments* b)
                     { return a->GetDate() < b->GetDate(); });
}

void PDProductionCell::SortResources()
{
    // Ordered by effective date, while the build's cursor skips resources by their expiry date.
    std::stable_sort(resourcePV_.begin(), resourcePV_.end(),
                     [](const PDResources* a, const PDResources* b)
                     { return a->GetEffectiveDate() < b->GetEffectiveDate(); });
}

PDLineBalanceInfo* PDProductionCell::GetKanbanLineBalanceInfo(const HCDateEx& prmDate,
                                                              const HCString& prmKanbanId, uint32_t prmSeqNo,
                                                              PDItem*) const
{
    // Only the schedules gathered in the day's bucket are searched, so this finds nothing for a
    // day that no build has produced.
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return nullptr;
    for (const PDSchedule* scheduleP : bucketP->GetSchedulePV())
    {
        const PDProductionKanban* kanbanP =
            scheduleP != nullptr ? scheduleP->GetProductionKanbanP() : nullptr;
        // Both the sequence number and the kanban id must match; the first matching schedule in
        // bucket order decides.
        if (kanbanP != nullptr && kanbanP->GetSeqNo() == prmSeqNo && kanbanP->GetKanbanId() == prmKanbanId)
            return scheduleP->GetLineBalanceInfoP();
    }
    return nullptr;
}

bool PDProductionCell::SetCalendarP(PDCalendar* prmCalendarP)
{
    // Both sides of the link are handed to PDRelation::Set: this cell's calendar pointer, and the
    // calendar's list accessor and remover.
    return PDRelation::Set(this, calendarP_, prmCalendarP, &PDCalendar::GetProductionCellPV,
                           &PDCalendar::RemoveProductionCell);
}

bool PDProductionCell::RemoveSchedule(PDSchedule* prmScheduleP, const bool& all)
{
    // A null pointer is accepted only together with all; otherwise the assertion fails and nothing
    // is removed.
    if (!all && !PD_ASSERT(prmScheduleP != NULL))
        return false;
    return PDRelation::Remove(this, schedulePV_, prmScheduleP, all);
}

bool PDProductionCell::RemoveAdjustment(PDAdjustments* prmAdjustmentP, const bool& all)
{
    if (!all && !PD_ASSERT(prmAdjustmentP != NULL))
        return false;
    return PDRelation::Remove(this, adjustmentPV_, prmAdjustmentP, all);
}

bool PDProductionCell::RemoveCellAssignment(PDCellAssignments* prmAssignmentP, const bool& all)
{
    if (!all && !PD_ASSERT(prmAssignmentP != NULL))
        return false;
    return PDRelation::Remove(this, cellAssignmentPV_, prmAssignmentP, all);
}

bool PDProductionCell::RemoveResource(PDResources* prmResourceP, const bool& all)
{
    if (!all && !PD_ASSERT(prmResourceP != NULL))
        return false;
    return PDRelation::Remove(this, resourcePV_, prmResourceP, all);
}

bool PDProductionCell::RemoveLineBalanceInfo(PDLineBalanceInfo* prmLBP, const bool& all)
{
    if (!all && !PD_ASSERT(prmLBP != NULL))
        return false;
    return PDRelation::Remove(this, lineBalancePV_, prmLBP, all);
}

bool PDProductionCell::RemoveProductionKanban(PDProductionKanban* prmKbP, const bool& all)
{
    if (!all && !PD_ASSERT(prmKbP != NULL))
        return false;
    // A failed removal returns before the stamp moves.
    if (!PDRelation::Remove(this, productionKanbanPV_, prmKbP, all))
        return false;
    // One kanban leaving (the whole list goes only with the cell itself).
    if (!all)
    {
        // Keeps the previous stamp so the database is told what it replaced.
        const HCDateTimeEx before = kanbanLeftStamp_;
        // A departed kanban no longer shows in the kanban scan of HasKanbanChangedSince, so this
        // stamp is what lets that method report the change.
        kanbanLeftStamp_ = PDChangeStamp::Past(GetDatabaseP(), before);
        if (PDDatabase* databaseP = GetDatabaseP())
            databaseP->NoteKanbanLeftStamp(*this, before);
    }
    return true;
}

PDResources* PDProductionCell::GetEffectiveResources(const HCDateEx& prmDate) const
{
    // Returns the first active resource in effective-date order that is in force on the date, or
    // null.
    return PDRelation::FindActive(resourcePV_, [&](const PDResources* prmResourceP)
                                  { return prmResourceP->IsInForce(prmDate); });
}

// This is a const method that fills the mutable per-scope state. It runs at most once per scope,
// guarded by heldByCodeBuilt_.
void PDProductionCell::KeepListsByCode() const
{
    heldByCodeBuilt_ = true;
    heldItemlessLineBalance_ = false;
    for (const PDLineBalanceInfo* lineBalanceP : lineBalancePV_)
    {
        // A live line balance without an item cannot be filed under any code. Its presence makes
        // reads fall back to the full list.
        if (lineBalanceP != nullptr && lineBalanceP->GetItemP() == nullptr &&
            lineBalanceP->GetObjectStatus() != PD_REMOVED)
            heldItemlessLineBalance_ = true;
    }
    // Both lists are handed to the code tables on every build. The scope's destructor leaves those
    // tables in place for the next scope.
    heldLineBalancesByCode_.Update(lineBalancePV_);
    heldAssignmentsByCode_.Update(cellAssignmentPV_);
}

std::span<PDLineBalanceInfo* const> PDProductionCell::LineBalancesToRead(const HCString& prmItemCode) const
{
    // Outside a scope, the full list is always read.
    if (lookupScopes_ == 0)
        return lineBalancePV_;
    if (!heldByCodeBuilt_)
        KeepListsByCode();
    // Any itemless line balance forces the full list, because a per-code list would miss it.
    if (heldItemlessLineBalance_)
        return lineBalancePV_;
    return heldLineBalancesByCode_.OfCode(prmItemCode);
}

std::span<PDCellAssignments* const> PDProductionCell::AssignmentsToRead(const HCString& prmItemCode) const
{
    if (lookupScopes_ == 0)
        return cellAssignmentPV_;
    if (!heldByCodeBuilt_)
        KeepListsByCode();
    // Assignments have no itemless fallback: only those filed under the code are read.
    return heldAssignmentsByCode_.OfCode(prmItemCode);
}

PDCellAssignments* PDProductionCell::GetCellAssignments(const HCDateEx& prmDate, PDItem* prmItemP) const
{
    // An item is required: with null, the assertion fails and the method returns null.
    if (!PD_ASSERT(prmItemP))
        return nullptr;
    const HCString& code = prmItemP->GetCode();
    // The key pairs the item object with the day number. Two item objects with the same code are
    // therefore held separately, even though the search inside matches by code.
    return Held<PDCellAssignments>(lookupScopes_, heldAssignments_, HeldKey{prmItemP, prmDate.GetDayNumber()},
                                   [&]
                                   {
                                       return PDRelation::FindActive(
                                           AssignmentsToRead(code),
                                           [&](const PDCellAssignments* prmAssignmentP)
                                           {
                                               // Items match by code: the change list may have
                                               // built a new item object.
                                               const PDItem* itemP = prmAssignmentP->GetItemP();
                                               return itemP != nullptr && SameCode(itemP->GetCode(), code) &&
                                                      prmAssignmentP->IsInForce(prmDate);
                                           });
                                   });
}

PDProductionCell::LookupScope::LookupScope(const PDProductionCell& prmCell) : cell_(prmCell)
{
    // Scopes nest: each one only raises the counter, and memoizing holds while the counter is
    // above zero.
    ++cell_.lookupScopes_;
}

PDProductionCell::LookupScope::~LookupScope()
{
    // Only the outermost scope's closing clears the held state. Inner scopes leave it for the
    // enclosing one.
    if (--cell_.lookupScopes_ == 0)
    {
        // The code orders stay, to be checked against the lists by the next scope.
        cell_.heldAssignments_.Clear();
        cell_.heldLineBalances_.Clear();
        // These searches index the buckets' schedule lists by position, which is why
        // GenerateDailyBucket also clears them.
        cell_.heldSearches_.clear();
        cell_.heldCodeSearches_.Clear();
        cell_.heldAnyLineBalances_.clear();
        cell_.heldByCodeBuilt_ = false;
        cell_.heldItemlessLineBalance_ = false;
    }
}

const PDDailyBucket* PDProductionCell::FindDailyBucket(const HCDateEx& prmDate) const
{
    // Binary search relies on the buckets being in date order, which the build keeps by appending
    // days in increasing order.
    auto pos = std::lower_bound(dailyBuckets_.begin(), dailyBuckets_.end(), prmDate,
                                [](const PDDailyBucket& prmBucket, const HCDateEx& prmDay)
                                { return prmBucket.GetDate() < prmDay; });
    // An exact date match is required. The pointer stays valid only until the next build clears
    // the vector.
    return pos != dailyBuckets_.end() && pos->GetDate() == prmDate ? &*pos : nullptr;
}

bool PDProductionCell::GetDailyBucket(const HCDateEx& prmDate, PDDailyBucket& prmBucket) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return false;
    // A copy, so the caller's bucket does not follow later rebuilds.
    prmBucket = *bucketP;
    return true;
}

void PDProductionCell::GenerateDailyBucket(const HCDateEx& prmDesiredStartDate,
                                           const HCDateEx& prmDesiredEndDate)
{
    PD_ASSERT(prmDesiredStartDate <= prmDesiredEndDate);
    HCDateEx today;
    GetCurrentDate(today);
    // When the board starts today, schedules dated earlier are not skipped. They fall into the
    // first day and are charged by their remaining duration.
    const bool fromToday = prmDesiredStartDate == today;
    // The buckets are rebuilt from nothing, so held searches that point into the old schedule
    // lists must go with them.
    dailyBuckets_.clear();
    heldSearches_.clear();
    heldCodeSearches_.Clear();

    // An empty list lets a cell without a calendar pass through the same build path.
    static const HCPointerVector<PDCalendarLines> noLines;
    const std::vector<PDCalendarLines*> linePV =
        ActiveOf(calendarP_ != nullptr ? calendarP_->GetCalendarLinePV() : noLines);
    const std::vector<PDAdjustments*> adjustmentPV = ActiveOf(adjustmentPV_);
    const std::vector<PDResources*> resourcePV = ActiveOf(resourcePV_);
    const std::vector<PDSchedule*> schedulePV = ActiveOf(schedulePV_);

    // The days that carry data. Staffing does not widen them: its ends are mostly open, so a
    // far horizon would cost a bucket a day up to the open end, each with nothing to show but the
    // staffing itself. Bookings are only ever made on staffed days, so they stand in for it.
    HCDateEx first = HCDateEx::maximum;
    HCDateEx last = HCDateEx::minimum;
    auto span = [&](const HCDateEx& prmFirst, const HCDateEx& prmLast)
    {
        first = std::min(first, prmFirst);
        last = std::max(last, prmLast);
    };
    if (!linePV.empty())
        span(linePV.front()->GetDate(), linePV.back()->GetDate());
    if (!adjustmentPV.empty())
        span(adjustmentPV.front()->GetDate(), adjustmentPV.back()->GetDate());
    if (!schedulePV.empty())
        span(schedulePV.front()->GetDate(), schedulePV.back()->GetDate());
    if (!dayBookings_.empty())
        span(dayBookings_.begin()->first, dayBookings_.rbegin()->first);
    // The build range is clipped to the data. Example: desired days 1 to 30 with data on days 5 to
    // 20 give days 5 to 20, so 16 buckets.
    const HCDateEx from = std::max(prmDesiredStartDate, first);
    const HCDateEx to = std::min(prmDesiredEndDate, last);
    if (to < from)
        return;
    // Both ends are inclusive, hence the plus one.
    const int32_t dayCount = to.DaysSince(from) + 1;
    // Readers of the buckets (the line-balance choice behind a remaining duration) run while the
    // days are built: the buckets must not move.
    dailyBuckets_.reserve(static_cast<std::size_t>(dayCount));

    DayCursor<PDCalendarLines> lineCursor(linePV);
    DayCursor<PDAdjustments> adjustmentCursor(adjustmentPV);
    DayCursor<PDResources> resourceCursor(resourcePV);
    DayCursor<PDSchedule> scheduleCursor(schedulePV);
    for (int32_t dayIndex = 0; dayIndex < dayCount; ++dayIndex)
    {
        const HCDateEx day = from + HCDurationEx(dayIndex);
        lineCursor.SkipWhile([&](const PDCalendarLines* prmLineP) { return prmLineP->GetDate() < day; });
        adjustmentCursor.SkipWhile([&](const PDAdjustments* prmAdjustmentP)
                                   { return prmAdjustmentP->GetDate() < day; });
        // Resources are skipped once expired. The current one must still be in force on the day,
        // so a record that is not yet effective leaves capacity unscaled.
        resourceCursor.SkipWhile([&](const PDResources* prmResourceP)
                                 { return prmResourceP->GetExpiryDate() < day; });
        // From the board date the schedules of earlier days stay to be charged to the first day.
        if (!fromToday)
            scheduleCursor.SkipWhile([&](const PDSchedule* prmScheduleP)
                                     { return prmScheduleP->GetDate() < day; });

        // Stays within the reserved size, so the vector never reallocates mid-build.
        PDDailyBucket& bucket = dailyBuckets_.emplace_back(day);
        // Sized from GetEffectiveResources, which searches every resource rather than the cursor,
        // so the per-line vector exists whenever some record is in force.
        if (const PDResources* staffingP = GetEffectiveResources(day);
            staffingP != nullptr && staffingP->GetNumberOfFlowlines() > 0)
            bucket.GetFlowLineMinutes().assign(staffingP->GetNumberOfFlowlines(), HCDouble());

        HCDouble capacity;
        // Without a calendar line for the day, capacity keeps HCDouble's default. Example: 8
        // working hours give 480 minutes.
        if (const PDCalendarLines* lineP = lineCursor.Current(); lineP != nullptr && lineP->GetDate() == day)
            capacity = lineP->GetWorkingHours() * HCDouble(60.0);
        // One adjustment a day: a second one of the same day is passed when the cursor moves on.
        if (const PDAdjustments* adjustmentP = adjustmentCursor.Current();
            adjustmentP != nullptr && adjustmentP->GetDate() == day)
        {
            HCDouble minutes;
            ConvertToMinutes(minutes, adjustmentP->GetDuration(), adjustmentP->GetTimeUnit());
            // Example: 480 minus a 60-minute subtracting adjustment gives 420.
            capacity = adjustmentP->GetAdjustmentType() == PD_ADJUST_SUBTRACT ? capacity - minutes
                                                                              : capacity + minutes;
        }
        if (const PDResources* resourceP = resourceCursor.Current();
            resourceP != nullptr && resourceP->IsInForce(day))
        {
            // The adjustment counts per line before scaling: 420 minutes on 3 flow lines give
            // 1260.
            capacity = capacity * HCDouble(static_cast<double>(resourceP->GetNumberOfFlowlines()));
            // The replenishment share is set only on days with a resource in force.
            bucket.SetRepPercentage(resourceP->GetPercentage());
        }
        bucket.SetCapacity(capacity);

        // Bookings are charged before schedules, so both add to the same loads.
        if (auto booking = dayBookings_.find(day); booking != dayBookings_.end())
            ChargeBooking(bucket, booking->second);

        // Takes every schedule dated up to the day. Earlier-dated ones only remain here on the
        // first day of a board that starts today.
        for (PDSchedule* scheduleP = scheduleCursor.Current();
             scheduleP != nullptr && scheduleP->GetDate() <= day; scheduleP = scheduleCursor.Current())
        {
            // Steps before any continue, so a skipped schedule cannot stall the cursor.
            scheduleCursor.Step();
            const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
            if (kanbanP == nullptr)
            {
                LogAssertion(L"(*iterSch)->GetProductionKanbanP() != NULL", PD_SOURCE, __LINE__);
                continue;
            }
            const bool onDay = scheduleP->GetDate() == day;
            // A late schedule is kept only for a board starting today. Closed and no-fill
            // schedules never enter the bucket.
            if ((!onDay && !fromToday) || !scheduleP->IsOpen() || kanbanP->GetCategory() == PD_CAT_NO_FILL)
                continue;
            bucket.GetSchedulePV().push_back(scheduleP);
            // A held kanban keeps its schedule, which stays the day's for the line-balance choice
            // and its flow line's order, but its work is off the plan: what it still needs is
            // charged once, to the board date, with the other held kanbans below.
            if (kanbanP->IsOnHold())
                continue;
            // A schedule on its own day is charged duration times minutes per unit, e.g. 2 units
            // of 60 minutes give 120. A late one is charged the kanban's remaining duration as of
            // today.
            const HCDouble minutes =
                onDay ? scheduleP->GetDurationInUnit() * HCDouble(MinutesPerUnit(scheduleP->GetTimeUnit()))
                      : kanbanP->GetRemainingDuration(today);
            if (!kanbanP->GetIsOneTime() && !kanbanP->GetIsReplenishment())
                LogAssertion(L"(*iterSch)->GetProductionKanbanP()->GetIsReplenishment() == true", PD_SOURCE,
                             __LINE__);
            Charge(bucket, kanbanP, minutes);
        }

        // Held kanbans are charged once, on today's bucket, and only for boards longer than one
        // day. A kanban whose remaining quantity is below precision adds nothing.
        if (prmDesiredStartDate != prmDesiredEndDate && day == today)
        {
            PDRelation::ForEachActive(
                productionKanbanPV_,
                [&](const PDProductionKanban* prmKanbanP)
                {
                    if (prmKanbanP->IsOnHold() && !IsBelowPrecision(prmKanbanP->GetRemainingQty()))
                        Charge(bucket, prmKanbanP, prmKanbanP->GetRemainingDuration(today));
                });
        }
        // Example: 1260 capacity with 900 replenishment and 200 one-time load leaves 160.
        bucket.SetCapacityLeft(bucket.GetCapacity() - (bucket.GetRepLoad() + bucket.GetOneTimeLoad()));
    }
}

HCDouble PDProductionCell::GetOneTimeAvailableCapacity(const HCDateEx& prmDate) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    const bool found = bucketP != nullptr;
    // A day with no bucket fails the assertion and yields zero.
    if (!PD_ASSERT(found))
        return 0.0;
    const HCDouble& capacity = bucketP->GetCapacity();
    // Capacity less the replenishment share less the one-time load. Example: 1260 at 80 percent
    // with 100 one-time load gives 1260 - 1008 - 100 = 152.
    return capacity - capacity * bucketP->GetRepPercentage() / HCDouble(100.0) - bucketP->GetOneTimeLoad();
}

HCDouble PDProductionCell::GetRepAvailableCapacity(const HCDateEx& prmDate) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    const bool found = bucketP != nullptr;
    if (!PD_ASSERT(found))
        return 0.0;
    // The replenishment share less its load. Example: 1260 at 80 percent with 900 load gives 1008
    // - 900 = 108.
    return bucketP->GetCapacity() * bucketP->GetRepPercentage() / HCDouble(100.0) - bucketP->GetRepLoad();
}

HCDateEx PDProductionCell::GetForwardClosestDate(const HCDateEx& prmDate) const
{
    // The start must be a built day; otherwise the result is maximum, the same as when no later
    // day has capacity.
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return HCDateEx::maximum;
    // The bucket pointer is turned into an iterator by its offset, and the scan includes the start
    // day itself.
    for (auto pos = dailyBuckets_.begin() + (bucketP - dailyBuckets_.data()); pos != dailyBuckets_.end();
         ++pos)
    {
        if (!IsBelowPrecision(pos->GetCapacity()))
            return pos->GetDate();
    }
    return HCDateEx::maximum;
}

HCDateEx PDProductionCell::GetBackwardClosestDate(const HCDateEx& prmDate) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return HCDateEx::minimum;
    // Scans backward from the day itself and stops at the first bucket, returning minimum if none
    // has capacity.
    for (const PDDailyBucket* posP = bucketP;; --posP)
    {
        if (!IsBelowPrecision(posP->GetCapacity()))
            return posP->GetDate();
        if (posP == dailyBuckets_.data())
            return HCDateEx::minimum;
    }
}

bool PDProductionCell::ApplyLineBalance(const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceInfoP,
                                        const HCString& prmItemCode)
{
    // Taking no line balance would strip the day's schedules of theirs.
    if (!PD_ASSERT(prmLineBalanceInfoP != 0))
        return false;
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return false;
    PDChangeStamp stamp(GetDatabaseP());
    // The day's current stamp goes into the change stamp before it is read. The result is written
    // to each rebalanced kanban's cell for this day.
    stamp.After(GetDayTimeStamp(prmDate));
    const HCDateTimeEx& now = stamp.Get();
    PDDatabase* databaseP = GetDatabaseP();
    // The ERP re-balances the schedules dated on the day only, not the late ones the day's bucket
    // counts too: the board changes what the ERP changed, so that a reload shows the same.
    const bool datedOnly = databaseP != nullptr && databaseP->GetDatabaseType() == PD_BOI_DATABASE;
    // In a multi-model cell, only schedules whose kanban item has the code are rebalanced.
    const bool ofItemOnly = GetProductionCellType() == PD_MULTI_MODEL_CELL;
    std::vector<PDSchedule*> balanced;
    for (PDSchedule* scheduleP : bucketP->GetSchedulePV())
    {
        if ((ofItemOnly && !KanbanItemHasCode(scheduleP, prmItemCode)) ||
            (datedOnly && scheduleP->GetDate() != prmDate))
            continue;
        // A duration the back end would keep and no load take back is refused before it is written.
        const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
        // Every open schedule's duration at the new line balance is checked in this first pass,
        // before the database write and before any schedule is changed.
        if (scheduleP->IsOpen() && kanbanP != nullptr)
            RequireWritablePlantReal(L"The duration of the schedule of " + kanbanP->GetKeyText() +
                                         L" at line balance " + prmLineBalanceInfoP->GetLineBalanceId(),
                                     scheduleP->GetDurationAt(prmLineBalanceInfoP).Value());
        balanced.push_back(scheduleP);
    }
    // The database write comes before the in-memory changes, and both use the same filtered list.
    if (databaseP != nullptr)
        databaseP->WriteLineBalance(this, prmDate, prmLineBalanceInfoP, prmItemCode);
    for (PDSchedule* scheduleP : balanced)
    {
        scheduleP->ChangeLineBalanceInfo(prmLineBalanceInfoP);
        const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
        // The stamp goes to the kanban's own cell, which need not be this one.
        PDProductionCell* productionCellP = kanbanP != nullptr ? kanbanP->GetProductionCellP() : nullptr;
        if (PD_ASSERT(productionCellP != NULL))
            productionCellP->SetDayTimeStamp(prmDate, now);
    }
    if (databaseP != nullptr)
        databaseP->TakeWrittenSchedules(balanced);
    return true;
}

HCString PDProductionCell::FindBeingScheduledKanban(const HCDateEx& prmDate,
                                                    const HCString& prmItemCode) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return HCString();
    // Multi-model cells look only at the item's schedules. The result is the first being-scheduled
    // kanban's key text, or an empty string when there is none or no bucket.
    const bool ofItemOnly = GetProductionCellType() == PD_MULTI_MODEL_CELL;
    for (const PDSchedule* scheduleP : bucketP->GetSchedulePV())
    {
        const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
        if (kanbanP == nullptr || (ofItemOnly && !KanbanItemHasCode(scheduleP, prmItemCode)))
            continue;
        if (kanbanP->IsBeingScheduled())
            return kanbanP->GetKeyText();
    }
    return HCString();
}

void PDProductionCell::AddComplDurationInMinutes(const HCDateEx& prmDate, const HCDouble& prmMinutes,
                                                 const int& prmPolicy, const unsigned& prmFlowLine,
                                                 const bool& prmFromPlanner)
{
    PD_ASSERT(prmPolicy == PD_REPLENISHMENT || prmPolicy == PD_ONE_TIME);
    // Flow lines are numbered from one, so zero is logged and dropped.
    if (prmFlowLine == 0)
    {
        LogMessage(L"AddComplDurationInMinutes received invalid FlowLine", 2);
        return;
    }
    const unsigned index = prmFlowLine - 1;
    auto booking = dayBookings_.find(prmDate);
    if (booking == dayBookings_.end())
    {
        // A day's first booking needs staffing in force; without it the call throws with the date.
        const PDResources* resourcesP = GetEffectiveResources(prmDate);
        if (resourcesP == nullptr)
            throw PDException(PD_E_NO_EFFECTIVE_RESOURCE, prmDate.AsString());
        // A flow line beyond the staffed count is ignored, and no record is created for it.
        if (prmFlowLine > resourcesP->GetNumberOfFlowlines())
            return;
        // The record is sized by the line count at creation, so later staffing changes do not
        // resize it.
        booking = dayBookings_.emplace(prmDate, PDDayBooking(resourcesP->GetNumberOfFlowlines())).first;
    }
    PDDayBooking& record = booking->second;
    if (prmFlowLine > record.entryCount)
        return;
    BookingEntry(record, prmPolicy, prmFromPlanner, index) += prmMinutes.Value();
    // An ERP booking zeroes the planner figure for the same line and policy, so the planner's
    // minutes stop counting once ERP minutes arrive.
    if (!prmFromPlanner)
        BookingEntry(record, prmPolicy, true, index) = 0.0;
}

const PDDayBooking* PDProductionCell::FindDayBooking(const HCDateEx& prmDate) const
{
    auto booking = dayBookings_.find(prmDate);
    return booking != dayBookings_.end() ? &booking->second : nullptr;
}

void PDProductionCell::SetDayTimeStamp(const HCDateEx& prmDate, const HCDateTimeEx& prmTime)
{
    // Overwrites any earlier stamp of the day.
    dayTimeStamps_[prmDate] = prmTime;
}

HCDateTimeEx PDProductionCell::GetDayTimeStamp(const HCDateEx& prmDate) const
{
    auto pos = dayTimeStamps_.find(prmDate);
    // An unstamped day reads as minimum, so it never counts as changed.
    return pos == dayTimeStamps_.end() ? HCDateTimeEx::minimum : pos->second;
}

void PDProductionCell::TouchDay(const HCDateEx& prmDate)
{
    // The day gets a new stamp from PDChangeStamp::Past, computed from its current one.
    SetDayTimeStamp(prmDate, PDChangeStamp::Past(GetDatabaseP(), GetDayTimeStamp(prmDate)));
}

bool PDProductionCell::HasChangedSince(const HCDateEx& prmStartDate, int32_t prmDays,
                                       const HCDateTimeEx& prmStamp) const
{
    // A span of zero or fewer days has nothing to compare.
    if (prmDays < 1)
        return false;
    // A change of the cell as a whole (a kanban held, released or completed) shows on every day of
    // the cell: a board of many days sees it as a board of one day does.
    if (cellTimeStamp_ > prmStamp)
        return true;
    // Day numbers, so that a long horizon cannot run past the last date.
    const int64_t lastDay = int64_t{prmStartDate.GetDayNumber()} + prmDays - 1;
    // Walks the ordered map from the start day. Example: start day number N with 7 days covers N
    // to N + 6.
    for (auto pos = dayTimeStamps_.lower_bound(prmStartDate);
         pos != dayTimeStamps_.end() && pos->first.GetDayNumber() <= lastDay; ++pos)
    {
        if (pos->second > prmStamp)
            return true;
    }
    return false;
}

bool PDProductionCell::HasKanbanChangedSince(const HCDateTimeEx& prmStamp) const
{
    // The kanban-left stamp covers kanbans that are gone; the scan covers active kanbans updated
    // after the stamp.
    return kanbanLeftStamp_ > prmStamp ||
           PDRelation::FindActive(productionKanbanPV_, [&](const PDProductionKanban* prmKanbanP)
                                  { return prmKanbanP->GetLastUpdate() > prmStamp; }) != nullptr;
}

bool PDProductionCell::HasChangedSince(const HCDateTimeEx& prmStamp) const
{
    if (!dayTimeStamps_.empty())
    {
        const HCDateEx& first = dayTimeStamps_.begin()->first;
        // The span runs from the first to the last stamped day, clamped so the count fits the day
        // parameter.
        const int64_t days =
            int64_t{dayTimeStamps_.rbegin()->first.GetDayNumber()} - first.GetDayNumber() + 1;
        if (HasChangedSince(first, static_cast<int32_t>(std::min<int64_t>(days, INT32_MAX)), prmStamp))
            return true;
    }
    // The cell stamp and the kanbans are checked even when no day carries a stamp.
    return cellTimeStamp_ > prmStamp || HasKanbanChangedSince(prmStamp);
}

PDLineBalanceInfo* PDProductionCell::FindScheduleLineBalance(const HCString& prmId,
                                                             const PDProductionKanban& prmKanban,
                                                             const wchar_t* prmItemCheck,
                                                             const wchar_t* prmSource, int prmLine) const
{
    const PDItem* itemP = prmKanban.GetItemP();
    // A multi-model cell needs the kanban's item. Without one, the caller's own check text, source
    // and line are logged and nothing is returned.
    if (itemP == nullptr && GetProductionCellType() == PD_MULTI_MODEL_CELL)
    {
        LogAssertion(prmItemCheck, prmSource, prmLine);
        return nullptr;
    }
    // Without an item, the lookup gets an empty code.
    return FindLineBalanceInfo(prmId, itemP != nullptr ? itemP->GetCode() : HCString());
}

PDLineBalanceInfo* PDProductionCell::ChooseLineBalance(const HCDateEx& prmDate, const PDItem* prmItemP) const
{
    const HCString* itemCodeP = prmItemP != nullptr ? &prmItemP->GetCode() : nullptr;
    auto ofItem = [&](const PDLineBalanceInfo* prmLineBalanceP)
    {
        // With no item asked for, every line balance qualifies.
        if (itemCodeP == nullptr)
            return true;
        if (prmLineBalanceP->GetItemP() == nullptr)
        {
            // An itemless line balance met during an item lookup is logged and rejected.
            LogAssertion(L"*iterLB != NULL && (*iterLB)->GetItemP() != NULL", PD_SOURCE, __LINE__);
            return false;
        }
        return SameCode(prmLineBalanceP->GetItemP()->GetCode(), *itemCodeP);
    };

    // What the day's scheduled work runs at, once the day's capacity is built, holds over staffing.
    if (const PDDailyBucket* bucketP = FindDailyBucket(prmDate))
    {
        const HCPointerVector<PDSchedule>& schedulePV = bucketP->GetSchedulePV();
        // The line balance a schedule gives the day; none from another day's schedule, nor a
        // removed or lapsed one.
        auto givenBy = [&](const PDSchedule* prmScheduleP) -> PDLineBalanceInfo*
        {
            // Only schedules dated on the day give a balance, so late schedules gathered into a
            // board's first day do not.
            if (prmScheduleP == nullptr || prmScheduleP->GetDate() != prmDate)
                return nullptr;
            PDLineBalanceInfo* lineBalanceP = prmScheduleP->GetLineBalanceInfoP();
            if (lineBalanceP == nullptr || lineBalanceP->IsRemoved() || !lineBalanceP->IsInForce(prmDate))
                return nullptr;
            return lineBalanceP;
        };
        if (lookupScopes_ == 0)
        {
            // Without a scope, the first schedule in bucket order with a usable balance, and with
            // the item's code when one is given, decides.
            for (const PDSchedule* scheduleP : schedulePV)
            {
                PDLineBalanceInfo* lineBalanceP = givenBy(scheduleP);
                if (lineBalanceP != nullptr &&
                    (itemCodeP == nullptr || KanbanItemHasCode(scheduleP, *itemCodeP)))
                    return lineBalanceP;
            }
        }
        else
        {
            HeldSearch& held = heldSearches_[prmDate];
            // Within a scope, the scan resumes where it last stopped. The first call reads the
            // whole list, and later calls only consult what was recorded.
            for (; held.searched < schedulePV.size(); ++held.searched)
            {
                const PDSchedule* scheduleP = schedulePV[held.searched];
                PDLineBalanceInfo* lineBalanceP = givenBy(scheduleP);
                if (lineBalanceP == nullptr)
                    continue;
                if (held.anyP == nullptr)
                    held.anyP = lineBalanceP;
                const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
                const PDItem* itemP = kanbanP != nullptr ? kanbanP->GetItemP() : nullptr;
                if (itemP != nullptr)
                    heldCodeSearches_.TryEmplace(DayCode{prmDate.GetDayNumber(), itemP->GetCode().str()},
                                                 lineBalanceP);
            }
            if (itemCodeP == nullptr && held.anyP != nullptr)
                return held.anyP;
            if (itemCodeP != nullptr)
            {
                if (PDLineBalanceInfo** foundP =
                        heldCodeSearches_.Find(DayCode{prmDate.GetDayNumber(), itemCodeP->str()}))
                    return *foundP;
            }
        }
    }

    // Then staffing: the line balance for the operators a line has, or else the default.
    auto byStaffing = [&]() -> PDLineBalanceInfo*
    {
        // Within a scope, an item's candidates narrow to those filed under its code.
        const std::span<PDLineBalanceInfo* const> candidates =
            itemCodeP != nullptr ? LineBalancesToRead(*itemCodeP) : lineBalancePV_;
        const PDResources* resourcesP = GetEffectiveResources(prmDate);
        if (resourcesP == nullptr)
            return nullptr;
        // A record without flow lines staffs no line: the default stands in.
        if (resourcesP->GetNumberOfFlowlines() == 0)
            LogAssertion(L"GetNumberOfFlowlines() > 0", PD_SOURCE, __LINE__);
        else
        {
            // Rounds up: 7 operators on 3 lines give 3 per line. Zero operators give 0, which is
            // raised to 1.
            auto operatorsPerLine =
                static_cast<uint32_t>(std::ceil(static_cast<double>(resourcesP->GetNumberOfOperators()) /
                                                static_cast<double>(resourcesP->GetNumberOfFlowlines())));
            if (operatorsPerLine == 0)
                operatorsPerLine = 1;
            if (PDLineBalanceInfo* staffedP = PDRelation::FindActive(
                    candidates,
                    [&](const PDLineBalanceInfo* prmLineBalanceP)
                    {
                        return ofItem(prmLineBalanceP) && prmLineBalanceP->IsInForce(prmDate) &&
                               prmLineBalanceP->GetNumberOfOperators() == operatorsPerLine;
                    }))
                return staffedP;
        }
        // The item's default line balance is used when no staffing match exists.
        return PDRelation::FindActive(candidates, [&](const PDLineBalanceInfo* prmLineBalanceP)
                                      { return ofItem(prmLineBalanceP) && prmLineBalanceP->IsDefault(); });
    };
    if (lookupScopes_ > 0 && itemCodeP == nullptr)
    {
        // Lookups without an item are held per date, a null result included, so the staffing
        // search runs once per day per scope.
        auto [pos, added] = heldAnyLineBalances_.try_emplace(prmDate, nullptr);
        if (added)
            pos->second = byStaffing();
        return pos->second;
    }
    if (itemCodeP == nullptr)
        return byStaffing();
    // Lookups with an item are held per item object and day while a scope is open.
    return Held<PDLineBalanceInfo>(lookupScopes_, heldLineBalances_,
                                   HeldKey{prmItemP, prmDate.GetDayNumber()}, byStaffing);
}

void PDProductionCell::WriteDumpLine(std::wostream& prmStream) const
{
    // Fields are written in fixed order. A missing calendar fails the assertion and writes an
    // empty code.
    PDDumpLine(prmStream)
        .Quoted(code_)
        .Quoted(description_)
        .Quoted(PD_ASSERT(calendarP_ != NULL) ? calendarP_->GetCode() : HCString())
        .Whole(GetProductionCellType())
        .Real(extraTime_)
        .YesNo(allowDueDateChange_);
}
