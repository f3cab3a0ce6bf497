/*
 * Writes the Cell Leader Board document for one cell and one day. Generate refuses past dates and
 * unknown cells, rebuilds the day's bucket and hands it to CellLeaderBoard. Layout must run before
 * Kanbans so that the flow lines come first in the document. Each kanban line is written by
 * Scheduled or OnHold, which share Identity, Reasons and Tail, so both kinds carry the same
 * attributes in the same order.
 */
#include "program/OstrelCellLeaderBoard.h"

#include "program/OstrelBoardKanbans.h"
#include "program/OstrelCallFrame.h"

#include "model/PDDailyBucket.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"
#include "model/PDItemCode.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"
#include "model/PDXMLWriter.h"

namespace
{

// The double nearest to 1/60: the flow lines' booked minutes are turned into hours by it.
constexpr double kHoursPerMinute = 0.016666666666666666;

class CellLeaderBoard
{
public:
    // The board keeps references to all four arguments, so they must outlive it, as they do in
    // Generate. The cell capacity is the bucket's minutes over 60: 480 gives 8.
    CellLeaderBoard(PDXMLWriter& prmWriter, PDProductionCell& prmCell, const HCDateEx& prmDay,
                    const PDDailyBucket& prmBucket)
        : writer_(prmWriter), cell_(prmCell), day_(prmDay), bucket_(prmBucket),
          cellCapacity_(prmBucket.GetCapacity() / HCDouble(60.0))
    {
    }

    void Layout()
    {
        writer_.Line(0, L"<Layout>");
        const std::vector<HCDouble>& minutes = bucket_.GetFlowLineMinutes();
        for (std::size_t line = 0; line < minutes.size(); ++line)
        {
            // One element per flow line, numbered from 1, each repeating the line count. Lines of
            // 240 and 120 minutes give CompCapacity 4 and 2 with NbFlowLine 2. Multiplying by
            // kHoursPerMinute can differ in the last bit from the divisions by 60 used for the
            // cell capacity and the durations.
            writer_.Open(1, L"Line")
                .Integer(L"No", static_cast<int64_t>(line + 1))
                .Real(L"CompCapacity", HCDouble(minutes[line].Value() * kHoursPerMinute))
                .Real(L"CellCapacity", cellCapacity_)
                .Integer(L"NbFlowLine", static_cast<int64_t>(minutes.size()))
                .EndEmpty();
        }
        writer_.Line(0, L"</Layout>");
    }

    void Kanbans()
    {
        writer_.Line(0, L"<Kanbans>");
        // This check text is the one this document logs for a schedule without a kanban.
        for (const auto& [scheduleP, kanbanP] :
             OstrelBoardKanbans::OfBucket(bucket_, L"(*iterSch)->GetProductionKanbanP() != 0"))
        {
            // One line a kanban: only its schedule in force, and not once it is held or done. The
            // schedule in force is open, so it is schedulable unless its kanban is empty.
            if (kanbanP->GetEffectivePDSchedule(true) != scheduleP ||
                kanbanP->GetStatus() == PD_KANBAN_EMPTY || kanbanP->IsOnHold() ||
                kanbanP->GetStatus() == PD_KANBAN_COMPLETED)
            {
                continue;
            }
            Scheduled(*kanbanP, *scheduleP);
        }
        // Held kanbans come from the whole cell, not the bucket, and follow the scheduled ones.
        // The filter above skips held kanbans, so no kanban is written twice.
        for (const PDProductionKanban* kanbanP : OstrelBoardKanbans::OnHold(cell_))
        {
            OnHold(*kanbanP);
        }
        writer_.Line(0, L"</Kanbans>");
    }

private:
    // A schedule of an earlier day that the board date carries: its work is what the kanban still
    // needs, at the line balance in force on the day.
    HCDouble LateHours(const PDProductionKanban& prmKanban) const
    {
        // The computed minutes are turned into hours, the same unit as the stored durations
        // written for schedules that are not late.
        return PDSchedule::ComputeDurationInMinutes(prmKanban.GetRemainingQty(), prmKanban.GetItemP(), &cell_,
                                                    day_, nullptr) /
               HCDouble(60.0);
    }

    void Scheduled(const PDProductionKanban& prmKanban, const PDSchedule& prmSchedule)
    {
        // A schedule dated before the board day is late: its Duration is recomputed and its Late
        // flag is set.
        const bool late = prmSchedule.GetDate() < day_;
        // RemainingQuantity here is the schedule's scheduled quantity, whereas a held kanban
        // writes its own remaining quantity.
        writer_.Open(1, L"Kanban").Real(L"RemainingQuantity", prmSchedule.GetScheduledQty());
        Identity(prmKanban);
        writer_.Date(L"ScheduledDate", prmSchedule.GetDate())
            .Integer(L"FlowLine", prmSchedule.GetFlowline())
            .ShortReal(L"ProductionSequence", prmSchedule.GetProductionOrderNumber())
            .Real(L"Duration", late ? LateHours(prmKanban) : OstrelBoardKanbans::StoredHours(prmSchedule));
        Reasons(prmKanban);
        // The call order fixes the attribute order: Identity, the schedule fields, Reasons,
        // OnHold, then Tail.
        writer_.Fixed(L"OnHold", L"0");
        Tail(prmKanban, late);
    }

    void OnHold(const PDProductionKanban& prmKanban)
    {
        writer_.Open(1, L"Kanban").Real(L"RemainingQuantity", prmKanban.GetRemainingQty());
        Identity(prmKanban);
        // A held kanban is written without a schedule: its start date stands as ScheduledDate, and
        // flow line, sequence and duration are written as 0.
        writer_.Date(L"ScheduledDate", prmKanban.GetStartDate())
            .Fixed(L"FlowLine", L"0")
            .Fixed(L"ProductionSequence", L"0")
            .Fixed(L"Duration", L"0");
        Reasons(prmKanban);
        writer_.Fixed(L"OnHold", L"1");
        // A held kanban is never marked late.
        Tail(prmKanban, false);
    }

    // Status to Item.
    void Identity(const PDProductionKanban& prmKanban)
    {
        writer_.Integer(L"Status", prmKanban.GetStatus())
            .Date(L"DueDate", prmKanban.GetDueDate())
            .Stored(L"KanbanId", prmKanban.GetKanbanId())
            .Integer(L"SeqNo", prmKanban.GetSeqNo())
            .Real(L"Quantity", prmKanban.GetQuantity())
            .Escaped(L"Item", ItemCode(prmKanban));
    }

    // Type to PriorityDescription.
    void Reasons(const PDProductionKanban& prmKanban)
    {
        writer_.Integer(L"Type", static_cast<uint32_t>(prmKanban.GetKanbanType()))
            .Escaped(L"ReasonCode", prmKanban.GetReasonCode())
            .Stored(L"ReasonDescription", prmKanban.GetReasonDescription())
            .Escaped(L"SalesOrderPriority", prmKanban.GetSalesOrderPriority())
            .Stored(L"PriorityDescription", prmKanban.GetPriorityDescription());
    }

    // TotalCapacity to the line's end.
    void Tail(const PDProductionKanban& prmKanban, bool prmLate)
    {
        // TotalCapacity repeats the cell capacity on every kanban line.
        writer_.Real(L"TotalCapacity", cellCapacity_)
            .Integer(L"Category", prmKanban.GetCategory())
            .Flag(L"Late", prmLate)
            .Fixed(L"TimeUnit", L"10")
            .EndEmpty();
    }

    PDXMLWriter& writer_;
    PDProductionCell& cell_;
    const HCDateEx& day_;
    const PDDailyBucket& bucket_;
    const HCDouble cellCapacity_;
};

} // namespace

HRESULT OstrelCellLeaderBoard::Generate(PDDatabase& prmDatabase, const HCString& prmCellId,
                                        const HCDateEx& prmDate, BStr& prmXml)
{
    // The timer logs only when a document is built, because the refusals return before it.
    PDTimer timer;
    if (IsBeforeToday(prmDate))
    {
        // The date is refused before any lookup, and the detail text is a single blank.
        return OstrelCallFrame::Refuse(PD_E_DATE_IN_PAST, L" ");
    }
    PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
    {
        // The unknown id itself is the detail text.
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    }

    // This is a function-local static, so one hint object is shared by every call of Generate.
    static PDXMLWriter::SizeHint size;
    PDXMLWriter writer(L"CLBData", prmDatabase.GetStampSequence(), size);
    // The board reads the cell's data and rebuilds only its buckets.
    const PDProductionCell::LookupScope lookups(*cellP);
    // Only the board day's bucket is rebuilt; this is why the method needs the update lock.
    cellP->GenerateDailyBucket(prmDate, prmDate);
    // Without a bucket for the day, the document is written with no Layout or Kanbans and the call
    // still succeeds.
    if (const PDDailyBucket* bucketP = cellP->FindDailyBucket(prmDate))
    {
        CellLeaderBoard board(writer, *cellP, prmDate, *bucketP);
        board.Layout();
        board.Kanbans();
    }
    prmXml = writer.Finish();
    timer.LogElapsed(L"Generate Cell Leader Board", 2, true);
    return S_OK;
}
