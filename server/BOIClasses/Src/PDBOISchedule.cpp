/*
 * Loads the ERP's schedule records into model schedules linked to a kanban, a cell and a line
 * balance. For records that are already completed in part or in full, it makes no object and
 * instead books today's minutes on the cell. It also writes board changes back to the ERP. Each
 * write-back first re-reads the record (LoadScheduleRecord) and compares it with the model
 * (CheckSchedule through RefreshFromTRV). On any difference the model follows the ERP and an
 * exception is thrown, so the caller acts again on fresh data. Write-backs that cover several
 * schedules register them with the manager, walk the registered records in the same order and
 * commit once. The bookings_ map keeps the minutes booked per kanban, schedule sequence and day,
 * so loads and change-list rows add only a difference or take a booking back.
 */
#include "PDBOISchedule.h"

#include "PDBOIDatabase.h"
#include "PDBOIIterator.h"
#include "PDBOIProductionKanban.h"
#include "PDDailyBucket.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDItem.h"
#include "PDLineBalanceInfo.h"
#include "PDLog.h"
#include "PDMeta.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"
#include "PDRelation.h"
#include "PDSchedule.h"
#include "PDTimer.h"

#include "erp/dispids/Answers.h"
#include "erp/dispids/Schedules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOISchedule"

namespace
{
// The line balance a schedule record names on its cell; none when the cell has none of it.
PDLineBalanceInfo* FindLineBalance(const PDProductionCell& prmCell, const HCString& prmLineBalanceId,
                                   const PDProductionKanban& prmKanban, int prmLine)
{
    // The expression text, source and caller's line travel with the lookup, so whatever the cell
    // reports names the caller's place in this file.
    return prmCell.FindScheduleLineBalance(prmLineBalanceId, prmKanban,
                                           L"prmScheduleP->GetProductionKanbanP() != NULL && "
                                           L"prmScheduleP->GetProductionKanbanP()->GetItemP() != NULL",
                                           PD_SOURCE, prmLine);
}
} // namespace

PDBOISchedule::PDBOISchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdSchedules.SchedulesManager", D::Schedules::BusComponent,
                 D::Schedules::Load, D::Schedules::Save)
{
}

PDObj* PDBOISchedule::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSchedule>(prmReuse);
}

std::vector<Variant> PDBOISchedule::QueryArguments() const
{
    return {Variant(L""),        Variant(Zs(12)),        Variant(int32_t{0}), Variant(int32_t{32767}),
            Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOISchedule::BeginLoad()
{
    // Fixed once per load, so every record of the load is compared with the same day even if the
    // load runs past midnight.
    GetCurrentDate(boardDate_);
}

// A record with cqua exactly 0 becomes a schedule object. Any other record makes no object and is
// booked only when its sdat is boardDate_. Example: cqua 2 dated today with dutn 1.5 books 90
// minutes on the cell for the kanban's policy and the record's flow line.
void PDBOISchedule::LoadRecord(IDispatch* prmRecordP)
{
    const double completed = PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua);
    if (completed == 0.0)
    {
        std::unique_ptr<PDSchedule> scheduleP = NewRecordObject<PDSchedule>();
        // CopyFromTRV throws for an unknown kanban or a line balance the cell lacks; the
        // unique_ptr then frees the object before it is ever added.
        CopyFromTRV(scheduleP.get(), prmRecordP);
        AddRecordObject(std::move(scheduleP));
        return;
    }
    // Completed in part or in full: only today's minutes count, booked on the cell's day.
    if (ReadDate(prmRecordP, D::Schedules::sdat) != boardDate_)
        return;
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, D::Schedules::cell));
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, D::Schedules::kbid);
    const int32_t kanbanSeqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::kbsq);
    auto* kanbanP =
        dynamic_cast<PDProductionKanban*>(FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    if (kanbanP == nullptr)
    {
        // Here an unknown kanban is only logged and the record skipped, while CopyFromTRV throws
        // for the same case.
        PDTimer().LogElapsed(L"Unknown Kanban Error from LoadAllObjects Function in PDBOISchedule", 2, true);
        return;
    }
    // dutn is in hours, so for example 0.25 becomes 15 minutes.
    const double minutes = PDBOIDispatch::Real(prmRecordP, D::Schedules::dutn) * 60.0;
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq);
    // The key carries boardDate_'s day number, so a later load or change-list row for the same
    // record replaces these minutes instead of adding to them.
    Book(KeyOf(kanbanId, kanbanSeqNo, seqNo, boardDate_), cellP, kanbanP->GetPolicy(), flowLine, minutes);
}

// Every field is read and every partner found before the first setter, so a throw (unknown kanban,
// line balance missing on the cell, or a failed read) leaves the schedule as it was. It returns
// true whenever it returns at all.
bool PDBOISchedule::CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, D::Schedules::kbid);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, D::Schedules::cell);
    const HCString lineBalanceId = PDBOIDispatch::Text(prmRecordP, D::Schedules::lbid);
    const int32_t kanbanSeqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::kbsq);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq);
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    const HCDateEx date = ReadDate(prmRecordP, D::Schedules::sdat);
    auto* kanbanP =
        dynamic_cast<PDProductionKanban*>(FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    if (kanbanP == nullptr)
    {
        PDTimer().LogElapsed(L"Unknown Kanban Error from CopyFromTRV Function in PDBOISChecule", 2, true);
        throw PDException(PD_E_KANBAN_NOT_FOUND, KeyText(kanbanId, kanbanSeqNo));
    }
    PDLineBalanceInfo* lineBalanceP = FindLineBalance(*cellP, lineBalanceId, *kanbanP, __LINE__);
    // The text joins cell, line balance id, kanban id, kanban sequence and schedule sequence with
    // "||".
    if (lineBalanceP == nullptr)
        throw PDException(PD_E_ERP_LINE_BALANCE_NOT_FOUND,
                          HCString::Formatted(L"%s||%s||%s||%d||%d", cellCode.c_str(), lineBalanceId.c_str(),
                                              kanbanId.c_str(), static_cast<int>(kanbanSeqNo),
                                              static_cast<int>(seqNo)));
    const HCDouble duration(PDBOIDispatch::Real(prmRecordP, D::Schedules::dutn));
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const HCDouble productionOrder(PDBOIDispatch::Real(prmRecordP, D::Schedules::pono));
    const HCDouble scheduled(PDBOIDispatch::Real(prmRecordP, D::Schedules::squa));
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua));

    // The schedule sequence is stored as int16_t, narrowed from the record's long.
    prmScheduleP->SetSeqNo(static_cast<int16_t>(seqNo));
    prmScheduleP->SetProductionCellP(cellP);
    prmScheduleP->SetDate(date);
    prmScheduleP->SetProductionKanbanP(kanbanP);
    prmScheduleP->SetLineBalanceInfoP(lineBalanceP);
    prmScheduleP->SetDuration(duration);
    // The ERP keeps durations in hours.
    prmScheduleP->SetTimeUnit(10);
    prmScheduleP->SetFlowline(flowLine);
    prmScheduleP->SetProductionOrderNumber(productionOrder);
    prmScheduleP->SetScheduledQty(scheduled);
    prmScheduleP->SetCompletedQty(completed);
    return true;
}

// Only the kanban's key is passed, not the schedule sequence. The returned record is whichever one
// the manager's FindOpen gives for that kanban, and an empty pointer means none. CompletedQuantity
// checks sseq where that matters.
ComPtr<IDispatch> PDBOISchedule::FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo)
{
    return FetchRecord(D::Schedules::FindOpen, {Variant(prmKanbanId.str()), Variant(prmKanbanSeqNo)});
}

// ---- Re-checks before a write-back

namespace
{
// Formats kanbanId:kanbanSeq:scheduleSeq, for example "K1:2:3"; a schedule without a kanban gives
// ":0:" followed by its sequence.
HCString ScheduleKeyText(const PDSchedule& prmSchedule)
{
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    return HCString::Formatted(L"%s:%d:%d", kanbanP != nullptr ? kanbanP->GetKanbanId().c_str() : L"",
                               kanbanP != nullptr ? static_cast<int>(kanbanP->GetSeqNo()) : 0,
                               static_cast<int>(prmSchedule.GetSeqNo()));
}

// A schedule the re-checks cannot place is refused once its check is logged; it is never used.
[[noreturn]] void RefuseUnplaced(const PDSchedule& prmSchedule, const wchar_t* prmExpression, int prmLine)
{
    // Logs first, then throws; [[noreturn]] lets callers go on as if the pointer they tested were
    // set.
    LogAssertion(prmExpression, PD_SOURCE, prmLine);
    throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, ScheduleKeyText(prmSchedule));
}

// Raises 0 to 1 but never lowers a 2, so the result keeps the worst outcome: 0 same, 1 differed
// and the model now follows, 2 not followable.
void Differed(int& prmResult)
{
    if (prmResult == 0)
        prmResult = 1;
}
} // namespace

// With a record found, prmRecordP holds it and the call returns. Otherwise it never returns
// normally. It re-reads the kanban, which per LoadKanban may itself throw and remove the kanban.
// It then throws PD_E_QUANTITY_WITHOUT_SCHEDULE when the kanban still has work open, or removes
// the schedule and throws a bare PD_E_TRV_DIFFERS.
void PDBOISchedule::LoadScheduleRecord(PDSchedule* prmScheduleP, ComPtr<IDispatch>& prmRecordP)
{
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    prmRecordP = FetchScheduleRecord(kanbanP->GetKanbanId(), static_cast<int32_t>(kanbanP->GetSeqNo()));
    if (prmRecordP)
        return;
    // Done before any of the throws below, so it happens whichever one follows.
    prmScheduleP->TouchCellDay();
    // The kanban loader comes from the meta's class table; a class of another type registered
    // there also gives null.
    auto* kanbansP = dynamic_cast<PDBOIProductionKanban*>(GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_KANBAN));
    if (kanbansP == nullptr)
        throw PDException(E_POINTER, L"The business-object loader of the write-back is missing");
    // prmRecordP is reused for the kanban's own record, which RefreshFromTRV then applies to the
    // kanban.
    kanbansP->LoadKanban(kanbanP, prmRecordP);
    kanbansP->RefreshFromTRV(kanbanP, prmRecordP.get());
    // The ERP agrees on the kanban and has no schedule for it: right only when it needs none.
    if (!kanbanP->IsOnHold() && kanbanP->GetStatus() != PD_KANBAN_COMPLETED &&
        kanbanP->GetRemainingQty().Value() >= HCDouble::thePrecision)
        throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, kanbanP->GetKeyText());
    // The kanban needs no schedule, so the stale one leaves the model and the caller sees a plain
    // difference.
    GetDatabaseP()->RemoveObject(prmScheduleP);
    throw PDException(PD_E_TRV_DIFFERS, HCString());
}

// Returns 0 when the record matches what the board shows, 1 when it differed and the schedule now
// follows it, and 2 when the record names a cell or line balance the model cannot find. The
// completed quantity is only compared here; CheckSchedule's CopyFromTRV copies it.
int PDBOISchedule::RefreshFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"prmSchedule.GetProductionKanbanP() != NULL", __LINE__);
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    if (cellP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"productionCellP != NULL", __LINE__);
    // The whole record first: a call that fails leaves the schedule as it was.
    const double completed = PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua);
    const double scheduled = PDBOIDispatch::Real(prmRecordP, D::Schedules::squa);
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, D::Schedules::cell);
    const HCDateEx date = ReadDate(prmRecordP, D::Schedules::sdat);
    const double duration = PDBOIDispatch::Real(prmRecordP, D::Schedules::dutn);
    const HCString lineBalanceId = PDBOIDispatch::Text(prmRecordP, D::Schedules::lbid);

    int result = 0;
    if (Differs(completed, prmScheduleP->GetCompletedQty()))
        Differed(result);
    if (Differs(scheduled, prmScheduleP->GetScheduledQty()))
    {
        Differed(result);
        prmScheduleP->SetScheduledQty(scheduled);
    }
    // The ERP's date, flow line, duration and line balance are what a pending move started from:
    // the move itself takes the schedule off its flow line, which the ERP learns only from its
    // write-back.
    const bool moving = kanbanP->IsBeingScheduled() && prmScheduleP->HasOldValues();
    // During a pending move, the comparison reads the old values and writes the ERP's values into
    // them, so the move's target stays untouched.
    const int32_t shownFlowLine = moving ? prmScheduleP->GetOldFlowline() : prmScheduleP->GetFlowline();
    if (flowLine != shownFlowLine)
    {
        // Placed on a flow line in the ERP: the work has begun.
        if (shownFlowLine == 0)
            kanbanP->SetStatus(PD_KANBAN_IN_PROCESS);
        Differed(result);
        if (moving)
            prmScheduleP->SetOldFlowline(flowLine);
        else
            prmScheduleP->SetFlowline(flowLine);
    }
    const PDProductionCell* shownCellP = cellP;
    // The lookup uses a right-trimmed copy of the record's cell code. A cell the model lacks sets
    // 2 and keeps the schedule's current cell.
    if (cellP->GetCellId() != cellCode)
    {
        Differed(result);
        HCString code = cellCode;
        code.RTrim();
        if (PDProductionCell* otherP = GetDatabaseP()->FindProductionCell(code))
        {
            prmScheduleP->SetProductionCellP(otherP);
            cellP = otherP;
        }
        else
            result = 2;
    }
    const PDItem* itemP = kanbanP->GetItemP();
    // A kanban without an item is only logged; the line-balance lookup below then runs with an
    // empty item code.
    if (itemP == nullptr)
        LogAssertion(L"prmSchedule.GetProductionKanbanP()->GetItemP() != NULL", PD_SOURCE, __LINE__);
    const HCString itemCode = itemP != nullptr ? itemP->GetCode() : HCString();
    const HCDateEx shownDate = moving ? prmScheduleP->GetOldDate() : prmScheduleP->GetDate();
    // Both in hours, the unit of the ERP's schedules.
    const HCDouble shownDuration =
        moving ? prmScheduleP->GetOldDuration() : prmScheduleP->GetDurationInUnit();
    PDLineBalanceInfo* shownP =
        moving ? prmScheduleP->GetOldLineBalanceInfoP() : prmScheduleP->GetLineBalanceInfoP();
    if (date != shownDate)
    {
        Differed(result);
        if (moving)
            prmScheduleP->SetOldDate(date);
        else
            prmScheduleP->ChangeDate(date);
    }
    if (Differs(duration, shownDuration))
    {
        Differed(result);
        if (moving)
            prmScheduleP->SetOldDuration(duration);
        else
        {
            prmScheduleP->SetDuration(duration);
            // A duration taken from the ERP is in its unit, so the time unit is reset to hours
            // with it.
            prmScheduleP->SetTimeUnit(PD_HOURS);
        }
    }
    if (!moving && shownP == nullptr)
        LogAssertion(L"prmSchedule.GetLineBalanceInfoP() != NULL", PD_SOURCE, __LINE__);
    // A line balance belongs to its cell: one of another cell is looked up again.
    if (shownP == nullptr || shownP->GetLineBalanceId() != lineBalanceId || cellP != shownCellP)
    {
        PDLineBalanceInfo* lineBalanceP = cellP->FindLineBalanceInfo(lineBalanceId, itemCode);
        if (lineBalanceP == nullptr)
            result = 2;
        else
        {
            Differed(result);
            if (moving)
                prmScheduleP->SetOldLineBalanceInfoP(lineBalanceP);
            else
                prmScheduleP->ChangeLineBalanceInfo(lineBalanceP);
        }
    }
    return result;
}

// Returns 0 only when the record matches; otherwise it always throws. A 2 requests a database
// refresh and throws PD_E_SCHEDULE_NOT_SYNCHRONIZED. A 1 copies the whole record onto the
// schedule, resorts the cell and touches the days the schedule left, then throws a bare
// PD_E_TRV_DIFFERS. A caller that gets past this call therefore works on a schedule that matches
// the ERP.
int PDBOISchedule::CheckSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    if (prmScheduleP->GetProductionKanbanP() == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    // Taken before the comparison, which already moves the schedule to the ERP's date.
    PDProductionCell* shownCellP = prmScheduleP->GetProductionCellP();
    const HCDateEx shownDate = prmScheduleP->GetDate();
    // Kept as text so it can be compared with the record's sdat text after the refresh.
    const HCString shownDateText = shownDate.AsString(L"%Y-%m-%d");
    const int result = RefreshFromTRV(prmScheduleP, prmRecordP);
    if (result == 0)
        return 0;
    PDDatabase* databaseP = GetDatabaseP();
    if (result == 2)
    {
        databaseP->RequestRefresh();
        prmScheduleP->TouchCellDay();
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, HCString());
    }
    try
    {
        // A throw here (unknown kanban or line balance) is reported as not synchronized, with the
        // original text, after a refresh is requested.
        CopyFromTRV(prmScheduleP, prmRecordP);
    }
    catch (const PDException& e)
    {
        databaseP->RequestRefresh();
        prmScheduleP->TouchCellDay();
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, e.GetText());
    }
    prmScheduleP->TouchCellDay();
    const bool dateMoved = shownDateText != PDBOIDispatch::Text(prmRecordP, D::Schedules::sdat);
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    if (dateMoved && cellP != nullptr)
        cellP->SortSchedules();
    // The boards of the day the schedule left see it go.
    if ((dateMoved || cellP != shownCellP) && shownCellP != nullptr)
    {
        HCDateEx today;
        GetCurrentDate(today);
        shownCellP->TouchDay(std::max(shownDate, today));
    }
    // The empty text means a difference with no kanban named; SchedulerAssistantUpdate relies on
    // this to add the kanban's key.
    throw PDException(PD_E_TRV_DIFFERS, HCString());
}

// ---- Write-backs

namespace
{
// The checks every write-back makes before the ERP is asked.
void RequirePlaced(const PDSchedule& prmSchedule)
{
    if (prmSchedule.GetProductionKanbanP() == nullptr)
        RefuseUnplaced(prmSchedule, L"pkP != NULL", __LINE__);
    if (prmSchedule.GetProductionCellP() == nullptr)
        RefuseUnplaced(prmSchedule, L"prmScheduleP->GetProductionCellP()", __LINE__);
}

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

int KanbanSeqNo(const PDSchedule& prmSchedule)
{
    // Dereferences the kanban without a test; every caller has already checked it through
    // RequirePlaced or LoadScheduleRecord.
    return static_cast<int>(prmSchedule.GetProductionKanbanP()->GetSeqNo());
}

// A registration with the manager for the enumeration of dispid 124.
int32_t Register(IDispatch* prmManagerP, const PDSchedule& prmSchedule)
{
    // Callers read a status of 0 as registered. Records registered this way come back through
    // ForEachRegistered, where callers match them in registration order.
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
    const int32_t status =
        PDBOIClass::CallStatus(prmRecordP, D::Schedules::SetPono, {Variant(prmNumber.Value())});
    if (status != 0)
        throw PDException(PD_E_SCHEDULE_COMMIT,
                          HCString::Formatted(L"%d||The ERP refused the production order number.||",
                                              static_cast<int>(status)));
}

[[noreturn]] void RefuseRenumbering(int32_t prmStatus)
{
    // The ERP's status leads the "||"-separated text.
    throw PDException(PD_E_SCHEDULE_COMMIT, HCString::Formatted(L"%d||The ERP refused the renumbering.||",
                                                                static_cast<int>(prmStatus)));
}
} // namespace

// Sorts by ascending production order number, where numbers less than thePrecision apart tie, and
// then by item code. A schedule without a kanban or item sorts with an empty code. Example: orders
// 2 and 5 give difference 3 > 0, so 2 comes first.
bool PDScheduleFlowLineLess::operator()(const PDSchedule* prmAP, const PDSchedule* prmBP) const
{
    const double difference =
        prmBP->GetProductionOrderNumber().Value() - prmAP->GetProductionOrderNumber().Value();
    if (std::fabs(difference) >= HCDouble::thePrecision)
        return difference > 0;
    const auto itemCode = [](const PDSchedule* prmScheduleP)
    {
        const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
        const PDItem* itemP = kanbanP != nullptr ? kanbanP->GetItemP() : nullptr;
        return itemP != nullptr ? itemP->GetCode() : HCString();
    };
    return itemCode(prmAP) < itemCode(prmBP);
}

// Gets the registered records as a property of the manager and hands each to prmRecord until it
// returns false or none are left. Each record and the collection pass through Required first.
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

void PDBOISchedule::Commit()
{
    // Check and then Save on the manager; failures are reported under PD_E_SCHEDULE_COMMIT.
    CommitEdits(D::Schedules::Check, D::Schedules::Save, PD_E_SCHEDULE_COMMIT);
}

bool PDBOISchedule::IsSameSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pk != NULL", __LINE__);
    // Matches on kanban id, kanban sequence and schedule sequence, with the id compared as exact
    // text.
    return PDBOIDispatch::Text(prmRecordP, D::Schedules::kbid) == kanbanP->GetKanbanId() &&
           PDBOIDispatch::Long(prmRecordP, D::Schedules::kbsq) == static_cast<int32_t>(kanbanP->GetSeqNo()) &&
           PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq) == prmScheduleP->GetSeqNo();
}

bool PDBOISchedule::HasChanged(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    // Only completed quantity, the day text and the flow line count; a record whose order number
    // or duration alone changed is not seen as changed.
    return Differs(PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua), prmScheduleP->GetCompletedQty()) ||
           PDBOIDispatch::Text(prmRecordP, D::Schedules::sdat) != DayText(prmScheduleP->GetDate()) ||
           PDBOIDispatch::Long(prmRecordP, D::Schedules::flln) != prmScheduleP->GetFlowline();
}

// Order of steps: placement check, fresh record, comparison (which throws on any difference), then
// the order number first, so a refused number stops the write before flow line or date. One commit
// follows. The model's schedule is not changed here.
void PDBOISchedule::ScheduleKanban(PDSchedule* prmScheduleP, const HCDouble& prmProductionOrderNumber,
                                   const HCDateEx& prmDate, const int& prmFlowLine)
{
    RequirePlaced(*prmScheduleP);
    ComPtr<IDispatch> recordP;
    LoadScheduleRecord(prmScheduleP, recordP);
    CheckSchedule(prmScheduleP, recordP.get());
    IDispatch* record = recordP.get();
    WriteOrderNumber(record, prmProductionOrderNumber);
    PDBOIDispatch::Call(record, D::Schedules::SetFlln, {Variant(int32_t{prmFlowLine})});
    HCString dateText;
    // The date is written only when it differs; otherwise dateText stays empty and the log shows
    // an empty date.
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
    Commit();
}

// Renumbers the open schedules of one cell, day and flow line as 1, 2, 3… in comparator order. It
// always returns 0, and failures throw.
int PDBOISchedule::RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                      const int& prmFlowLine)
{
    // The bucket is generated first so the day can be read; a day without a bucket renumbers
    // nothing.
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
    std::sort(work.begin(), work.end(), PDScheduleFlowLineLess());
    // Numbers left pending by an earlier call that did not finish are never taken.
    for (PDSchedule* scheduleP : work)
    {
        if (scheduleP->GetProductionKanbanP() == nullptr)
            RefuseUnplaced(*scheduleP, L"(*itr)->GetProductionKanbanP() != NULL", __LINE__);
        // Cleared so the final loop applies only numbers set during this call.
        scheduleP->SetPendingProductionOrderNumber(HCDouble());
    }

    HandBusComponent();
    for (PDSchedule* scheduleP : work)
    {
        // A refused registration throws before any number is written to the ERP.
        if (const int32_t status = Register(GetManagerP(), *scheduleP); status != 0)
            RefuseRenumbering(status);
    }
    // The model moves only once the ERP has saved the numbers.
    std::vector<PDSchedule*> leaving;
    int counter = 0;
    auto cursor = work.begin();
    // Records come back in registration order, but some may be missing. Each work schedule before
    // a matching record goes to leaving and is later taken off its flow line. Schedules past the
    // last record are neither numbered nor taken off. Example: work A, B, C with records A, C: A
    // gets 1, B leaves, C gets 2.
    ForEachRegistered(
        [&](IDispatch* record)
        {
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
                    // The number is kept pending and reaches the schedule only after the commit
                    // below succeeds.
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
            // Stops the walk once every work schedule has been handled.
            return cursor != work.end();
        });
    Commit();
    for (PDSchedule* scheduleP : leaving)
    {
        scheduleP->SetFlowline(0);
        scheduleP->SetProductionOrderNumber(HCDouble());
    }
    for (PDSchedule* scheduleP : work)
    {
        // A pending number below thePrecision marks a schedule that got no new number (a changed
        // record or one never reached), so its current number stays.
        if (scheduleP->GetPendingProductionOrderNumber().Value() >= HCDouble::thePrecision)
            scheduleP->SetProductionOrderNumber(scheduleP->GetPendingProductionOrderNumber());
    }
    return 0;
}

// Asks the manager to apply the line balance for the cell, day and item; the model is not changed
// here. A null line balance is logged and refused with the cell code, and a nonzero error flag
// throws with the ERP's first message.
int PDBOISchedule::SetLineBalance(HCString prmCellCode, const HCDateEx& prmDate,
                                  PDLineBalanceInfo* prmLineBalanceInfoP, const HCString& prmItemCode)
{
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
    HandBusComponent();
    const ComPtr<IDispatch> resultP =
        PDBOIDispatch::Object(GetManagerP(), D::Schedules::ChooseLineBalance,
                              {Variant(prmCellCode.str()), Variant(dateText.str()),
                               Variant(lineBalanceId.str()), Variant(prmItemCode.str())});
    IDispatch* result = PDBOIDispatch::Required(resultP);
    // Accepted: the ERP has applied the choice itself.
    if (PDBOIDispatch::Long(result, ErpDispid::Answers::LineBalanceErrorFlag) == 0)
        return 0;
    throw PDException(PD_E_COM_ERROR, FirstMessage(result));
}

// Books prmQuantity as completed on the ERP record, first moving the record to prmFlowLine when it
// is elsewhere, and then brings the model in line with the ERP. prmCompletedHours is set only when
// the schedule is dated today, the flow line is not negative and the quantity is positive;
// otherwise the caller's value is left unchanged.
int PDBOISchedule::CompletedQuantity(PDSchedule* prmScheduleP, const double& prmQuantity,
                                     const int& prmFlowLine, double& prmCompletedHours)
{
    RequirePlaced(*prmScheduleP);
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    ComPtr<IDispatch> recordP;
    LoadScheduleRecord(prmScheduleP, recordP);
    CheckSchedule(prmScheduleP, recordP.get());
    LogMessage(
        HCString::Formatted(L"Completing Quantity: KanbanId:%s, seqNo:%d, scheduleSeqNo:%d, Quantity:%f, "
                            L"FlowLine:%d",
                            kanbanP->GetKanbanId().c_str(), KanbanSeqNo(*prmScheduleP),
                            static_cast<int>(prmScheduleP->GetSeqNo()), prmQuantity, prmFlowLine),
        2);
    // A different flow line (read through fllnSecond) is committed on its own before the quantity
    // is written.
    if (PDBOIDispatch::Long(recordP.get(), D::Schedules::fllnSecond) != prmFlowLine)
    {
        PDBOIDispatch::Call(recordP.get(), D::Schedules::SetFlln, {Variant(int32_t{prmFlowLine})});
        Commit();
        prmScheduleP->SetFlowline(prmFlowLine);
        // The quantity goes on the record as the ERP holds it after the move.
        recordP = FetchScheduleRecord(kanbanP->GetKanbanId(), KanbanSeqNo(*prmScheduleP));
        // The re-fetched record must carry the same schedule sequence. Otherwise a refresh is
        // requested and the write stops, with the move already committed and the model's flow line
        // already set.
        if (!recordP || PDBOIDispatch::Long(recordP.get(), D::Schedules::sseq) != prmScheduleP->GetSeqNo())
        {
            GetDatabaseP()->RequestRefresh();
            throw PDException(PD_E_TRV_DIFFERS, HCString());
        }
    }
    else
        prmScheduleP->SetFlowline(prmFlowLine);
    PDBOIDispatch::Call(recordP.get(), D::Schedules::SetCqua, {Variant(prmQuantity)});
    Commit();

    HCDateEx today;
    GetCurrentDate(today);
    if (prmScheduleP->GetDate() == today && prmFlowLine >= 0 && prmQuantity > 0.0)
    {
        const HCDouble minutes = PDSchedule::ComputeDurationInMinutes(
            HCDouble(prmQuantity), kanbanP->GetItemP(), cellP, today, nullptr);
        // Minutes divided by 60, for example 90 minutes give 1.5 hours.
        prmCompletedHours = minutes.Value() * 0.016666666666666666;
        cellP->AddComplDurationInMinutes(today, minutes, kanbanP->GetPolicy(),
                                         static_cast<unsigned>(prmFlowLine), true);
    }

    // An open record still there means only part is made. The schedule takes the ERP's values, and
    // the kanban's completed quantity becomes its quantity less what is still scheduled. Example:
    // quantity 100 with 40 still scheduled gives 60 completed.
    const ComPtr<IDispatch> openP = FetchScheduleRecord(kanbanP->GetKanbanId(), KanbanSeqNo(*prmScheduleP));
    if (openP)
    {
        kanbanP->SetCompletionBooked(true);
        CopyFromTRV(prmScheduleP, openP.get());
        cellP->SortSchedules();
        kanbanP->SetCompletedQuantity(kanbanP->GetQuantity() - prmScheduleP->GetScheduledQty());
    }
    else
    {
        // The ERP holds no open schedule for the kanban any more: its whole quantity is made.
        kanbanP->RemoveOpenSchedule();
        kanbanP->SetCompletedQuantity(kanbanP->GetQuantity());
    }
    // Something of it is made, as the ERP's kanban shows.
    kanbanP->SetStatus(PD_KANBAN_IN_PROCESS);
    return 0;
}

// Writes the order number, flow line and date of each production kanban's effective schedule in
// one commit, in three passes: register and match every record, compare every record, then write.
// Kanbans of other types are skipped. A kanban without an effective schedule refuses the whole
// request before anything is registered.
void PDBOISchedule::SchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    std::vector<PDProductionKanban*> kanbans;
    for (PDKanban* kanbanP : prmKanbanPV)
    {
        if (auto* productionP = dynamic_cast<PDProductionKanban*>(kanbanP))
            kanbans.push_back(productionP);
    }
    // Writing.
    std::vector<PDSchedule*> work;
    for (PDProductionKanban* kanbanP : kanbans)
    {
        PDSchedule* scheduleP = kanbanP->GetEffectivePDSchedule(true);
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
    // Records must come back one per schedule and in the same order; a mismatch or a shortfall
    // requests a refresh and refuses the request.
    auto cursor = work.begin();
    std::vector<ComPtr<IDispatch>> records;
    if (!work.empty())
        ForEachRegistered(
            [&](IDispatch* record)
            {
                if (!IsSameSchedule(*cursor, record))
                    refuse(**cursor);
                // Kept at the same index as its schedule, for the comparison and write passes
                // below.
                records.emplace_back(record);
                return ++cursor != work.end();
            });
    // Fewer records than schedules: the first schedule without a record is named in the refusal.
    if (cursor != work.end())
        refuse(**cursor);
    // Every record is compared before anything is written: a schedule another ERP user changed
    // refuses the whole request, naming its kanban, with nothing written.
    for (std::size_t i = 0; i < work.size(); ++i)
    {
        try
        {
            CheckSchedule(work[i], records[i].get());
        }
        catch (const PDException& e)
        {
            // Only the bare PD_E_TRV_DIFFERS from CheckSchedule gets the kanban's key added; any
            // other error passes through unchanged.
            if (e.GetCode() != PD_E_TRV_DIFFERS || !e.GetText().empty())
                throw;
            throw PDException(PD_E_TRV_DIFFERS, work[i]->GetProductionKanbanP()->GetKeyText());
        }
    }
    // The move takes a schedule off its flow line, as the board shows it: the ERP's record follows.
    for (std::size_t i = 0; i < work.size(); ++i)
    {
        PDSchedule* scheduleP = work[i];
        IDispatch* record = records[i].get();
        // The order number and the flow line are written only when they differ, but the date is
        // always written, as an empty text for an open date.
        if (Differs(PDBOIDispatch::Real(record, D::Schedules::pono), scheduleP->GetProductionOrderNumber()))
            WriteOrderNumber(record, scheduleP->GetProductionOrderNumber());
        if (PDBOIDispatch::Long(record, D::Schedules::flln) != scheduleP->GetFlowline())
            PDBOIDispatch::Call(record, D::Schedules::SetFlln, {Variant(int32_t{scheduleP->GetFlowline()})});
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

    // Verification: the ERP's line balance and duration of every schedule written, logged where they
    // differ from the model's. It writes nothing, so nothing is saved.
    work.clear();
    // Built afresh from the kanbans after the commit; a kanban that no longer has an effective
    // schedule is left out of the check.
    for (PDProductionKanban* kanbanP : kanbans)
    {
        if (PDSchedule* scheduleP = kanbanP->GetEffectivePDSchedule(true))
        {
            work.push_back(scheduleP);
            Register(GetManagerP(), *scheduleP);
        }
    }
    if (work.empty())
        return;
    cursor = work.begin();
    ForEachRegistered(
        [&](IDispatch* record)
        {
            PDSchedule* scheduleP = *cursor;
            if (!IsSameSchedule(scheduleP, record))
            {
                LogMessage(L"Different schedule found...", 2);
                // A mismatch is logged and ends the walk, so the schedules after it are not
                // checked.
                return false;
            }
            const HCString keyText = scheduleP->GetProductionKanbanP()->GetKeyText();
            const HCString erpLineBalance = PDBOIDispatch::Text(record, D::Schedules::lbid);
            const PDLineBalanceInfo* lineBalanceP = scheduleP->GetLineBalanceInfoP();
            const HCString lineBalance =
                lineBalanceP != nullptr ? lineBalanceP->GetLineBalanceId() : HCString();
            const double erpDuration = PDBOIDispatch::Real(record, D::Schedules::dutn);
            const wchar_t* banner = L"*************************** ERROR **********************";
            // A line-balance difference is logged on its own; duration is compared only when the
            // line balances agree.
            if (erpLineBalance != lineBalance)
            {
                LogMessage(banner, 2);
                LogMessage(HCString::Formatted(L"LB different in TRV and PD: kanban:%s, TRV LB:%s, PD LB:%s, "
                                               L"OldDate: %s, NewDate:%s",
                                               keyText.c_str(), erpLineBalance.c_str(), lineBalance.c_str(),
                                               DateText(scheduleP->GetOldDate()).c_str(),
                                               DateText(scheduleP->GetDate()).c_str()),
                           2);
            }
            else if (Differs(erpDuration, scheduleP->GetDurationInUnit()))
            {
                LogMessage(banner, 2);
                LogMessage(
                    HCString::Formatted(L"Duration different in TRV and PD: kanban:%s, TRV Duration:%f, "
                                        L"PD Duration:%f, OldDate: %s, NewDate:%s",
                                        keyText.c_str(), erpDuration, scheduleP->GetDurationInUnit().Value(),
                                        DateText(scheduleP->GetOldDate()).c_str(),
                                        DateText(scheduleP->GetDate()).c_str()),
                    2);
            }
            return ++cursor != work.end();
        });
}

// ---- The change list

const PDBOIClass::NetListPlan* PDBOISchedule::GetNetListPlan() const
{
    // Keys are kbid, kbsq and sseq; the two sequence ranges are open below and bounded above by
    // the given text. The values are all the fields ApplyNotification reads.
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
    // Uses the day number rather than the date, so the key compares as plain values in the map.
    return {prmKanbanId.str(), prmKanbanSeqNo, prmSeqNo, prmDate.GetDayNumber()};
}

// Books only the difference between prmMinutes and what this key already holds, so a repeated
// record adds nothing. A key booked under another cell, policy or flow line is first taken back in
// full. Example: 60 booked and the record now says 90, so 30 is added; if instead the cell
// changed, 60 leave the old cell and 90 go to the new one.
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
    const double booked = pos != bookings_.end() ? pos->second.minutes : 0.0;
    const HCDouble difference(prmMinutes - booked);
    if (!difference.IsZero())
        prmCellP->AddComplDurationInMinutes(HCDateEx::FromDayNumber(std::get<3>(prmKey)), difference,
                                            prmPolicy, static_cast<unsigned>(prmFlowLine), false);
    // Stores the total rather than the difference, so the next call can work out its own
    // difference.
    bookings_[prmKey] = {prmCellP->GetCellId(), prmPolicy, prmFlowLine, prmMinutes};
}

// Removes the key's booking and subtracts its minutes from the cell it was booked on, found again
// by code. If that cell is no longer in the database, only the map entry goes.
void PDBOISchedule::TakeBack(const BookingKey& prmKey)
{
    const auto pos = bookings_.find(prmKey);
    if (pos == bookings_.end())
        return;
    // Copied before the erase, which invalidates pos.
    const Booking booking = pos->second;
    bookings_.erase(pos);
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(booking.cellCode);
    if (cellP != nullptr && !HCDouble(booking.minutes).IsZero())
        cellP->AddComplDurationInMinutes(HCDateEx::FromDayNumber(std::get<3>(prmKey)),
                                         HCDouble(-booking.minutes), booking.policy,
                                         static_cast<unsigned>(booking.flowLine), false);
}

// Applies one change-list row for a schedule. Insert and update book today's completed minutes,
// remove a schedule completed in full, create an uncompleted schedule the model lacks, and copy
// each field the row carries. Delete takes back the booking and removes the schedule. A row whose
// kanban the model lacks changes nothing. A changed schedule stamps its kanban and the cell days
// it left and joined.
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
    const bool completedSome = std::fabs(completed) >= HCDouble::thePrecision;
    PDDatabase* databaseP = GetDatabaseP();
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(
        databaseP->FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    if (kanbanP == nullptr)
        return;
    // Only the kanban's active schedules are searched, matched by schedule sequence.
    PDSchedule* scheduleP = PDRelation::FindActive(kanbanP->GetSchedulePV(), [seqNo](const PDSchedule* prmP)
                                                   { return prmP->GetSeqNo() == seqNo; });
    PDProductionCell* cellP = databaseP->FindProductionCell(cellCode);
    HCDateEx boardDate;
    GetCurrentDate(boardDate);
    // Keyed on today, as LoadRecord keys on boardDate_, so a load and a row for the same record on
    // the same day share one booking.
    const BookingKey bookingKey = KeyOf(kanbanId, kanbanSeqNo, seqNo, boardDate);
    bool changed = false;
    bool resort = false;
    PDProductionCell* sortedCellP = cellP;
    switch (notification.GetAction())
    {
    case PD_NOTIFY_INSERT:
    case PD_NOTIFY_UPDATE:
    {
        // Set for every insert or update of a known kanban, before any early return below.
        kanbanP->SetCompletionBooked(true);
        if (date == boardDate && completedSome && carries(L"dutn") && carries(L"flln") && cellP != nullptr)
            Book(bookingKey, cellP, kanbanP->GetPolicy(), FieldLong(values, L"flln"),
                 FieldReal(values, L"dutn") * 60.0);
        // squa equal to cqua, as Differs judges it, means the schedule is completed in full.
        if (scheduleP != nullptr && !Differs(FieldReal(values, L"squa"), HCDouble(completed)))
        {
            // Completed in full: only its minutes count from now on.
            PDProductionCell* ownCellP = scheduleP->GetProductionCellP();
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
            // A schedule the model lacks but the ERP reports as completed in part is not created;
            // only its booking above counts for it.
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
            // Created with hours as its unit, matching the dutn values copied below.
            scheduleP->SetTimeUnit(PD_HOURS);
            scheduleP->SetSeqNo(seqNo);
            AddRecordObject(std::move(newP));
            changed = resort = true;
        }
        else if (cellP == nullptr && carries(L"cell"))
            unknownCell(L"its cell is kept");
        PDProductionCell* formerCellP = scheduleP->GetProductionCellP();
        const HCDateEx formerDate = scheduleP->GetDate();
        // The cell changes only when the row carries a cell the database knows; otherwise the
        // schedule keeps the cell it has.
        if (carries(L"cell") && cellP != nullptr)
            changed |= scheduleP->SetProductionCellP(cellP);
        sortedCellP = scheduleP->GetProductionCellP();
        if (carries(L"lbid") && sortedCellP != nullptr)
        {
            PDLineBalanceInfo* lineBalanceP =
                FindLineBalance(*sortedCellP, FieldText(values, L"lbid"), *kanbanP, __LINE__);
            // A null lookup result is stored as well, and it counts as a change when the schedule
            // had a line balance before.
            changed |= lineBalanceP != scheduleP->GetLineBalanceInfoP();
            scheduleP->SetLineBalanceInfoP(lineBalanceP);
        }
        if (carries(L"sdat"))
        {
            changed |= date != scheduleP->GetDate();
            // Any carried date asks for a resort, whether or not the date changed.
            scheduleP->ChangeDate(date);
            resort = true;
        }
        // Each UpdateReal result is OR-ed into changed; it gets the field name, the current value
        // and a setter for the new value.
        changed |= UpdateReal(notification, L"dutn", scheduleP->GetDurationInUnit(),
                              [&](const HCDouble& prmValue) { scheduleP->SetDuration(prmValue); });
        if (carries(L"flln"))
            changed |= scheduleP->SetFlowline(FieldLong(values, L"flln"));
        changed |=
            UpdateReal(notification, L"pono", scheduleP->GetProductionOrderNumber(),
                       [&](const HCDouble& prmValue) { scheduleP->SetProductionOrderNumber(prmValue); });
        changed |= UpdateReal(notification, L"squa", scheduleP->GetScheduledQty(),
                              [&](const HCDouble& prmValue) { scheduleP->SetScheduledQty(prmValue); });
        changed |= UpdateReal(notification, L"cqua", scheduleP->GetCompletedQty(),
                              [&](const HCDouble& prmValue) { scheduleP->SetCompletedQty(prmValue); });
        if (changed)
        {
            const HCDateTimeEx now = ChangeStamp();
            kanbanP->SetLastUpdate(now);
            if (sortedCellP != nullptr)
                sortedCellP->SetDayTimeStamp(scheduleP->GetDate(), now);
            // The day it left shows it no more.
            if (formerCellP != nullptr && (formerCellP != sortedCellP || formerDate != scheduleP->GetDate()))
                formerCellP->SetDayTimeStamp(formerDate, now);
        }
        break;
    }
    case PD_NOTIFY_DELETE:
        // Taken back before the schedule lookup, so today's minutes of a deleted completed record
        // leave the cell even when the model has no such schedule.
        TakeBack(bookingKey);
        if (scheduleP == nullptr)
            return;
        sortedCellP = scheduleP->GetProductionCellP();
        databaseP->RemoveObject(scheduleP);
        resort = true;
        break;
    default:
        LogAssertion(L"(\"Default assertion failed\", 0)", PD_SOURCE, __LINE__);
        break;
    }
    // Resorts the cell the schedule ends on, or for a delete the cell it was on.
    if (resort && sortedCellP != nullptr)
        sortedCellP->SortSchedules();
    timer.LogElapsed(HCString::Formatted(L"NetList Call End %-18s", GetDisplayName()), 2, false);
}
