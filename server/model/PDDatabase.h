#pragma once
// The in-memory object database of the plant: one table of objects per class id (it owns every
// object, removed ones included), the class registry, the sorted indexes behind the finders, the
// queue of change notifications, the refresh thread, the change stamps, the lock state and the
// request-status records. The back ends derive from it and supply connection, classes and loading.
//
// A derived database whose ApplyNetList uses its own members must call StopRefresh() first thing
// in its destructor: the refresh thread must not run a pass on a half-destroyed database.
#include "model/PDException.h"
#include "model/PDIterator.h"
#include "model/PDKanbanSources.h"
#include "model/PDLoadedKeys.h"
#include "model/PDStampOrder.h"
#include "model/PDStampSequence.h"
#include "model/PDThread.h"

#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"
#include "halcyn/HCStringHash.h"
#include "halcyn/HCThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class PDCalendar;
class PDItem;
class PDKanban;
class PDLineBalanceInfo;
class PDMeta;
class PDNotification;
class PDObj;
class PDProductionCell;
class PDProductionKanban;
class PDReasonCode;
class PDRequestStatus;
class PDSalesOrder;
class PDSchedule;

enum PDDatabaseType
{
    PD_BASE_DATABASE = 0,
    PD_OLEDB_DATABASE = 1,
    PD_BOI_DATABASE = 2
};

class PDDatabase
{
public:
    PDDatabase();
    virtual ~PDDatabase();
    PDDatabase(const PDDatabase&) = delete;
    PDDatabase& operator=(const PDDatabase&) = delete;

    // The back end's connection; gives the database its seventeen empty object tables.
    virtual void Connect(const HCString& prmText1, const HCString& prmText2, const HCString& prmText3,
                         const HCString& prmText4, const HCString& prmText5) = 0;
    virtual void Load() = 0;
    // Creates, initializes and registers one loader class per class id, in id order.
    virtual void CreateClasses() = 0;
    // One refresh pass: the body of the refresh thread.
    virtual void ApplyNetList() = 0;
    virtual long HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode, bool& prmHold) = 0;
    // Before a kanban is released from hold, with nothing written yet: off hold it stands on a board
    // only through its open schedule, so one with quantity left that would have none is refused
    // (0x800C0124, its key text). Here the model's schedules tell; a back end whose model drops the
    // schedule of a held kanban asks where it keeps it.
    virtual void CheckRelease(const PDProductionKanban& prmKanban);
    virtual void GetReasonCodesXML(HCString& prmText) = 0;
    // Appends one "Supplier" line (Code, Description, both escaped) per supplier the back end keeps
    // a map of, in ascending code. A back end without such a map appends nothing.
    virtual void GetSuppliersXML(HCString&) {}
    virtual int GetDatabaseType() const { return PD_BASE_DATABASE; }
    // Writes a scheduler-assistant request's schedule changes for reserved kanbans, then stamps
    // them (SetTimeStamp); answers an empty text. Takes the update lock itself. A kanban of the list
    // that is not reserved throws 0x800C010E before anything is written; a failure of the back end
    // comes out as a PDException (a COM error as 0x800C011F, anything else E_FAIL).
    virtual HCString UpdateTRV(const HCPointerVector<PDKanban>& prmKanbanPV);
    // The same for a caller that holds the update lock, so that it finds the kanbans and writes
    // them in one hold: no refresh pass can remove one in between.
    HCString WriteTRVUpdate(const HCPointerVector<PDKanban>& prmKanbanPV);

    // ---- The back end's share of a planner's change, made before the model takes it; a refusal
    // throws and leaves the model as it was. A back end that writes nowhere keeps these empty.
    // A line-balance choice for a cell's day (on a multi-model cell, for the item code).
    virtual void WriteLineBalance(PDProductionCell*, const HCDateEx&, PDLineBalanceInfo*, const HCString&) {}
    // A planner's placement of a kanban's schedule: its day, its flow line (0: none) and its
    // production sequence.
    virtual void WriteKanbanSchedule(PDSchedule*, double, const HCDateEx&, int32_t) {}
    // The schedules the scheduler assistant chose for the kanbans of its request.
    virtual void WriteSchedulerAssistantUpdate(const HCPointerVector<PDKanban>&) {}
    // The renumbering of the production sequence of a cell's day on one flow line. Unlike the
    // writes above it answers its refusal: a non-zero code, the model left as it was. A back end
    // that keeps no production sequence of its own answers 0.
    virtual HRESULT RescheduleFlowLine(PDProductionCell*, const HCDateEx&, int32_t) { return 0; }
    // The completions. Only the business-object back end has their business logic: it books them
    // in the ERP and brings the model along (the schedule's completed quantity and duration, the
    // kanban's status). Any other back end throws E_NOTIMPL with theCompletionOnlyText.
    static constexpr const wchar_t* theCompletionOnlyText =
        L"Business logic only present to complete quantities in BOI Database";
    // A quantity completed on a flow line (from 1) of the schedule; prmCompleteDuration gets the
    // hours it took.
    virtual void CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                                   double& prmCompleteDuration);
    // The kanban completed with the quantity.
    virtual void CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity);
    // ---- What the back end holds once a change is written and the model has taken it. A back end
    // that keeps records of its own gives them back to the model as its next change list would bring
    // them, so that the boards show at once what they will show after it; the others keep these
    // empty.
    virtual void TakeWrittenKanban(PDProductionKanban&) {}
    virtual void TakeWrittenSchedules(const std::vector<PDSchedule*>&) {}

    PDMeta* GetMetaP() const { return metaP_.get(); }

    // ---- Objects
    // Appends one empty object table per class id.
    void CreateObjectTables();
    std::size_t GetObjectTableCount() const { return objectTables_.size(); }
    // The table of a class id; none when there is no such table.
    const HCPointerVector<PDObj>* GetObjectTableP(int32_t prmClsId) const;
    // Stores a new object in the table of its class and makes it active; a removed object becomes
    // active again (it never left its table).
    void AddObject(PDObj* prmObjP, const bool& prmFlag = false);
    // Marks an active object removed, unlinks it and lists it among its class's removed objects.
    void RemoveObject(PDObj* prmObjP);
    // Resolve on every object, table by table in class-id order (end of a load).
    void ResolveAllObjects();
    // Gives back the room the class's table grew beyond its objects (a class's load is done).
    void TrimObjectTable(int32_t prmClsId);
    // Writes the model to one flat file per entity (PDClass::DumpFlatFile) in the configured folder
    // (a relative one in the working folder itself), created when missing, taken only where nobody
    // but this user or root could change it (HCOwnFile). A folder that is missing and cannot be made
    // throws PD_E_FLAT_FILE, one that is refused or cannot be used (another user's, a link, one that
    // others may write, a working folder that was removed) E_ACCESSDENIED, each naming the folder and
    // why, before any file is touched.
    void DumpFlatFiles();
    // The number of objects in the class's table, removed ones included.
    long GetObjectCount(int32_t prmClsId) const;
    // The keys of the rows or records a load has taken from a table, while the load runs
    // (PDMeta::LoadAll forgets them before and after): a repeated one is bad plant data. The
    // loaders of one table share them (both cell-type loaders read the cells' table).
    PDLoadedKeys& GetLoadedKeys(const HCString& prmTable) { return loadedKeys_[prmTable.str()]; }
    void ForgetLoadedKeys() { loadedKeys_.clear(); }
    // A reason code of the list the back ends read for the reason-code document, as the keys of a
    // load are noted: one the list had before ends it (E_FAIL "Table kvcom001 repeats the key
    // reco=MAT"), rather than stand twice in the document.
    static void NoteReasonCode(PDLoadedKeys& prmCodes, const HCString& prmTable, const HCString& prmCode);

    // ---- Finders: the object, or none. Removed objects are never returned.
    PDItem* FindItem(const HCString& prmCode);
    PDCalendar* FindCalendar(const HCString& prmCode);
    PDReasonCode* FindReasonCode(const HCString& prmCode);
    // A mixed- or multi-model cell.
    PDProductionCell* FindProductionCell(const HCString& prmCode);
    PDSalesOrder* FindSalesOrder(const HCString& prmOrderId, int32_t prmPosition);
    // A production or supplier kanban.
    PDKanban* FindKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber);

    // ---- Index removal: whether the object was there (and not removed).
    bool UnindexItem(const HCString& prmCode);
    bool UnindexCalendar(const HCString& prmCode);
    bool UnindexReasonCode(const HCString& prmCode);
    bool UnindexProductionCell(const HCString& prmCode);
    bool UnindexSalesOrder(const HCString& prmOrderId, int32_t prmPosition);
    // Both kanban indexes; the board order only when the key index had the kanban.
    bool UnindexKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber);

    // ---- Index insertion, in order (a change list's insert): false when there is no index yet or
    // the object is listed already.
    bool IndexItem(PDItem* prmItemP);
    bool IndexCalendar(PDCalendar* prmCalendarP);
    bool IndexReasonCode(PDReasonCode* prmReasonCodeP);
    bool IndexProductionCell(PDProductionCell* prmCellP);
    bool IndexSalesOrder(PDSalesOrder* prmSalesOrderP);
    // Both kanban indexes.
    bool IndexKanban(PDKanban* prmKanbanP);

    // ---- Index building, at the end of a class's load: a new index over the class (or composite)
    // replaces the one before, filled with its active objects in the index's order.
    void BuildItemIndex(PDClass* prmClassP);
    void BuildCalendarIndex(PDClass* prmClassP);
    void BuildReasonCodeIndex(PDClass* prmClassP);
    void BuildProductionCellIndex(PDClass* prmClassP);
    void BuildSalesOrderIndex(PDClass* prmClassP);
    // The key index and the board-order index.
    void BuildKanbanIndexes(PDClass* prmClassP);
    // The same within a load: the key index at once, the board order beside the classes that
    // follow, in place once FinishLoadWork has run (PDMeta::LoadAll runs it at the load's end).
    void BuildKanbanIndexesDuringLoad(PDClass* prmClassP);
    // Waits for what a load left working beside it and puts it in place; its failure is thrown.
    void FinishLoadWork();
    // The kanban indexes in order again, after keys or board-order fields changed. The board order
    // also files every kanban among the sources anew.
    void SortKanbansByKey();
    void SortKanbansByBoardOrder();
    // The same after the fields of one kanban changed (its point of origin, policy, category or
    // board-order fields): only that kanban is filed again.
    void SortKanbansByBoardOrder(PDKanban& prmChanged);

    // None until the class that builds them has loaded.
    PDIterator<PDItem>* GetItemIndexP() const { return itemIndexP_.get(); }
    PDIterator<PDCalendar>* GetCalendarIndexP() const { return calendarIndexP_.get(); }
    PDIterator<PDReasonCode>* GetReasonCodeIndexP() const { return reasonCodeIndexP_.get(); }
    PDIterator<PDSalesOrder>* GetSalesOrderIndexP() const { return salesOrderIndexP_.get(); }
    PDIterator<PDProductionCell>* GetProductionCellIndexP() const { return productionCellIndexP_.get(); }
    PDIterator<PDKanban>* GetKanbanKeyIndexP() const { return kanbanKeyIndexP_.get(); }
    PDIterator<PDKanban>* GetKanbanBoardIndexP() const { return kanbanBoardIndexP_.get(); }
    // The kanbans of the board order by point of origin, kind and policy, with their categories;
    // empty while there is no board order.
    const PDKanbanSources& GetKanbanSources() const { return kanbanSources_; }

    // ---- Change notifications (touched only on the refresh thread)
    // The queue owns what it holds.
    void AddNotification(PDNotification* prmNotificationP);
    HCPointerVector<PDNotification>& GetNotificationPV() { return notificationPV_; }
    // Destroys every queued notification.
    void ClearNotifications();

    // ---- Refresh thread
    // Runs passes NetListRefreshRate seconds apart, counted from the end of a pass. Not started
    // when the rate is 0 or the thread runs already; false then.
    bool StartRefreshThread();
    // The waiting thread starts its next pass within a second.
    void RequestRefresh();
    // Ends the refresh thread: a waiting thread stops at once, a running pass is waited for.
    void StopRefresh();
    // The time the last pass ended, as the back end sets it; null before the first.
    HCDateTimeEx GetLastRefresh() const;
    void SetLastRefresh(const HCDateTimeEx& prmTime);
    // Asks for a pass and waits, at most prmMillis, until a pass that started after the request has
    // ended. True when one did: prmCode and prmText then hold its outcome (0 and an empty text for a
    // pass that succeeded, else the error it ended with).
    bool ForceRefreshPass(int64_t prmMillis, HRESULT& prmCode, HCString& prmText);
    // The passes started and ended so far.
    uint64_t GetRefreshPassesStarted() const;
    uint64_t GetRefreshPassesEnded() const;
    // The error of the last failed pass (code 0 before any).
    void SetLastRefreshError(const PDException& prmError);
    HRESULT GetLastRefreshErrorCode() const;
    HCString GetLastRefreshErrorText() const;

    // ---- Settings
    int GetClientRefreshRate() const { return clientRefreshRate_.load(); }
    void SetClientRefreshRate(int prmSeconds) { clientRefreshRate_.store(prmSeconds); }
    int GetNetListRefreshRate() const { return netListRefreshRate_.load(); }
    void SetNetListRefreshRate(int prmSeconds) { netListRefreshRate_.store(prmSeconds); }
    int GetNetListTimeOut() const { return netListTimeOut_.load(); }
    void SetNetListTimeOut(int prmMillis) { netListTimeOut_.store(prmMillis); }

    // ---- Change stamps (written under the update lock, read under the shared lock)
    void SetSupplierTimeStamp(const HCString& prmSupplierCode, const HCDateTimeEx& prmTime);
    bool SupplierChangedSince(const HCString& prmSupplierCode, const HCDateTimeEx& prmTime) const;
    void SetSupplierKanbansTimeStamp(const HCDateTimeEx& prmTime) { supplierKanbansTime_ = prmTime; }
    void SetProductionKanbansTimeStamp(const HCDateTimeEx& prmTime) { productionKanbansTime_ = prmTime; }
    bool SupplierKanbansChangedSince(const HCDateTimeEx& prmTime) const
    {
        return supplierKanbansTime_ > prmTime;
    }
    bool ProductionKanbansChangedSince(const HCDateTimeEx& prmTime) const
    {
        return productionKanbansTime_ > prmTime;
    }
    // The kanbans and the supplier codes in the order of their stamps, for the polls that would
    // otherwise ask the whole plant (PDStampOrder). A kanban's stamp tells it here as it is set.
    void NoteKanbanStamp(const PDKanban& prmKanban, const HCDateTimeEx& prmBefore);
    const PDStampOrder<const PDKanban*>& GetKanbanStampOrder() const { return kanbanStampOrder_; }
    // The same for the cells that lost a production kanban (PDProductionCell::GetKanbanLeftStamp).
    void NoteKanbanLeftStamp(const PDProductionCell& prmCell, const HCDateTimeEx& prmBefore);
    const PDStampOrder<const PDProductionCell*>& GetKanbanLeftStampOrder() const
    {
        return kanbanLeftStampOrder_;
    }
    const PDStampOrder<HCString>& GetSupplierStampOrder() const { return supplierStampOrder_; }
    // Every stamp the database hands out, of changes and of board documents.
    PDStampSequence& GetStampSequence() { return stampSequence_; }

    // ---- Request-status records of the scheduler assistant. The map operations hold the
    // request-status section; callers hold it too while they read or write a record's fields.
    void CreateRequestStatus(int32_t& prmHandle);
    // None for a handle without record: the caller must not go on with the request.
    PDRequestStatus* GetRequestStatus(int32_t prmHandle);
    // The record shared with its caller, so that a run still holds it after the handle's release.
    std::shared_ptr<PDRequestStatus> GetRequestStatusShared(int32_t prmHandle);
    void ReleaseRequestStatus(int32_t prmHandle);
    // Every record, in handle order, under the section; the visit must not create or release one.
    void ForEachRequestStatus(const std::function<void(PDRequestStatus&)>& prmVisit);
    HCCriticalSection& GetRequestStatusSection() { return requestStatusSection_; }

    // ---- Reservations of kanbans by a scheduler-assistant request
    // Reserves the kanbans for the request of the handle, or releases them (a release keeps the
    // request number). A reservation that finds a kanban reserved already, by any request, changes
    // nothing and answers "Kanban is being scheduled by another user, ..."; otherwise an empty text.
    // Takes the update lock itself.
    HCString SetBeingScheduled(const HCPointerVector<PDKanban>& prmKanbanPV, bool prmFlag, int32_t prmHandle);
    // The same for a caller that holds the update lock.
    HCString ReserveKanbans(const HCPointerVector<PDKanban>& prmKanbanPV, bool prmFlag, int32_t prmHandle);
    // Ends the reservations a request still holds (each logged): the moved schedules get their old
    // values back and every kanban still reserved by the handle is released, even when one of them
    // fails; the first failure is thrown once all are released. A kanban the request released
    // already is not touched. The caller holds the update lock.
    void ResetBeingScheduled(int32_t prmHandle);
    // Stamps the kanbans with the current time, and with them the days of their schedule (where
    // it is and where it came from) on their cell, or their supplier. Never throws for a kanban it
    // cannot place on a day: the update it stamps is made already. The caller holds the update lock.
    HCString SetTimeStamp(const HCPointerVector<PDKanban>& prmKanbanPV);

    // ---- Lock state (PDDBLock)
    int32_t GetDBLockCount() const { return lockCount_; }
    int32_t GetDBLockType() const { return lockType_; }
    // How often and how far apart a lock request tries (200 tries 50 ms apart unless set).
    void SetDBLockRetries(int prmTries, int prmPauseMillis);

private:
    friend class PDDBLock;

    void RefreshLoop();
    // The wait after a pass: NetListRefreshRate seconds, a second at a time, cut short by a
    // refresh request or a stop. False when the thread is to stop.
    bool OnRefreshEnd();

    std::unique_ptr<PDIterator<PDCalendar>> calendarIndexP_;
    std::unique_ptr<PDIterator<PDItem>> itemIndexP_;
    std::unique_ptr<PDIterator<PDReasonCode>> reasonCodeIndexP_;
    std::unique_ptr<PDIterator<PDSalesOrder>> salesOrderIndexP_;
    std::unique_ptr<PDIterator<PDProductionCell>> productionCellIndexP_;
    std::unique_ptr<PDIterator<PDKanban>> kanbanKeyIndexP_;
    std::unique_ptr<PDIterator<PDKanban>> kanbanBoardIndexP_;
    PDKanbanSources kanbanSources_;
    struct BoardOrder
    {
        std::unique_ptr<PDIterator<PDKanban>> indexP;
        PDKanbanSources sources;
    };
    // The board order as the thread beside the load sorts it, until FinishLoadWork puts it in place.
    BoardOrder boardOrderSorted_;
    PDThread boardSortThread_;
    // Puts the sorted board order and its sources in place.
    void TakeBoardOrder();

    std::vector<HCPointerVector<PDObj>> objectTables_;
    std::map<std::wstring, PDLoadedKeys> loadedKeys_;
    std::unique_ptr<PDMeta> metaP_;
    HCPointerVector<PDNotification> notificationPV_;

    // The refresh thread's state; everything below the mutex is guarded by it.
    std::shared_ptr<HCThread> refreshThreadP_;
    mutable std::mutex refreshMutex_;
    std::condition_variable refreshWake_;
    bool refreshNow_ = false;
    bool refreshStop_ = false;
    HCDateTimeEx lastRefresh_;
    std::condition_variable passEnded_;
    uint64_t passesStarted_ = 0;
    uint64_t passesEnded_ = 0;
    HRESULT lastPassCode_ = 0;
    HCString lastPassText_;
    HRESULT lastRefreshErrorCode_ = 0;
    HCString lastRefreshErrorText_;

    std::map<int32_t, std::shared_ptr<PDRequestStatus>> requestStatusMap_;
    HCCriticalSection requestStatusSection_;

    HCCriticalSection lockSection_;
    int32_t lockCount_ = 0;
    int32_t lockType_ = 0;
    int lockTries_ = 200;
    int lockPauseMillis_ = 50;

    std::atomic<int> clientRefreshRate_{2};
    std::atomic<int> netListRefreshRate_{300};
    std::atomic<int> netListTimeOut_{0};

    std::map<HCString, HCDateTimeEx, HCStringHash> supplierChangeMap_;
    PDStampOrder<HCString> supplierStampOrder_;
    PDStampOrder<const PDKanban*> kanbanStampOrder_;
    PDStampOrder<const PDProductionCell*> kanbanLeftStampOrder_;
    HCDateTimeEx supplierKanbansTime_ = HCDateTimeEx::minimum;
    HCDateTimeEx productionKanbansTime_ = HCDateTimeEx::minimum;
    PDStampSequence stampSequence_;
};
