// The write-backs: the planner's schedule changes written into the ERP and committed.
#include "boi/PDBOISchedule.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIIterator.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOIScheduleShared.h"
#include "boi/PDScheduleFlowLineLess.h"
#include "model/PDDailyBucket.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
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

// LogAssertion calls in this file name this source, the same one every part of the schedule loader
// logs under.
#define PD_SOURCE PDBOIScheduleShared::theSource

using PDBOIScheduleShared::RefuseUnplaced;

namespace
{
// The checks every write-back makes before the ERP is asked.
void RequirePlaced(const PDSchedule& prmSchedule)
{
    // The kanban is checked before the cell, so a schedule lacking both is refused under the
    // kanban's check. RefuseUnplaced logs and throws, so nothing after a failed check runs.
    if (prmSchedule.GetProductionKanbanP() == nullptr)
        RefuseUnplaced(prmSchedule, L"pkP != NULL", __LINE__);
    if (prmSchedule.GetProductionCellP() == nullptr)
        RefuseUnplaced(prmSchedule, L"prmScheduleP->GetProductionCellP()", __LINE__);
}

// Formats the date directly as year-month-day. HasChanged and ScheduleKanban compare this text
// with the record's sdat text, so the two must share one format.
HCString DayText(const HCDateEx& prmDate)
{
    return prmDate.AsString(L"%Y-%m-%d");
}

// The date as the ERP's schedule and the log lines take it: empty for the open dates.
HCString DateText(const HCDateEx& prmDate)
{
    HCString text;
    DateToString(prmDate, text, L"%Y-%m-%d");
    return text;
}

// Narrows the kanban's sequence number to int for the ERP arguments and the log formats. The
// kanban is dereferenced without a check, so callers must have made sure the schedule has one.
int KanbanSeqNo(const PDSchedule& prmSchedule)
{
    return static_cast<int>(prmSchedule.GetProductionKanbanP()->GetSeqNo());
}

// A registration with the manager for the enumeration of dispid 124.
int32_t Register(IDispatch* prmManagerP, const PDSchedule& prmSchedule)
{
    // Registers the schedule under its three-part key: kanban id, kanban sequence number and
    // schedule sequence number. The records registered this way are what ForEachRegistered walks
    // later. Callers treat any status but 0 as a failed registration.
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    return PDBOIClass::CallStatus(prmManagerP, D::Schedules::Register,
                                  {Variant(kanbanP->GetKanbanId().str()),
                                   Variant(int32_t{KanbanSeqNo(prmSchedule)}),
                                   Variant(int32_t{prmSchedule.GetSeqNo()})});
}

// The production order number of a record; a status the ERP answers other than 0 refuses the
// write-back before anything else of it is written.
void WriteOrderNumber(IDispatch* prmRecordP, const HCDouble& prmNumber)
{
    // Written before the flow line or date, so a refused number throws before anything else
    // reaches the record and before any commit.
    const int32_t status =
        PDBOIClass::CallStatus(prmRecordP, D::Schedules::SetPono, {Variant(prmNumber.Value())});
    if (status != 0)
        throw PDException(PD_E_SCHEDULE_COMMIT,
                          HCString::Formatted(L"%d||The ERP refused the production order number.||",
                                              static_cast<int>(status)));
}

// The ERP's status goes first in the message text, ahead of the separators, as in
// WriteOrderNumber.
[[noreturn]] void RefuseRenumbering(int32_t prmStatus)
{
    throw PDException(PD_E_SCHEDULE_COMMIT, HCString::Formatted(L"%d||The ERP refused the renumbering.||",
                                                                static_cast<int>(prmStatus)));
}
} // namespace

// Walks the records the manager holds registered, in the order the collection gives them. Both the
// collection and each element pass through Required before use. The callback returns false to stop
// the walk early.
void PDBOISchedule::ForEachRegistered(const std::function<bool(IDispatch*)>& prmRecord)
{
    const ComPtr<IDispatch> recordsP =
        PDBOIDispatch::Object(GetManagerP(), D::Schedules::Registered, {}, DISPATCH_PROPERTYGET);
    PDBOIIterator records;
    records.Attach(PDBOIDispatch::Required(recordsP));
    while (records.HasMoreElements())
    {
        const ComPtr<IDispatch> recordP = records.NextElement();
        if (!prmRecord(PDBOIDispatch::Required(recordP)))
            return;
    }
}

// Registers only this schedule, then looks at the first registered record alone, because the
// callback returns false at once. A record comes back only when that first one carries the
// schedule's key. A refused registration or a mismatch yields null.
ComPtr<IDispatch> PDBOISchedule::FetchRegistered(PDSchedule& prmSchedule)
{
    ComPtr<IDispatch> recordP;
    if (Register(GetManagerP(), prmSchedule) == 0)
        ForEachRegistered(
            [&](IDispatch* prmRecordP)
            {
                if (IsSameSchedule(&prmSchedule, prmRecordP))
                    recordP = ComPtr<IDispatch>(prmRecordP);
                return false;
            });
    return recordP;
}

// The ERP's check and save run through CommitEdits, with PD_E_SCHEDULE_COMMIT as the error code
// handed to it.
void PDBOISchedule::Commit()
{
    CommitEdits(D::Schedules::Check, D::Schedules::Save, PD_E_SCHEDULE_COMMIT);
}

// A record matches only when all three key parts agree: kanban id text, kanban sequence number and
// schedule sequence number.
bool PDBOISchedule::IsSameSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pk != NULL", __LINE__);
    return PDBOIDispatch::Text(prmRecordP, D::Schedules::kbid) == kanbanP->GetKanbanId() &&
           PDBOIDispatch::Long(prmRecordP, D::Schedules::kbsq) == static_cast<int32_t>(kanbanP->GetSeqNo()) &&
           PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq) == prmScheduleP->GetSeqNo();
}

// Only the completed quantity, the day and the flow line count here. A record whose scheduled
// quantity, cell, duration or line balance alone differs still takes a new number in
// RescheduleFlowLine.
bool PDBOISchedule::HasChanged(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    return Differs(PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua), prmScheduleP->GetCompletedQty()) ||
           PDBOIDispatch::Text(prmRecordP, D::Schedules::sdat) != DayText(prmScheduleP->GetDate()) ||
           PDBOIDispatch::Long(prmRecordP, D::Schedules::flln) != prmScheduleP->GetFlowline();
}

// The order is: recheck the kanban, load the record, check the schedule, write, commit.
// CheckSchedule throws whenever the record differs from the model, so the writes are reached only
// when the model already matched the ERP.
void PDBOISchedule::ScheduleKanban(PDSchedule* prmScheduleP, const HCDouble& prmProductionOrderNumber,
                                   const HCDateEx& prmDate, const int& prmFlowLine)
{
    RequirePlaced(*prmScheduleP);
    // The kanban as the board showed it: placing it must not pass over what another ERP user made
    // of it (a hold, a completion, its quantities).
    KanbanLoader().Recheck(prmScheduleP->GetProductionKanbanP());
    ComPtr<IDispatch> recordP;
    // Either fills recordP or throws; a missing open record removes the schedule from the model
    // first. So recordP is set from here on.
    LoadScheduleRecord(prmScheduleP, recordP);
    CheckSchedule(prmScheduleP, recordP.get());
    IDispatch* record = recordP.get();
    WriteOrderNumber(record, prmProductionOrderNumber);
    PDBOIDispatch::Call(record, D::Schedules::SetFlln, {Variant(int32_t{prmFlowLine})});
    HCString dateText;
    // The date is written only when the record's day differs. Otherwise dateText stays empty, and
    // the log line shows an empty date.
    if (PDBOIDispatch::Text(record, D::Schedules::sdat) != DayText(prmDate))
    {
        dateText = DayText(prmDate);
        PDBOIDispatch::Call(record, D::Schedules::SetSdat, {Variant(dateText.str())});
    }
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    LogMessage(
        HCString::Formatted(L"Update of Prod Sequence: KanbanId:%s, seqNo:%d, schSeqNo:%d, FlowLine:%d, "
                            L"ProdSeqNo:%f, Date:%s",
                            kanbanP->GetKanbanId().c_str(), KanbanSeqNo(*prmScheduleP),
                            static_cast<int>(prmScheduleP->GetSeqNo()), prmFlowLine,
                            prmProductionOrderNumber.Value(), dateText.c_str()),
        2);
    // Nothing written to the record is kept until this commit. Every throw above leaves the ERP
    // record unsaved.
    Commit();
}

// Renumbers the open schedules of one flow line on one day of a cell from 1 upward, in
// PDScheduleFlowLineLess order. Records another ERP user changed keep their numbers, and schedules
// the ERP no longer lists in turn leave the flow line. Returns 0 when the day has no bucket;
// failures throw.
int PDBOISchedule::RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                      const int& prmFlowLine)
{
    // The day's bucket is generated first so that GetDailyBucket can find it.
    prmCellP->GenerateDailyBucket(prmDate, prmDate);
    PDDailyBucket bucket;
    if (!prmCellP->GetDailyBucket(prmDate, bucket))
        return 0;
    std::vector<PDSchedule*> work;
    for (PDSchedule* scheduleP : bucket.GetSchedulePV())
    {
        if (scheduleP->GetFlowline() == prmFlowLine && scheduleP->IsOpen())
            work.push_back(scheduleP);
    }
    // The schedules are registered in this order, and the walk below expects their records back in
    // the same order.
    std::sort(work.begin(), work.end(), PDScheduleFlowLineLess());
    // Numbers left pending by an earlier call that did not finish are never taken.
    for (PDSchedule* scheduleP : work)
    {
        if (scheduleP->GetProductionKanbanP() == nullptr)
            RefuseUnplaced(*scheduleP, L"(*itr)->GetProductionKanbanP() != NULL", __LINE__);
        // Clearing every pending number first means only numbers set during this call's walk can
        // be taken at the end.
        scheduleP->SetPendingProductionOrderNumber(HCDouble());
    }

    HandBusComponent();
    for (PDSchedule* scheduleP : work)
    {
        // Any refused registration aborts before a single number is written.
        if (const int32_t status = Register(GetManagerP(), *scheduleP); status != 0)
            RefuseRenumbering(status);
    }
    // The model moves only once the ERP has saved the numbers.
    std::vector<PDSchedule*> leaving;
    // Starts at 0, so the first unchanged record gets 1. A changed record consumes no number: the
    // next unchanged one takes the following value.
    int counter = 0;
    auto cursor = work.begin();
    ForEachRegistered(
        [&](IDispatch* record)
        {
            // Example: work holds A, B, C and the records arrive as A, C. A matches and gets 1.
            // For C, B is skipped into leaving, then C matches and gets 2. Schedules left after
            // the last record are not added to leaving.
            for (; cursor != work.end(); ++cursor)
            {
                PDSchedule* scheduleP = *cursor;
                if (!IsSameSchedule(scheduleP, record))
                {
                    leaving.push_back(scheduleP);
                    continue;
                }
                // A record another ERP user changed keeps its number.
                if (!HasChanged(scheduleP, record))
                {
                    ++counter;
                    // The pending number is set before the ERP's status is known. A refusal throws
                    // before the commit, and the final loop that takes pending numbers is never
                    // reached.
                    scheduleP->SetPendingProductionOrderNumber(HCDouble(counter));
                    const int32_t status =
                        CallStatus(record, D::Schedules::SetPono, {Variant(static_cast<double>(counter))});
                    LogMessage(HCString::Formatted(
                                   L"Reschedule of Prod Sequence: KanbanId:%s, seqNo:%d, schSeqNo:%d, "
                                   L"FlowLine:%d, ProdSeqNo:%f",
                                   scheduleP->GetProductionKanbanP()->GetKanbanId().c_str(),
                                   KanbanSeqNo(*scheduleP), static_cast<int>(scheduleP->GetSeqNo()),
                                   static_cast<int>(scheduleP->GetFlowline()), static_cast<double>(counter)),
                               2);
                    if (status != 0)
                        RefuseRenumbering(status);
                }
                ++cursor;
                break;
            }
            // The walk stops once every schedule has been consumed, so extra records are never
            // read.
            return cursor != work.end();
        });
    // The model is touched only after this commit, so a refused save leaves its flow lines and
    // numbers as they were.
    Commit();
    for (PDSchedule* scheduleP : leaving)
    {
        // A schedule with no record at its place is shown off the flow line, with no order number.
        scheduleP->SetFlowline(0);
        scheduleP->SetProductionOrderNumber(HCDouble());
    }
    for (PDSchedule* scheduleP : work)
    {
        if (scheduleP->GetPendingProductionOrderNumber().Value() >= HCDouble::thePrecision)
            scheduleP->SetProductionOrderNumber(scheduleP->GetPendingProductionOrderNumber());
    }
    // Always 0. Every failure leaves by an exception instead.
    return 0;
}

int PDBOISchedule::SetLineBalance(HCString prmCellCode, const HCDateEx& prmDate,
                                  PDLineBalanceInfo* prmLineBalanceInfoP, const HCString& prmItemCode)
{
    // A null line balance is logged as an assertion and refused before the ERP is asked.
    if (prmLineBalanceInfoP == nullptr)
    {
        LogAssertion(L"prmLineBalanceInfoP != NULL", PD_SOURCE, __LINE__);
        throw PDException(PD_E_NO_LINE_BALANCE, prmCellCode);
    }
    const HCString dateText = DayText(prmDate);
    const HCString& lineBalanceId = prmLineBalanceInfoP->GetLineBalanceId();
    LogMessage(HCString::Formatted(L"Update of lineBalance: Cell:%s, Date:%s, LineBalance:%s, Item:%s",
                                   prmCellCode.c_str(), dateText.c_str(), lineBalanceId.c_str(),
                                   prmItemCode.c_str()),
               2);
    // The choice is then sent to the ERP as four texts: cell code, day, line balance id and item
    // code.
    HandBusComponent();
    const ComPtr<IDispatch> resultP =
        PDBOIDispatch::Object(GetManagerP(), D::Schedules::ChooseLineBalance,
                              {Variant(prmCellCode.str()), Variant(dateText.str()),
                               Variant(lineBalanceId.str()), Variant(prmItemCode.str())});
    // Any error flag other than 0 throws PD_E_COM_ERROR. It carries the ERP's first message, or a
    // fixed text when the answer has none.
    IDispatch* result = PDBOIDispatch::Required(resultP);
    // Accepted: the ERP has applied the choice itself.
    if (PDBOIDispatch::Long(result, ErpDispid::Answers::LineBalanceErrorFlag) == 0)
        return 0;
    throw PDException(PD_E_COM_ERROR,
                      FirstMessage(result, L"The ERP refused the line balance without a message."));
}

// This method has the same gate as ScheduleKanban: placed, kanban rechecked, record loaded and
// checked unchanged. It then books the quantity in the ERP and updates the model.
int PDBOISchedule::CompletedQuantity(PDSchedule* prmScheduleP, const double& prmQuantity,
                                     const int& prmFlowLine, double& prmCompletedHours)
{
    RequirePlaced(*prmScheduleP);
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    KanbanLoader().Recheck(kanbanP);
    ComPtr<IDispatch> recordP;
    LoadScheduleRecord(prmScheduleP, recordP);
    CheckSchedule(prmScheduleP, recordP.get());
    LogMessage(
        HCString::Formatted(L"Completing Quantity: KanbanId:%s, seqNo:%d, scheduleSeqNo:%d, Quantity:%f, "
                            L"FlowLine:%d",
                            kanbanP->GetKanbanId().c_str(), KanbanSeqNo(*prmScheduleP),
                            static_cast<int>(prmScheduleP->GetSeqNo()), prmQuantity, prmFlowLine),
        2);
    // The move to the flow line the work was done on and the quantity are saved together: an ERP
    // that refuses either keeps neither, and the ERP splits the moved record.
    if (PDBOIDispatch::Long(recordP.get(), D::Schedules::fllnSecond) != prmFlowLine)
        PDBOIDispatch::Call(recordP.get(), D::Schedules::SetFlln, {Variant(int32_t{prmFlowLine})});
    // The quantity and any flow line change sit on the same record until this one commit.
    PDBOIDispatch::Call(recordP.get(), D::Schedules::SetCqua, {Variant(prmQuantity)});
    Commit();
    // The model's flow line moves only after the ERP has saved the booking.
    prmScheduleP->SetFlowline(prmFlowLine);
    try
    {
        // A failure here comes after the commit, so the ERP already holds the booking. It
        // therefore only requests a refresh, and the call still returns 0.
        TakeCompletedQuantity(*prmScheduleP, prmQuantity, prmFlowLine, prmCompletedHours);
    }
    catch (const ComError&)
    {
        // The ERP holds the booking already: the next pass brings what could not be read now.
        GetDatabaseP()->RequestRefresh();
    }
    catch (const PDException&)
    {
        GetDatabaseP()->RequestRefresh();
    }
    return 0;
}

void PDBOISchedule::TakeCompletedQuantity(PDSchedule& prmSchedule, double prmQuantity, int prmFlowLine,
                                          double& prmCompletedHours)
{
    PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    PDProductionCell* cellP = prmSchedule.GetProductionCellP();
    HCDateEx today;
    GetCurrentDate(today);
    // Minutes are booked only for a schedule dated today, on a flow line of 0 or more, with a
    // positive quantity.
    if (prmSchedule.GetDate() == today && prmFlowLine >= 0 && prmQuantity > 0.0)
        BookCompletedPart(prmSchedule, today, prmCompletedHours);

    // The rest the ERP split off the schedule; none when all of it is made.
    const ComPtr<IDispatch> openP = FetchOpenRecord(prmSchedule);
    // When an open record remains, it is copied onto this schedule. The cell is re-sorted because
    // the copy may have changed its date.
    if (openP)
    {
        kanbanP->SetCompletionBooked(true);
        CopyFromTRV(&prmSchedule, openP.get());
        cellP->SortSchedules();
    }
    else
        GetDatabaseP()->RemoveObject(&prmSchedule);
    // What its open schedules do not hold is made (all of it once the ERP holds none).
    HCDouble open;
    // Removed and closed schedules are skipped. Example: a kanban of 100 with open schedules of 30
    // and 20 gets a completed quantity of 50.
    for (const PDSchedule* scheduleP : kanbanP->GetSchedulePV())
    {
        if (!scheduleP->IsRemoved() && scheduleP->IsOpen())
            open = open + scheduleP->GetScheduledQty();
    }
    kanbanP->SetCompletedQuantity(kanbanP->GetQuantity() - open);
    // Something of it is made, as the ERP's kanban shows.
    kanbanP->SetStatus(PD_KANBAN_IN_PROCESS);
}

void PDBOISchedule::BookCompletedPart(PDSchedule& prmSchedule, const HCDateEx& prmToday,
                                      double& prmCompletedHours)
{
    // The record under the schedule's own key is its completed part now; its minutes are booked
    // as the change list books them, under the same key, so that the next pass books nothing more.
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    // FetchRegistered looks only at the first registered record. When it is missing or shows no
    // completed quantity, nothing is booked, prmCompletedHours is left as it was, and a refresh is
    // requested.
    const ComPtr<IDispatch> partP = FetchRegistered(prmSchedule);
    if (!partP || HCDouble(PDBOIDispatch::Real(partP.get(), D::Schedules::cqua)).IsZero())
    {
        GetDatabaseP()->RequestRefresh();
        return;
    }
    // The hours come through RecordHours, rounded to 15 significant digits. Book takes minutes, so
    // 1.5 hours books 90.
    const double hours = PDBOIScheduleShared::RecordHours(partP.get());
    Book(KeyOf(kanbanP->GetKanbanId(), KanbanSeqNo(prmSchedule), prmSchedule.GetSeqNo(), prmToday),
         prmSchedule.GetProductionCellP(), kanbanP->GetPolicy(),
         PDBOIDispatch::Long(partP.get(), D::Schedules::flln), hours * 60.0);
    prmCompletedHours = hours;
}

// Brings the ERP's records of just-written schedules into the model. Schedules without a kanban
// are dropped. Registration statuses are ignored, and each record is matched against any schedule
// still left, in whatever order the records arrive.
void PDBOISchedule::TakeWritten(const std::vector<PDSchedule*>& prmSchedules)
{
    std::vector<PDSchedule*> left;
    for (PDSchedule* scheduleP : prmSchedules)
    {
        if (scheduleP->GetProductionKanbanP() != nullptr)
            left.push_back(scheduleP);
    }
    if (left.empty())
        return;
    try
    {
        HandBusComponent();
        for (PDSchedule* scheduleP : left)
            Register(GetManagerP(), *scheduleP);
        ForEachRegistered(
            [&](IDispatch* prmRecordP)
            {
                const auto found = std::find_if(left.begin(), left.end(),
                                                [&](PDSchedule* prmScheduleP)
                                                { return IsSameSchedule(prmScheduleP, prmRecordP); });
                if (found != left.end())
                {
                    TakeRecord(**found, prmRecordP);
                    // Erasing the match keeps a second record with the same key from being taken
                    // twice. The walk stops once none remain.
                    left.erase(found);
                }
                return !left.empty();
            });
    }
    catch (const ComError&)
    {
    }
    // The change is the ERP's already: the next pass brings what the model could not take now.
    if (!left.empty())
        GetDatabaseP()->RequestRefresh();
}

// The day and cell are read before the copy so the method can tell whether the record moved the
// schedule.
void PDBOISchedule::TakeRecord(PDSchedule& prmSchedule, IDispatch* prmRecordP)
{
    const HCDateEx date = prmSchedule.GetDate();
    PDProductionCell* shownCellP = prmSchedule.GetProductionCellP();
    try
    {
        // The boards are stamped only when a field they show changed. A failed copy requests a
        // refresh and skips the re-sort.
        if (CopyChangedByOthers(&prmSchedule, prmRecordP))
            StampLearned(prmSchedule, shownCellP);
    }
    catch (const PDException&)
    {
        GetDatabaseP()->RequestRefresh();
        return;
    }
    catch (const ComError&)
    {
        GetDatabaseP()->RequestRefresh();
        return;
    }
    PDProductionCell* cellP = prmSchedule.GetProductionCellP();
    // The cell is re-sorted only when the date moved and the schedule still has a cell.
    if (prmSchedule.GetDate() != date && cellP != nullptr)
        cellP->SortSchedules();
}

// Writes the planner's order numbers, flow lines and dates for the effective schedules of the
// given production kanbans. Each record is checked first, then the whole batch is committed once
// and read back.
void PDBOISchedule::SchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    std::vector<PDProductionKanban*> kanbans;
    for (PDKanban* kanbanP : prmKanbanPV)
    {
        // Kanbans of other kinds are dropped without notice.
        if (auto* productionP = dynamic_cast<PDProductionKanban*>(kanbanP))
            kanbans.push_back(productionP);
    }
    // Writing.
    std::vector<PDSchedule*> work;
    for (PDProductionKanban* kanbanP : kanbans)
    {
        PDSchedule* scheduleP = kanbanP->GetEffectivePDSchedule(true);
        // A kanban with no effective schedule refuses the whole request before the ERP is asked.
        if (scheduleP == nullptr)
            throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, kanbanP->GetKeyText());
        RequirePlaced(*scheduleP);
        work.push_back(scheduleP);
    }
    HandBusComponent();
    // A move the ERP never got must not be stamped as made: refused before the commit.
    const auto refuse = [this](const PDSchedule& prmSchedule)
    {
        GetDatabaseP()->RequestRefresh();
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, prmSchedule.GetProductionKanbanP()->GetKeyText());
    };
    for (PDSchedule* scheduleP : work)
    {
        if (Register(GetManagerP(), *scheduleP) != 0)
            refuse(*scheduleP);
    }
    // The records must come back in exactly the order the schedules were registered. The first
    // mismatch refuses the request, so records[i] always belongs to work[i].
    auto cursor = work.begin();
    std::vector<ComPtr<IDispatch>> records;
    if (!work.empty())
        ForEachRegistered(
            [&](IDispatch* record)
            {
                if (!IsSameSchedule(*cursor, record))
                    refuse(**cursor);
                records.emplace_back(record);
                return ++cursor != work.end();
            });
    // Fewer records than schedules is refused the same way, naming the first schedule left without
    // one.
    if (cursor != work.end())
        refuse(**cursor);
    // Every record is compared before anything is written: a schedule another ERP user changed
    // refuses the whole request, naming its kanban, with nothing written.
    for (std::size_t i = 0; i < work.size(); ++i)
        CheckSchedule(work[i], records[i].get());
    // The move takes a schedule off its flow line, as the board shows it: the ERP's record follows.
    for (std::size_t i = 0; i < work.size(); ++i)
    {
        PDSchedule* scheduleP = work[i];
        IDispatch* record = records[i].get();
        // The order number and the flow line are written only when they differ, and a refused
        // order number throws before the commit.
        if (Differs(PDBOIDispatch::Real(record, D::Schedules::pono), scheduleP->GetProductionOrderNumber()))
            WriteOrderNumber(record, scheduleP->GetProductionOrderNumber());
        if (PDBOIDispatch::Long(record, D::Schedules::flln) != scheduleP->GetFlowline())
            PDBOIDispatch::Call(record, D::Schedules::SetFlln, {Variant(int32_t{scheduleP->GetFlowline()})});
        // The date is always written; an open date goes to the ERP as empty text.
        const HCString dateText = DateText(scheduleP->GetDate());
        PDBOIDispatch::Call(record, D::Schedules::SetSdat, {Variant(dateText.str())});
        LogMessage(HCString::Formatted(
                       L"Scheduler Assistant Update: KanbanId:%s, seqNo:%d, scheduleSeqNo:%d, "
                       L"scheduleDate:%s",
                       scheduleP->GetProductionKanbanP()->GetKanbanId().c_str(), KanbanSeqNo(*scheduleP),
                       static_cast<int>(scheduleP->GetSeqNo()), dateText.c_str()),
                   2);
    }
    Commit();
    try
    {
        // The moves are already committed, so a failed read-back only requests a refresh and never
        // undoes them.
        VerifyAssistantUpdate(kanbans);
    }
    catch (const ComError&)
    {
        // The ERP holds the moves already: the next pass brings what could not be read now.
        GetDatabaseP()->RequestRefresh();
    }
    catch (const PDException&)
    {
        GetDatabaseP()->RequestRefresh();
    }
}

void PDBOISchedule::VerifyAssistantUpdate(const std::vector<PDProductionKanban*>& prmKanbans)
{
    // Verification: the ERP's line balance and duration of every schedule written, logged where they
    // differ from the model's, and then the model's, as the change list would bring them; the
    // kanbans keep their own dates, which a date written to a schedule does not move. It writes
    // nothing, so nothing is saved.
    std::vector<PDSchedule*> work;
    // Registration statuses are not checked here. A schedule the ERP did not register shows up as
    // a mismatch in the walk.
    for (PDProductionKanban* kanbanP : prmKanbans)
    {
        if (PDSchedule* scheduleP = kanbanP->GetEffectivePDSchedule(true))
        {
            work.push_back(scheduleP);
            Register(GetManagerP(), *scheduleP);
        }
    }
    auto cursor = work.begin();
    if (!work.empty())
        ForEachRegistered(
            [&](IDispatch* record)
            {
                PDSchedule* scheduleP = *cursor;
                // The first record out of order stops the walk with a log line. The schedules not
                // yet reached are left to the refresh below.
                if (!IsSameSchedule(scheduleP, record))
                {
                    LogMessage(L"Different schedule found...", 2);
                    return false;
                }
                const HCString keyText = scheduleP->GetProductionKanbanP()->GetKeyText();
                const HCString erpLineBalance = PDBOIDispatch::Text(record, D::Schedules::lbid);
                const PDLineBalanceInfo* lineBalanceP = scheduleP->GetLineBalanceInfoP();
                const HCString lineBalance =
                    lineBalanceP != nullptr ? lineBalanceP->GetLineBalanceId() : HCString();
                const double erpDuration = PDBOIDispatch::Real(record, D::Schedules::dutn);
                const wchar_t* banner = L"*************************** ERROR **********************";
                // When both differ, only the line balance mismatch is logged, because of the
                // else-if.
                if (erpLineBalance != lineBalance)
                {
                    LogMessage(banner, 2);
                    LogMessage(
                        HCString::Formatted(L"LB different in TRV and PD: kanban:%s, TRV LB:%s, PD LB:%s, "
                                            L"OldDate: %s, NewDate:%s",
                                            keyText.c_str(), erpLineBalance.c_str(), lineBalance.c_str(),
                                            DateText(scheduleP->GetOldDate()).c_str(),
                                            DateText(scheduleP->GetDate()).c_str()),
                        2);
                }
                else if (DurationDiffers(erpDuration, scheduleP->GetDurationInUnit()))
                {
                    LogMessage(banner, 2);
                    LogMessage(HCString::Formatted(
                                   L"Duration different in TRV and PD: kanban:%s, TRV Duration:%f, "
                                   L"PD Duration:%f, OldDate: %s, NewDate:%s",
                                   keyText.c_str(), erpDuration, scheduleP->GetDurationInUnit().Value(),
                                   DateText(scheduleP->GetOldDate()).c_str(),
                                   DateText(scheduleP->GetDate()).c_str()),
                               2);
                }
                // After logging, the record itself is taken into the model, so the model ends with
                // the ERP's line balance and duration.
                TakeRecord(*scheduleP, record);
                return ++cursor != work.end();
            });
    if (cursor != work.end())
        GetDatabaseP()->RequestRefresh();
    // The loader is looked up here without KanbanLoader's throw. Without it, the kanbans are
    // simply not handed on to TakeWritten.
    if (auto* kanbansP =
            dynamic_cast<PDBOIProductionKanban*>(GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_KANBAN)))
    {
        for (PDProductionKanban* kanbanP : prmKanbans)
            kanbansP->TakeWritten(*kanbanP);
    }
}
