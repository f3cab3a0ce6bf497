#include "program/OstrelLevelingBoard.h"

#include "program/OstrelBoardKanbans.h"
#include "program/OstrelCallFrame.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDDailyBucket.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"
#include "model/PDItemCode.h"
#include "model/PDIterator.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDResources.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"
#include "model/PDXMLWriter.h"

#include "halcyn/HCDurationEx.h"

#include <algorithm>

namespace
{

HCDouble Hours(const HCDouble& prmMinutes)
{
    return prmMinutes / HCDouble(60.0);
}

// What is left of a share: an overbooked share shows nothing left rather than a negative figure.
HCDouble NotNegative(const HCDouble& prmValue)
{
    return prmValue.Value() <= -HCDouble::thePrecision ? HCDouble() : prmValue;
}

const PDSchedule* LastSchedule(const PDProductionKanban& prmKanban)
{
    const HCPointerVector<PDSchedule>& schedulePV = prmKanban.GetSchedulePV();
    for (auto pos = schedulePV.rbegin(); pos != schedulePV.rend(); ++pos)
    {
        if (*pos != nullptr && !(*pos)->IsRemoved())
        {
            return *pos;
        }
    }
    return nullptr;
}

// The last day any calendar of the plant holds; the minimum without any calendar line.
HCDateEx LastCalendarDay(const PDDatabase& prmDatabase)
{
    HCDateEx last = HCDateEx::minimum;
    if (const PDIterator<PDCalendar>* calendarsP = prmDatabase.GetCalendarIndexP())
    {
        for (const PDCalendar* calendarP : *calendarsP)
        {
            PDRelation::ForEachActive(calendarP->GetCalendarLinePV(), [&](const PDCalendarLines* prmLineP)
                                      { last = std::max(last, prmLineP->GetDate()); });
        }
    }
    return last;
}

class LevelingBoard
{
public:
    LevelingBoard(PDXMLWriter& prmWriter, PDProductionCell& prmCell, const HCDateEx& prmBoardDate)
        : writer_(prmWriter), cell_(prmCell), boardDate_(prmBoardDate)
    {
    }

    void EmptyDay(const HCDateEx& prmDay)
    {
        writer_.Open(1, L"Day")
            .Date(L"Date", prmDay)
            .Fixed(L"CapacityUsed", L"0")
            .Fixed(L"TotalCapacity", L"0")
            .Fixed(L"PercentOfReplenishment", L"0")
            .Fixed(L"Replenishment", L"0")
            .Fixed(L"FlowLineCount", L"0")
            .EndEmpty();
    }

    void Day(const PDDailyBucket& prmBucket)
    {
        const HCDateEx& day = prmBucket.GetDate();
        Figures(prmBucket);
        writer_.Line(2, L"<KanbanList>");
        for (const auto& [scheduleP, kanbanP] : OstrelBoardKanbans::OfBucket(prmBucket, L"kanbanP != NULL"))
        {
            if (kanbanP->IsOnHold())
            {
                continue;
            }
            // An open kanban shows on the day of its schedule in force; a completed one on the day
            // of its last schedule.
            const PDSchedule* shownP = kanbanP->GetStatus() == PD_KANBAN_COMPLETED
                                           ? LastSchedule(*kanbanP)
                                           : kanbanP->GetEffectivePDSchedule(true);
            if (shownP != scheduleP)
            {
                continue;
            }
            Scheduled(*kanbanP, *scheduleP, day);
        }
        if (day == boardDate_)
        {
            for (const PDProductionKanban* kanbanP : OstrelBoardKanbans::OnHold(cell_))
            {
                OnHold(*kanbanP, day);
            }
        }
        writer_.Line(2, L"</KanbanList>");
        writer_.Line(1, L"</Day>");
    }

private:
    void Figures(const PDDailyBucket& prmBucket)
    {
        const HCDouble capacity = Hours(prmBucket.GetCapacity());
        const HCDouble& percent = prmBucket.GetRepPercentage();
        const HCDouble repShare = (percent * capacity) / HCDouble(100.0);

        const HCDouble requiredOT = Hours(prmBucket.GetOneTimeLoad());
        const HCDouble consumedOT = Hours(prmBucket.GetOneTimeBooked());
        const HCDouble netRequiredOT = requiredOT - consumedOT;
        const HCDouble netAvailableOT = NotNegative(capacity - repShare - consumedOT);
        const HCDouble requiredREP = Hours(prmBucket.GetRepLoad());
        const HCDouble consumedREP = Hours(prmBucket.GetRepBooked());
        const HCDouble netRequiredREP = requiredREP - consumedREP;
        const HCDouble netAvailableREP = NotNegative(repShare - consumedREP);

        const PDResources* resourcesP = cell_.GetEffectiveResources(prmBucket.GetDate());
        writer_.Open(1, L"Day")
            .Date(L"Date", prmBucket.GetDate())
            .Real(L"TotRequiredOT", requiredOT)
            .Real(L"NetRequiredOT", netRequiredOT)
            .Real(L"NetAvailableOT", netAvailableOT)
            .Real(L"ConsumedOT", consumedOT)
            .Real(L"TotRequiredREP", requiredREP)
            .Real(L"NetRequiredREP", netRequiredREP)
            .Real(L"NetAvailableREP", netAvailableREP)
            .Real(L"ConsumedREP", consumedREP)
            .Real(L"NetRequired", netRequiredREP + netRequiredOT)
            .Real(L"NetAvailable", netAvailableREP + netAvailableOT)
            .Real(L"Consumed", consumedREP + consumedOT)
            .Real(L"TotalCapacity", capacity)
            .Real(L"PercentOfReplenishment", percent)
            .Integer(L"FlowLineCount", resourcesP != nullptr ? resourcesP->GetNumberOfFlowlines() : 0)
            .EndStart();
    }

    // A schedule of an earlier day that the board date carries: its work is what the kanban still
    // needs on the day, at the line balance of its last open schedule.
    static HCDouble LateHours(const PDProductionKanban& prmKanban, const HCDateEx& prmDay)
    {
        return Hours(prmKanban.GetRemainingDuration(prmDay));
    }

    void Scheduled(const PDProductionKanban& prmKanban, const PDSchedule& prmSchedule, const HCDateEx& prmDay)
    {
        const bool late = prmSchedule.GetDate() < prmDay;
        Head(prmKanban);
        writer_.Date(L"ScheduledDate", prmSchedule.GetDate());
        Priority(prmKanban);
        writer_.Real(L"Duration",
                     late ? LateHours(prmKanban, prmDay) : OstrelBoardKanbans::StoredHours(prmSchedule));
        Tail(prmKanban, L"0", late);
    }

    void OnHold(const PDProductionKanban& prmKanban, const HCDateEx& prmDay)
    {
        Head(prmKanban);
        writer_.Fixed(L"ScheduledDate", L"");
        Priority(prmKanban);
        writer_.Real(L"Duration", Hours(prmKanban.GetRemainingDuration(boardDate_)));
        Tail(prmKanban, L"1", prmKanban.GetDueDate() < prmDay);
    }

    // KanbanType to Quantity.
    void Head(const PDProductionKanban& prmKanban)
    {
        writer_.Open(3, L"Kanban")
            .Integer(L"KanbanType", static_cast<uint32_t>(prmKanban.GetKanbanType()))
            .Stored(L"KanbanId", prmKanban.GetKanbanId())
            .Integer(L"SeqNo", prmKanban.GetSeqNo())
            .Integer(L"Status", prmKanban.GetStatus())
            .Real(L"QtyCompleted", prmKanban.GetCompletedQuantity())
            .Real(L"RemainingQty", prmKanban.GetRemainingQty())
            .Real(L"Quantity", prmKanban.GetQuantity());
    }

    void Priority(const PDProductionKanban& prmKanban)
    {
        writer_.Stored(L"SalesOrderPriority", prmKanban.GetSalesOrderPriority())
            .Stored(L"PriorityDescription", prmKanban.GetPriorityDescription());
    }

    // StartDate to the line's end.
    void Tail(const PDProductionKanban& prmKanban, PDXMLWriter::Literal prmOnHold, bool prmLate)
    {
        writer_.Date(L"StartDate", prmKanban.GetStartDate())
            .Date(L"DueDate", prmKanban.GetDueDate())
            .Stored(L"Item", ItemCode(prmKanban))
            .Fixed(L"OnHold", prmOnHold)
            .Flag(L"Late", prmLate)
            .Fixed(L"TimeUnit", L"10")
            .EndEmpty();
    }

    PDXMLWriter& writer_;
    PDProductionCell& cell_;
    const HCDateEx& boardDate_;
};

} // namespace

HRESULT OstrelLevelingBoard::Generate(PDDatabase& prmDatabase, const HCString& prmCellId,
                                      const HCDateEx& prmStartDate, int32_t prmHorizon, BStr& prmXml)
{
    PDTimer timer;
    if (IsBeforeToday(prmStartDate))
    {
        return OstrelCallFrame::Refuse(PD_E_DATE_IN_PAST, L"");
    }
    HCDateEx boardDate;
    GetCurrentDate(boardDate);
    PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
    {
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    }

    static PDXMLWriter::SizeHint size;
    PDXMLWriter writer(L"PLBData", prmDatabase.GetStampSequence(), size);
    // The board reads the cell's data and rebuilds only its buckets.
    const PDProductionCell::LookupScope lookups(*cellP);
    // In 64 bits: the lowest horizon must not wrap round to a far day.
    const HCDateEx lastDay = prmStartDate + HCDurationEx(static_cast<int64_t>(prmHorizon) - 1);
    std::vector<PDDailyBucket>& buckets = cellP->GetDailyBuckets();
    if (lastDay < prmStartDate)
    {
        // No day to show: the previous picture goes as a rebuild would drop it, without the
        // build's check for a range that ends before it starts.
        buckets.clear();
    }
    else
    {
        cellP->GenerateDailyBucket(prmStartDate, lastDay);
    }

    // A cell without any bucket shows its days empty, but no further than the plant's last calendar
    // day: past it no cell has a day to plan, and a horizon of any length would cost a day each.
    const HCDateEx endDay =
        std::min(lastDay, buckets.empty() ? LastCalendarDay(prmDatabase) : buckets.back().GetDate());
    LevelingBoard board(writer, *cellP, boardDate);
    auto bucket = buckets.cbegin();
    for (HCDateEx day = prmStartDate; day <= endDay; ++day)
    {
        while (bucket != buckets.cend() && bucket->GetDate() < day)
        {
            ++bucket;
        }
        if (bucket == buckets.cend() || bucket->GetDate() != day)
        {
            board.EmptyDay(day);
        }
        else
        {
            board.Day(*bucket);
        }
        if (day == HCDateEx::maximum)
        {
            break; // the open end has no next day
        }
    }
    prmXml = writer.Finish();
    timer.LogElapsed(L"Generate Production Levelling Board", 2, true);
    return S_OK;
}
