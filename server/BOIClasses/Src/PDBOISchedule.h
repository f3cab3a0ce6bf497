#pragma once
// Loads the schedules with nothing completed; a schedule of the board date with a completed
// quantity only books its minutes on its cell's day. Fetches the open schedule record of a kanban
// and re-checks a model schedule against it before a write-back; the schedule write-backs come
// later and refuse with E_NOTIMPL.
#include "PDBOIClass.h"

#include <map>
#include <string>
#include <tuple>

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
    // kanban, 0x800C0122 "%s||%s||%s||%d||%d" line balance, a COM error) leaves the schedule as it
    // was. The schedule is not added to the database here.
    bool CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // The BusComponent, then the kanban's open schedule record; none when the ERP has none.
    ComPtr<IDispatch> FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo);

    // ---- Re-checks before a write-back. A schedule without kanban or cell is refused after its
    // logged check with 0x800C010F and its key text "kanban:sequence:schedule sequence".
    //
    // The ERP record of the schedule. When the ERP has none, the schedule's kanban is re-checked
    // (gone: 0x800C0105; differing: 0x800C010E); a kanban that still needs a schedule then raises
    // 0x800C0124 with its key text, any other loses the schedule and 0x800C010E follows.
    void LoadScheduleRecord(PDSchedule* prmScheduleP, ComPtr<IDispatch>& prmRecordP);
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

    void CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                           double& prmCompleteDuration);
    void SetLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                        PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode);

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
    // The line balance of the id on the cell: on a multi-model cell the one of the kanban's item.
    PDLineBalanceInfo* FindLineBalance(PDProductionCell* prmCellP, const HCString& prmLineBalanceId,
                                       const PDProductionKanban* prmKanbanP) const;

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
};
