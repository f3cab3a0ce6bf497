#pragma once
// Loads the schedules with nothing completed; a schedule of the board date with a completed
// quantity only books its minutes on its cell's day. Fetches the open schedule record of a kanban
// and re-checks a model schedule against it before a write-back, and writes the planner's schedule
// changes back to the ERP.
#include "boi/PDBOIClass.h"

#include "halcyn/HCPointerVector.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class PDKanban;
class PDBOIProductionKanban;
class PDLineBalanceInfo;
class PDProductionCell;
class PDProductionKanban;
class PDSchedule;

class PDBOISchedule : public PDBOIClass
{
public:
    PDBOISchedule(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

    // Maps the record onto the schedule and links it to its cell, kanban and line balance. Every
    // field is read and every partner found first: a failure (0x800C0101 cell, 0x800C0105 "%s:%d"
    // kanban, a COM error) leaves the schedule as it was. A line balance the cell lacks leaves the
    // schedule without one, as the change list takes it (logged). The schedule is not added to the
    // database here.
    bool CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // The BusComponent, then the kanban's open schedule record; none when the ERP has none.
    ComPtr<IDispatch> FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo);

    // ---- Re-checks before a write-back. A schedule without kanban or cell is refused after its
    // logged check with 0x800C010F and its key text "kanban:sequence:schedule sequence".
    //
    // The ERP record of the schedule. When the ERP has none, the schedule's kanban is re-checked
    // (gone: 0x800C0105; differing: 0x800C010E); otherwise another ERP user deleted the schedule:
    // the model loses it, as the change list's pass would, and 0x800C010E follows.
    void LoadScheduleRecord(PDSchedule* prmScheduleP, ComPtr<IDispatch>& prmRecordP);
    // The ERP's open record that stands for the schedule: the kanban's open record, unless that is
    // another of the kanban's open schedules in the model (a kanban with two); then the record under
    // the schedule's own key while it is open, else the kanban's open record that none of its other
    // schedules holds (the rest the ERP split off it). None when there is none.
    ComPtr<IDispatch> FetchOpenRecord(PDSchedule& prmSchedule);
    // Compares the schedule with its record and brings to the ERP's values what it can: 0 the same,
    // 1 differences found, 2 a cell or line balance the record names is not in the model. While the
    // kanban is being scheduled the date, duration and line balance the move keeps are compared.
    // The completed quantity is compared, not copied.
    int RefreshFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // 0 when the schedule agrees with its record. Otherwise the write-back is refused: the model
    // takes the whole record (its days stamped, its cell re-sorted when the date moved) and
    // 0x800C010E follows; a cell or line balance the model lacks, or a copy that fails, requests a
    // refresh and raises 0x800C011A (with the copy's text).
    int CheckSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // Copies the record onto the schedule (CopyFromTRV); whether what only another ERP user changes
    // of it differed: its day, flow line, cell or quantities.
    bool CopyChangedByOthers(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // Stamps, as a change another ERP user made, every board that shows the schedule's kanban and the
    // cell the schedule stood on (PDBOIProductionKanban::StampShown).
    void StampLearned(PDSchedule& prmSchedule, PDProductionCell* prmShownCellP);

    // A change of table "kvpcd006". A schedule reported fully completed leaves the model; one with a
    // completed quantity is not created. The completed minutes of today go through the booking ledger.
    // A cell the model lacks creates no schedule and moves none (logged).
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    const NetListPlan* GetNetListPlan() const override;
    std::vector<Variant> QueryArguments() const override;
    void BeginLoad() override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    // ---- The booking ledger: the completed minutes of today booked per schedule and board date,
    // so that a repeated report books only its difference and a delete takes back exactly what
    // was booked.
    using BookingKey = std::tuple<std::wstring, int32_t, int32_t, int32_t>;
    struct Booking
    {
        HCString cellCode;
        int32_t policy;
        int32_t flowLine;
        double minutes;
    };
    static BookingKey KeyOf(const HCString& prmKanbanId, int32_t prmKanbanSeqNo, int32_t prmSeqNo,
                            const HCDateEx& prmDate);
    // The schedule's minutes are now prmMinutes on the cell, policy and flow line: the difference
    // to what the key has booked is booked (all of it taken back first from another cell, policy
    // or flow line).
    void Book(const BookingKey& prmKey, PDProductionCell* prmCellP, int32_t prmPolicy, int32_t prmFlowLine,
              double prmMinutes);
    // What the key has booked, taken back; nothing booked, nothing happens.
    void TakeBack(const BookingKey& prmKey);

    HCDateEx boardDate_;
    std::map<BookingKey, Booking> bookings_;

public:
    // ---- Write-backs. Each hands the BusComponent before its first ERP call and writes its level-2
    // log lines; a
    // schedule without kanban or cell is refused after its logged check with 0x800C010F and its key
    // text, before the ERP is asked.
    //
    // Checks and saves the schedule edits made through the manager. The save follows only a check
    // that answered 0: any other status requests a refresh and is 0x800C0120 "status||The ERP
    // refused to save the changes.||"; a COM error is 0x800C0120 with its text.
    void Commit();
    // Writes the schedule's production order number, flow line and (when the ERP has another) date
    // after the re-checks, and commits. The model is the caller's to change afterwards.
    void ScheduleKanban(PDSchedule* prmScheduleP, const HCDouble& prmProductionOrderNumber,
                        const HCDateEx& prmDate, const int& prmFlowLine);
    // Numbers the open schedules of the cell's day on the flow line 1, 2, 3, ... in the ERP, in
    // flow-line order, each only when the ERP holds it unchanged; a schedule the ERP does not
    // return leaves the flow line. The model takes the numbers and moves only after the commit. No
    // bucket for the day: 0 with nothing asked. A registration or number the ERP refuses is
    // 0x800C0120 "status||The ERP refused the renumbering.||" with nothing committed.
    int RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate, const int& prmFlowLine);
    // The ERP applies the line balance to the cell's day itself: 0, no commit. Refused: 0x800C011F
    // with the ERP's first message (or empty). No line balance: 0x800C0108 with the cell code.
    int SetLineBalance(HCString prmCellCode, const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceInfoP,
                       const HCString& prmItemCode);
    // Books the quantity completed on the flow line, after the re-checks of the kanban and the
    // schedule: the flow line (when the ERP has another) and the quantity on the record, committed
    // together, so that a refusal of either writes neither. Then TakeCompletedQuantity: on the board
    // date the cell books the minutes the ERP gives the completed part, as the change list and a
    // load book them, and prmCompletedHours gets them in hours; otherwise it is left alone. The
    // schedule takes the ERP's open rest, or leaves the model with the kanban's whole quantity
    // completed when the ERP has none. What cannot be read back once the ERP saved the booking is
    // left to the next pass, which is requested. Answers 0.
    int CompletedQuantity(PDSchedule* prmScheduleP, const double& prmQuantity, const int& prmFlowLine,
                          double& prmCompletedHours);
    // The dates the scheduler assistant chose for the production kanbans of the list, written after
    // the re-checks and committed; then read back: a line balance or duration the ERP holds
    // otherwise is logged, and the schedules and kanbans take what the ERP holds. A kanban without effective
    // schedule is 0x800C010F with its key text; a registration the ERP refuses, or a schedule the ERP returns
    // no record for, is 0x800C011A with the kanban's key text before anything is committed.
    void SchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV);
    // The record is the schedule's: same kanban id, kanban and schedule sequence numbers.
    bool IsSameSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // The record's completed quantity, date or flow line is not the schedule's.
    bool HasChanged(PDSchedule* prmScheduleP, IDispatch* prmRecordP);

    // After a write-back of the schedules: their ERP records taken into the model as the change list
    // takes them. A schedule the ERP does not return, or a record the model cannot take, is left to
    // the next pass, which is requested.
    void TakeWritten(const std::vector<PDSchedule*>& prmSchedules);

private:
    // The records registered with the manager, in the ERP's order, until prmRecord answers false.
    void ForEachRegistered(const std::function<bool(IDispatch*)>& prmRecord);
    // The record under the schedule's key, as the ERP holds it now; none when it holds none.
    ComPtr<IDispatch> FetchRegistered(PDSchedule& prmSchedule);
    // The record is open (less completed than scheduled) and another schedule of the kanban in the
    // model than prmSchedule holds it.
    static bool HeldByAnother(const PDSchedule& prmSchedule, IDispatch* prmRecordP);
    // The completed part of a booked quantity, the record under the schedule's key once the ERP
    // split it: its minutes booked through the ledger and its hours answered. A record the ERP does
    // not return books nothing and requests a refresh.
    void BookCompletedPart(PDSchedule& prmSchedule, const HCDateEx& prmToday, double& prmCompletedHours);
    // After a completed quantity was saved: the completed part booked (BookCompletedPart), the rest
    // the ERP split off onto the schedule (or the schedule gone when all of it is made), and the
    // kanban's completed quantity and status as the ERP's kanban shows them.
    // After the scheduler assistant's moves were saved: each kanban's schedule read back, a line
    // balance or duration the ERP holds otherwise logged, and what the ERP holds taken.
    void VerifyAssistantUpdate(const std::vector<PDProductionKanban*>& prmKanbans);
    void TakeCompletedQuantity(PDSchedule& prmSchedule, double prmQuantity, int prmFlowLine,
                               double& prmCompletedHours);
    // The record copied onto the schedule, its cell re-sorted when the date moved, what another ERP
    // user changed meanwhile stamped so (StampLearned); a record the model cannot take is left to
    // the next pass, which is requested.
    void TakeRecord(PDSchedule& prmSchedule, IDispatch* prmRecordP);
    // The kanbans' loader, whose re-checks the write-backs share.
    PDBOIProductionKanban& KanbanLoader() const;
};
