// The change list: the ERP's schedule changes applied to the model, and the booking ledger.
#include "boi/PDBOISchedule.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIIterator.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOIScheduleShared.h"
#include "model/PDDailyBucket.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanbanChange.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"

#include "erp/dispids/Answers.h"
#include "erp/dispids/Schedules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace D = ErpDispid;

#define PD_SOURCE PDBOIScheduleShared::theSource

using PDBOIScheduleShared::ErpHours;
using PDBOIScheduleShared::FindLineBalance;

// Key fields: "kbid" as a text range of width 12, and "kbsq" and "sseq" as ranges with an empty
// lower bound. Eight value columns follow. ApplyNotification tests which of them a notification
// carries.
const PDBOIClass::NetListPlan* PDBOISchedule::GetNetListPlan() const
{
    static const NetListPlan plan{
        L"kvpcd006",
        D::Schedules::ChangeList,
        D::Schedules::RowAction,
        D::Schedules::RowCompanion,
        {TextRange(L"kbid", 12), {L"kbsq", L"", L"9999999999"}, {L"sseq", L"", L"9999999999"}},
        {{L"kbid", D::Schedules::kbid},
         {L"kbsq", D::Schedules::kbsq, ColumnType::Long},
         {L"sseq", D::Schedules::sseq, ColumnType::Long}},
        {{L"sdat", D::Schedules::sdat, ColumnType::Date},
         {L"cell", D::Schedules::cell},
         {L"lbid", D::Schedules::lbid},
         {L"dutn", D::Schedules::dutn, ColumnType::Real},
         {L"flln", D::Schedules::flln, ColumnType::Long},
         {L"pono", D::Schedules::pono, ColumnType::Real},
         {L"squa", D::Schedules::squa, ColumnType::Real},
         {L"cqua", D::Schedules::cqua, ColumnType::Real}}};
    return &plan;
}

PDBOISchedule::BookingKey PDBOISchedule::KeyOf(const HCString& prmKanbanId, int32_t prmKanbanSeqNo,
                                               int32_t prmSeqNo, const HCDateEx& prmDate)
{
    // The date enters the key as its day number, so two bookings match by day alone. The id is
    // stored as a std::wstring inside the tuple.
    return {prmKanbanId.str(), prmKanbanSeqNo, prmSeqNo, prmDate.GetDayNumber()};
}

void PDBOISchedule::Book(const BookingKey& prmKey, PDProductionCell* prmCellP, int32_t prmPolicy,
                         int32_t prmFlowLine, double prmMinutes)
{
    auto pos = bookings_.find(prmKey);
    if (pos != bookings_.end() && (pos->second.cellCode != prmCellP->GetCellId() ||
                                   pos->second.policy != prmPolicy || pos->second.flowLine != prmFlowLine))
    {
        TakeBack(prmKey);
        pos = bookings_.end();
    }
    // With the same placement, only the difference is added. For example, 30 booked and 45
    // reported adds 15; 45 reported again adds nothing.
    const double booked = pos != bookings_.end() ? pos->second.minutes : 0.0;
    const HCDouble difference(prmMinutes - booked);
    if (!difference.IsZero())
        prmCellP->AddComplDurationInMinutes(HCDateEx::FromDayNumber(std::get<3>(prmKey)), difference,
                                            prmPolicy, static_cast<unsigned>(prmFlowLine), false);
    // The entry is always overwritten with the new total, even when nothing was added.
    bookings_[prmKey] = {prmCellP->GetCellId(), prmPolicy, prmFlowLine, prmMinutes};
}

void PDBOISchedule::TakeBack(const BookingKey& prmKey)
{
    // With no entry for the key, nothing is changed.
    const auto pos = bookings_.find(prmKey);
    if (pos == bookings_.end())
        return;
    const Booking booking = pos->second;
    // The entry is erased before the reversal. The cell is looked up again by its code, and if the
    // model no longer has that cell, the booking is dropped without a reversal.
    bookings_.erase(pos);
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(booking.cellCode);
    if (cellP != nullptr && !HCDouble(booking.minutes).IsZero())
        cellP->AddComplDurationInMinutes(HCDateEx::FromDayNumber(std::get<3>(prmKey)),
                                         HCDouble(-booking.minutes), booking.policy,
                                         static_cast<unsigned>(booking.flowLine), false);
}

// One change-list notification for a schedule. It updates the booking ledger first, then removes,
// creates or updates the model schedule, stamps the boards that show it and re-sorts the cell it
// ends on.
void PDBOISchedule::ApplyNotification(PDNotification* prmNotificationP)
{
    PDTimer timer;
    const PDNotification& notification = *prmNotificationP;
    const PDNotification::FieldMap& keys = notification.GetKeyFields();
    const PDNotification::FieldMap& values = notification.GetValueFields();
    const auto carries = [&](const wchar_t* prmName) { return notification.HasValueField(prmName); };
    const HCString kanbanId = FieldText(keys, L"kbid");
    const int32_t kanbanSeqNo = FieldLong(keys, L"kbsq");
    const auto seqNo = static_cast<int16_t>(FieldLong(keys, L"sseq"));
    const HCDateEx date = FieldDate(values, L"sdat");
    const HCString cellCode = FieldText(values, L"cell");
    const double completed = FieldReal(values, L"cqua");
    // A completed quantity below the precision counts as nothing completed.
    const bool completedSome = std::fabs(completed) >= HCDouble::thePrecision;
    PDDatabase* databaseP = GetDatabaseP();
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(
        databaseP->FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    // A notification for a kanban the model lacks is ignored, including its booking.
    if (kanbanP == nullptr)
        return;
    // Only an active schedule of the kanban with the same schedule sequence is matched.
    PDSchedule* scheduleP = PDRelation::FindActive(kanbanP->GetSchedulePV(), [seqNo](const PDSchedule* prmP)
                                                   { return prmP->GetSeqNo() == seqNo; });
    PDProductionCell* cellP = databaseP->FindProductionCell(cellCode);
    HCDateEx boardDate;
    // The board date is read fresh for each notification rather than taken from the load's
    // boardDate_.
    GetCurrentDate(boardDate);
    // The key uses the board date, not the record's date, matching the key LoadRecord builds.
    const BookingKey bookingKey = KeyOf(kanbanId, kanbanSeqNo, seqNo, boardDate);
    bool changed = false;
    bool resort = false;
    PDProductionCell* sortedCellP = cellP;
    switch (notification.GetAction())
    {
    case PD_NOTIFY_INSERT:
    case PD_NOTIFY_UPDATE:
    {
        kanbanP->SetCompletionBooked(true);
        // A completed part counts on the board date while the ERP holds it there, as a load books it:
        // one moved to another day, or with nothing completed any more, takes back what it booked.
        const bool countsToday = date == boardDate && completedSome && cellP != nullptr;
        // Booking needs both "dutn" and "flln" in the notification; one lacking either leaves the
        // existing booking as it is. A record moved off the board date, or no longer completed,
        // takes its booking back only when the notification carries "sdat".
        if (countsToday && carries(L"dutn") && carries(L"flln"))
            Book(bookingKey, cellP, kanbanP->GetPolicy(), FieldLong(values, L"flln"),
                 ErpHours(FieldReal(values, L"dutn")) * 60.0);
        else if (!countsToday && carries(L"sdat"))
            TakeBack(bookingKey);
        // The scheduled quantity equal to the completed one, within the precision, means the
        // schedule is done.
        if (scheduleP != nullptr && !Differs(FieldReal(values, L"squa"), HCDouble(completed)))
        {
            // Completed in full: only its minutes count from now on.
            PDProductionCell* ownCellP = scheduleP->GetProductionCellP();
            // The cell is captured before removal so it can be re-sorted. The early return skips
            // the change stamp.
            databaseP->RemoveObject(scheduleP);
            if (ownCellP != nullptr)
                ownCellP->SortSchedules();
            return;
        }
        // A schedule always has its cell: none is made without one, and one keeps its own.
        const auto unknownCell = [&](const wchar_t* prmOutcome)
        {
            LogMessage(HCString::Formatted(L"Schedule %s:%d:%d names an unknown production cell \"%s\": %s",
                                           kanbanId.c_str(), static_cast<int>(kanbanSeqNo),
                                           static_cast<int>(seqNo), cellCode.c_str(), prmOutcome),
                       1);
        };
        if (scheduleP == nullptr)
        {
            // A record with something completed never creates a model schedule, consistent with
            // LoadRecord.
            if (completedSome)
                return;
            if (cellP == nullptr)
            {
                unknownCell(L"not created");
                return;
            }
            std::unique_ptr<PDSchedule> newP = NewRecordObject<PDSchedule>();
            scheduleP = newP.get();
            scheduleP->SetProductionKanbanP(kanbanP);
            scheduleP->SetTimeUnit(PD_HOURS);
            scheduleP->SetSeqNo(seqNo);
            AddRecordObject(std::move(newP));
            // A new schedule always counts as changed and re-sorts its cell.
            changed = resort = true;
        }
        else if (cellP == nullptr && carries(L"cell"))
            unknownCell(L"its cell is kept");
        // The former cell and date are captured before any change, so the day the schedule left
        // can be stamped.
        PDProductionCell* formerCellP = scheduleP->GetProductionCellP();
        const HCDateEx formerDate = scheduleP->GetDate();
        if (carries(L"cell") && cellP != nullptr)
            changed |= scheduleP->SetProductionCellP(cellP);
        sortedCellP = scheduleP->GetProductionCellP();
        // Looked up on the cell the schedule now stands on, whether new or kept.
        if (carries(L"lbid") && sortedCellP != nullptr)
        {
            PDLineBalanceInfo* lineBalanceP =
                FindLineBalance(*sortedCellP, FieldText(values, L"lbid"), *kanbanP, seqNo, __LINE__);
            changed |= lineBalanceP != scheduleP->GetLineBalanceInfoP();
            scheduleP->SetLineBalanceInfoP(lineBalanceP);
        }
        if (carries(L"sdat"))
        {
            changed |= date != scheduleP->GetDate();
            scheduleP->ChangeDate(date);
            // A carried date re-sorts the cell even when the date is unchanged.
            resort = true;
        }
        if (carries(L"dutn"))
        {
            // The figure the next start takes, also where the model's own differs from it by less
            // than the precision (a duration the model computed at a line balance).
            const HCDouble hours(ErpHours(FieldReal(values, L"dutn")));
            changed |= Differs(scheduleP->GetDurationInUnit(), hours);
            // Set even when within the precision, so the ERP's figure is what is kept.
            scheduleP->SetDuration(hours);
        }
        if (carries(L"flln"))
            changed |= scheduleP->SetFlowline(FieldLong(values, L"flln"));
        // Each UpdateReal call reports whether its field counts as a change, which is or-ed into
        // changed.
        changed |=
            UpdateReal(notification, L"pono", scheduleP->GetProductionOrderNumber(),
                       [&](const HCDouble& prmValue) { scheduleP->SetProductionOrderNumber(prmValue); });
        changed |= UpdateReal(notification, L"squa", scheduleP->GetScheduledQty(),
                              [&](const HCDouble& prmValue) { scheduleP->SetScheduledQty(prmValue); });
        changed |= UpdateReal(notification, L"cqua", scheduleP->GetCompletedQty(),
                              [&](const HCDouble& prmValue) { scheduleP->SetCompletedQty(prmValue); });
        if (changed)
        {
            // Wherever a board shows the kanban (a late schedule on the board date's, a held kanban
            // on every day's), and the day the schedule left, which shows it no more.
            PDKanbanChange change = PDKanbanChange::Learned(databaseP);
            change.Shown(*kanbanP);
            // A past date is clamped to the board date. For example, a schedule dated two days
            // before the board date stamps the board date's day.
            change.Day(sortedCellP, std::max(scheduleP->GetDate(), boardDate));
            // The former day is stamped only when the cell or the date moved.
            if (formerCellP != sortedCellP || formerDate != scheduleP->GetDate())
                change.Day(formerCellP, std::max(formerDate, boardDate));
            change.Stamp();
        }
        break;
    }
    case PD_NOTIFY_DELETE:
        // The booking is taken back even when the model holds no schedule, since completed records
        // book minutes without ever becoming schedules.
        TakeBack(bookingKey);
        if (scheduleP == nullptr)
            return;
        // The cell is read before removal so it can still be re-sorted afterwards.
        sortedCellP = scheduleP->GetProductionCellP();
        databaseP->RemoveObject(scheduleP);
        resort = true;
        break;
    default:
        // Any other action only asserts, then reaches the common end below without changes.
        LogAssertion(L"(\"Default assertion failed\", 0)", PD_SOURCE, __LINE__);
        break;
    }
    // Skipped when the schedule has no cell.
    if (resort && sortedCellP != nullptr)
        sortedCellP->SortSchedules();
    timer.LogElapsed(HCString::Formatted(L"NetList Call End %-18s", GetDisplayName()), 2, false);
}
