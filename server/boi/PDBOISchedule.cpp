// The load: the schedules of the ERP's records, and the open record of a kanban.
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

// This file's assertions and log source use the same tag as the change list's.
#define PD_SOURCE PDBOIScheduleShared::theSource

using PDBOIScheduleShared::FindLineBalance;
using PDBOIScheduleShared::RecordHours;

PDBOISchedule::PDBOISchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdSchedules.SchedulesManager", D::Schedules::BusComponent,
                 D::Schedules::Load, D::Schedules::Save)
{
}

PDObj* PDBOISchedule::NewObject(const bool& prmReuse)
{
    // The reuse flag is passed straight through to MakeObject.
    return MakeObject<PDSchedule>(prmReuse);
}

std::vector<Variant> PDBOISchedule::QueryArguments() const
{
    return {Variant(L""),        Variant(Zs(12)),        Variant(int32_t{0}), Variant(int32_t{32767}),
            Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOISchedule::BeginLoad()
{
    // Taken once per load, so every record of the load is compared against the same day.
    GetCurrentDate(boardDate_);
}

void PDBOISchedule::LoadRecord(IDispatch* prmRecordP)
{
    const double completed = PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua);
    // Only a record with nothing completed becomes a model schedule. A partly or fully completed
    // one only books minutes below.
    if (completed == 0.0)
    {
        std::unique_ptr<PDSchedule> scheduleP = NewRecordObject<PDSchedule>();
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
    // An unknown kanban is logged and the record skipped, so the load goes on. CopyFromTRV throws
    // instead.
    if (kanbanP == nullptr)
    {
        PDTimer().LogElapsed(L"Unknown Kanban Error from LoadAllObjects Function in PDBOISchedule", 2, true);
        return;
    }
    // RecordHours gives hours. For example, 1.5 h becomes 90 minutes.
    const double minutes = RecordHours(prmRecordP) * 60.0;
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq);
    // Keyed by kanban id, kanban sequence, schedule sequence and board date, the same key the
    // change list builds. A later report of the same record therefore books only the difference
    // instead of doubling the minutes.
    Book(KeyOf(kanbanId, kanbanSeqNo, seqNo, boardDate_), cellP, kanbanP->GetPolicy(), flowLine, minutes);
}

bool PDBOISchedule::CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    // All fields are read and every partner looked up before the first setter runs, so an
    // exception leaves the schedule untouched.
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
        // The exception carries the kanban id and sequence as its key text.
        throw PDException(PD_E_KANBAN_NOT_FOUND, KeyText(kanbanId, kanbanSeqNo));
    }
    // The line balance may come back null, in which case the schedule is left without one.
    // __LINE__ is passed for its log line.
    PDLineBalanceInfo* lineBalanceP = FindLineBalance(*cellP, lineBalanceId, *kanbanP, seqNo, __LINE__);
    const HCDouble duration(RecordHours(prmRecordP));
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const HCDouble productionOrder(PDBOIDispatch::Real(prmRecordP, D::Schedules::pono));
    const HCDouble scheduled(PDBOIDispatch::Real(prmRecordP, D::Schedules::squa));
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua));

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
    // Failures leave through exceptions, so a return always answers true.
    return true;
}

ComPtr<IDispatch> PDBOISchedule::FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo)
{
    // The ERP's FindOpen query, keyed by kanban id and kanban sequence.
    return FetchRecord(D::Schedules::FindOpen, {Variant(prmKanbanId.str()), Variant(prmKanbanSeqNo)});
}
