#pragma once
// The database of the business-object back end: seventeen loader classes that read the model
// through the ERP's business-object components, the refresh pass that follows the ERP's change
// list, and the forwards of the planner's write-backs to the loaders that perform them.
//
// The ERP time up to which changes are applied is read before the first class loads, so that a
// change the ERP commits while the tables are read is applied by the first pass.
#include "boi/PDBOIDateConverter.h"
#include "model/PDDatabase.h"

#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class PDNotification;

class PDBOIDatabase : public PDDatabase
{
public:
    static constexpr const wchar_t* theCriteriaProgId = L"NetListSelectionCriteria.NetListSelectionCriteria";
    static constexpr const wchar_t* thePeriodProgId = L"NetListSelectionCriteria.NetListPeriod";
    static constexpr const wchar_t* theRemarksProgId = L"Q77bkvcomRemarks.RemarksManager";

    PDBOIDatabase();
    ~PDBOIDatabase() override;

    // Keeps the text and creates the date converter (PDException 0x800C0112 with
    // "PDHelper.DateConverter"; the converter stays empty then).
    void SetBusComponent(const HCString& prmBusComponent);
    const HCString& GetBusComponent() const { return busComponent_; }
    IPDDateConverter* GetDateConverterP() const { return dateConverterP_.get(); }
    // The criteria object of the running pass; none before the first.
    IDispatch* GetNetListCriteriaP() const { return netListCriteriaP_.get(); }

    // The texts are not used: the ERP is reached per manager. Seventeen empty object tables.
    void Connect(const HCString&, const HCString&, const HCString&, const HCString&,
                 const HCString&) override;
    // The ERP time, then every class in id order, then the objects resolved; then the refresh thread.
    void Load() override;
    // The loaders of ids 0 to 16; a class whose manager cannot be created ends it, those before stay.
    void CreateClasses() override;
    void ApplyNetList() override;
    long HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode, bool& prmHold) override;
    // A held kanban's schedule is the ERP's: the production-kanban loader asks for it.
    void CheckRelease(const PDProductionKanban& prmKanban) override;
    // The remarks of type 20 (hold reasons) as "ReasonCode" lines, escaped and trimmed.
    void GetReasonCodesXML(HCString& prmText) override;
    void GetSuppliersXML(HCString& prmText) override;
    int GetDatabaseType() const override { return PD_BOI_DATABASE; }
    void CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                           double& prmCompleteDuration) override;
    void CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity) override;
    void WriteLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                          PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode) override;
    void WriteKanbanSchedule(PDSchedule* prmScheduleP, double prmProductionOrder, const HCDateEx& prmDate,
                             int32_t prmFlowLine) override;
    void WriteSchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV) override;
    // The renumbering is the schedule loader's; its refusals are raised, so the answer is 0.
    HRESULT RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                               int32_t prmFlowLine) override;
    // The kanban's and the schedules' ERP records, taken into the model as the change list takes
    // them (PDBOIProductionKanban::TakeWritten, PDBOISchedule::TakeWritten).
    void TakeWrittenKanban(PDProductionKanban& prmKanban) override;
    void TakeWrittenSchedules(const std::vector<PDSchedule*>& prmSchedules) override;

    // The change lists of every class, in class-id order, into the queue.
    virtual void GetAllNetLists(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo);
    // Applies the queued notifications in order, each on its own: one that fails is logged, kept as
    // the last refresh error and skipped. The queue is empty afterwards.
    virtual void ApplyNotifications();
    void SetLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                        PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode);

    // The ERP time up to which the change list is applied; null before Load.
    HCDateTimeEx GetLastUpdate() const;
    // A change row of this pass held bad plant data and was passed over: the pass applies the rest
    // but keeps the period it read, so that the next pass reads the row again.
    void NoteRowPassedOver() { rowPassedOver_ = true; }
    // Notifications in the order they are applied: unrecognised first, then deletes from class 16
    // down to 0, then inserts and updates from class 0 up.
    static bool NotificationBefore(const PDNotification* prmAP, const PDNotification* prmBP);

private:
    // The ERP server's time now, read through the converter in the local zone.
    HCDateTimeEx ReadServerTime(IPDDateConverter* prmConverterP) const;
    // The reads of one pass, each up to the ERP time then, until one that no write-back overtook is
    // applied; after theMostReads overtaken reads, one more under the update lock, which no
    // write-back can overtake.
    void RunPass();
    // One read of the change lists up to the ERP time now and, unless the write-backs' count moved
    // from prmWrites meanwhile, its apply; false when the rows were dropped unapplied and the period
    // kept. prmLocked: the caller holds the update lock already.
    bool ReadAndApply(IPDDateConverter* prmConverterP, IDispatch* prmPeriodP, uint64_t prmWrites,
                      bool prmLocked);
    // Every write-back, with the ERP records it takes into the model, holds one while it runs: it
    // counts the write-back when it begins and again when it ends, on every path. A pass compares the
    // count taken before its read with the count under the lock of its apply, so rows read before a
    // write-back ended (or while one ran) are never applied over what it brought into the model.
    class CountedWrite
    {
    public:
        explicit CountedWrite(PDBOIDatabase& prmDatabase) : writes_(prmDatabase.writes_) { ++writes_; }
        ~CountedWrite() { ++writes_; }
        CountedWrite(const CountedWrite&) = delete;
        CountedWrite& operator=(const CountedWrite&) = delete;

    private:
        std::atomic<uint64_t>& writes_;
    };
    // One write-back, counted (CountedWrite), its ERP calls as ErpCalls gives them.
    template <class Write> auto Written(const Write& prmWrite) -> decltype(prmWrite());
    // Calls of the ERP for a change: one the ERP failed reaches the caller as the ERP's refusal,
    // PDException 0x800C011F with the call's code and texts ("code||description||message"), as a
    // failed pass reports it, never as a bare COM error; memory the ERP ran short of stays
    // E_OUTOFMEMORY.
    template <class Calls> static auto ErpCalls(const Calls& prmCalls) -> decltype(prmCalls());
    // The reads of one pass that write-backs may overtake, before the one that holds them off.
    static constexpr int theMostReads = 3;

    ComPtr<IPDDateConverter> dateConverterP_;
    ComPtr<IDispatch> netListCriteriaP_;
    HCString busComponent_;
    mutable std::mutex lastUpdateMutex_;
    HCDateTimeEx lastUpdate_;
    std::atomic<bool> rowPassedOver_{false};
    std::atomic<uint64_t> writes_{0};
};
