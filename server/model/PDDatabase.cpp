/*
 * Holds the model in memory. There is one object table per class id, which owns the loaded
 * objects, and sorted indexes for lookup by key, which the loader classes build during the load.
 * Removing an object only marks it and puts it on its class's removed list; the table keeps it. A
 * background thread applies the back end's change list at a set rate and counts its passes, so
 * callers can wait for a fresh one. The public reservation and TRV entry points take the update
 * lock before they touch kanbans, and request-status records sit in a map with a critical section
 * of its own.
 */
#include "model/PDDatabase.h"

#include "model/PDCalendar.h"
#include "model/PDClass.h"
#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanban.h"
#include "model/PDKanbanBoardLess.h"
#include "model/PDKanbanChange.h"
#include "model/PDKanbanKeyLess.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDNotification.h"
#include "model/PDParallel.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDReasonCode.h"
#include "model/PDRequestStatus.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"

#include "com/ComError.h"
#include "halcyn/HCCallback.h"
#include "halcyn/HCOwnFile.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#define PD_SOURCE L"Src/PDDatabase"

namespace
{
// Handles count up from 1 for the whole process and are never given out twice.
std::atomic<int32_t> nextRequestHandle{1};

// Three-way comparisons of an indexed object with a bare key, for the index's search. Each must
// agree with the Less below that sorted the same index, or lookups miss.
int CompareItem(const PDItem* prmItemP, const HCString& prmCode)
{
    return prmItemP->GetCode().Compare(prmCode);
}
int CompareCalendar(const PDCalendar* prmCalendarP, const HCString& prmCode)
{
    return prmCalendarP->GetCode().Compare(prmCode);
}
int CompareReasonCode(const PDReasonCode* prmReasonCodeP, const HCString& prmCode)
{
    return prmReasonCodeP->GetCode().Compare(prmCode);
}
int CompareCell(const PDProductionCell* prmCellP, const HCString& prmCode)
{
    return prmCellP->GetCellId().Compare(prmCode);
}
// Compares without subtracting, so large 64-bit values cannot overflow the result.
int CompareNumber(int64_t a, int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

struct SalesOrderKey
{
    // A reference: the key is valid only for the call it is built for.
    const HCString& orderId;
    int32_t position;
};
int CompareSalesOrder(const PDSalesOrder* prmSalesOrderP, const SalesOrderKey& prmKey)
{
    const int c = prmSalesOrderP->GetOrderNumber().Compare(prmKey.orderId);
    return c != 0 ? c : CompareNumber(prmSalesOrderP->GetPositionNumber(), prmKey.position);
}

struct KanbanKey
{
    const HCString& kanbanId;
    uint32_t sequenceNumber;
};
int CompareKanban(const PDKanban* prmKanbanP, const KanbanKey& prmKey)
{
    const int c = prmKanbanP->GetKanbanId().Compare(prmKey.kanbanId);
    // The unsigned sequence number widens to int64_t, so it compares by value.
    return c != 0 ? c : CompareNumber(prmKanbanP->GetSeqNo(), prmKey.sequenceNumber);
}
bool ItemLess(const PDItem* a, const PDItem* b)
{
    return a->GetCode().Compare(b->GetCode()) < 0;
}
bool CalendarLess(const PDCalendar* a, const PDCalendar* b)
{
    return a->GetCode().Compare(b->GetCode()) < 0;
}
bool ReasonCodeLess(const PDReasonCode* a, const PDReasonCode* b)
{
    return a->GetCode().Compare(b->GetCode()) < 0;
}
bool CellLess(const PDProductionCell* a, const PDProductionCell* b)
{
    return a->GetCellId().Compare(b->GetCellId()) < 0;
}
bool SalesOrderLess(const PDSalesOrder* a, const PDSalesOrder* b)
{
    const int c = a->GetOrderNumber().Compare(b->GetOrderNumber());
    // Order number text first, then position number, matching CompareSalesOrder.
    return c != 0 ? c < 0 : a->GetPositionNumber() < b->GetPositionNumber();
}
bool KanbanKeyLess(const PDKanban* a, const PDKanban* b)
{
    // Delegates to the shared functor, so the sort and the lookup use one order.
    return PDKanbanKeyLess()(a, b);
}
bool KanbanBoardLess(const PDKanban* a, const PDKanban* b)
{
    return PDKanbanBoardLess()(a, b);
}

// A pass's error text; one that cannot be copied for want of memory is left out, the code still
// telling the pass failed.
template <class Text> void KeepText(HCString& prmTo, const Text& prmText) noexcept
{
    try
    {
        // noexcept: a failed copy must not escape from the catch blocks of the refresh loop.
        prmTo = prmText;
    }
    catch (...)
    {
        prmTo.clear();
    }
}

template <class T> T* FindIn(PDIterator<T>* prmIndexP, const auto& prmKey, auto prmCompare)
{
    // An index not yet built answers null, or false for the helpers below, instead of being
    // dereferenced.
    return prmIndexP != nullptr ? prmIndexP->Find(prmKey, prmCompare) : nullptr;
}
template <class T> bool EraseFrom(PDIterator<T>* prmIndexP, const auto& prmKey, auto prmCompare)
{
    return prmIndexP != nullptr && prmIndexP->Erase(prmKey, prmCompare);
}
template <class T> bool InsertInto(PDIterator<T>* prmIndexP, T* prmObjP)
{
    return prmIndexP != nullptr && prmIndexP->Insert(prmObjP);
}
template <class T>
void Build(std::unique_ptr<PDIterator<T>>& prmSlot, PDClass* prmClassP, typename PDIterator<T>::Less prmLess,
           typename PDIterator<T>::Sorter prmSorter = nullptr)
{
    // Replaces any earlier index for the slot. Fill takes its objects from the class; the optional
    // sorter replaces the default sort.
    prmSlot = std::make_unique<PDIterator<T>>(prmClassP, PD_ITERATOR_FORWARD, prmLess, prmSorter);
    prmSlot->Fill();
}
} // namespace

PDDatabase::PDDatabase() : metaP_(std::make_unique<PDMeta>(this))
{
    // The thread is only created here; StartRefreshThread starts it.
    auto bodyP = std::make_shared<HCCallbackMethVoid<PDDatabase>>(this, &PDDatabase::RefreshLoop);
    refreshThreadP_ = std::make_shared<HCThread>(bodyP);
}

PDDatabase::~PDDatabase()
{
    // No pass may run, and no index be sorted, once anything here is gone.
    StopRefresh();
    // The board sort thread reads kanbans, so it is joined before any table is freed.
    boardSortThread_.Join();
    for (HCPointerVector<PDObj>& table : objectTables_)
    {
        // The tables own the objects; the indexes hold only pointers to them.
        for (PDObj* objP : table)
            delete objP;
        table.clear();
    }
    metaP_.reset();
    calendarIndexP_.reset();
    itemIndexP_.reset();
    reasonCodeIndexP_.reset();
    salesOrderIndexP_.reset();
    productionCellIndexP_.reset();
    kanbanKeyIndexP_.reset();
    kanbanBoardIndexP_.reset();
    ClearNotifications();
    refreshThreadP_.reset();
}

// ---- Objects

void PDDatabase::CreateObjectTables()
{
    // Table index equals class id, which GetObjectTableP and AddObject rely on.
    for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
        objectTables_.emplace_back();
}

const HCPointerVector<PDObj>* PDDatabase::GetObjectTableP(int32_t prmClsId) const
{
    // An id outside the tables answers null without a logged check; the callers decide.
    if (prmClsId < 0 || static_cast<size_t>(prmClsId) >= objectTables_.size())
        return nullptr;
    return &objectTables_[prmClsId];
}

void PDDatabase::AddObject(PDObj* prmObjP, const bool& prmFlag)
{
    if (!PD_ASSERT(prmObjP != NULL))
        return;
    if (prmFlag)
    {
        LogAssertion(L"(\"This feature hasn't been implemented yet\", 0)", PD_SOURCE, __LINE__);
        return;
    }
    PDClass* classP = prmObjP->GetClassP();
    if (!PD_ASSERT(classP != NULL))
        return;
    const int32_t clsId = classP->GetClsId();
    if (!PD_ASSERT(clsId >= 0 && static_cast<size_t>(clsId) < metaP_->GetClassPV().size()))
        return;
    if (!PD_ASSERT(static_cast<size_t>(clsId) < objectTables_.size()))
        return;
    // A new object is appended to its table and made active. A removed object is still in its
    // table, so it is only taken off its class's removed list. Adding an active object logs a
    // failed check; any other status leaves the object as it is.
    switch (prmObjP->GetObjectStatus())
    {
    case PD_NEW:
        objectTables_[clsId].push_back(prmObjP);
        prmObjP->status_ = PD_ACTIVE;
        break;
    case PD_REMOVED:
    {
        HCPointerVector<PDObj>& removedPV = classP->removedPV_;
        auto pos = std::find(removedPV.begin(), removedPV.end(), prmObjP);
        if (pos != removedPV.end())
            removedPV.erase(pos);
        prmObjP->status_ = PD_ACTIVE;
        break;
    }
    default:
        PD_ASSERT(prmObjP->GetObjectStatus() != PD_ACTIVE);
        break;
    }
}

void PDDatabase::RemoveObject(PDObj* prmObjP)
{
    if (!PD_ASSERT(prmObjP != NULL))
        return;
    // Removing an object twice does nothing the second time.
    if (prmObjP->GetObjectStatus() == PD_REMOVED)
        return;
    // An object never stored is in no table; marking it would leave it owned by nobody.
    if (!PD_ASSERT(prmObjP->GetObjectStatus() == PD_ACTIVE))
        return;
    prmObjP->status_ = PD_REMOVED;
    prmObjP->Unlink();
    if (PDClass* classP = prmObjP->GetClassP())
        classP->removedPV_.push_back(prmObjP);
}

void PDDatabase::DumpFlatFiles()
{
    const HCCheckedFile folder =
        HCOwnFile::OpenFolder(PDClass::GetFlatFileDirectory(GetMetaP()).ToUtf8(), "the dump folder", true);
    if (!folder)
        throw PDException(folder.failure == HCCheckedFile::Failure::Missing ? PD_E_FLAT_FILE : E_ACCESSDENIED,
                          HCString::FromUtf8(folder.reason));
    // The same twelve ids as the entity table in PDClass; this array sets the order the files are
    // written in.
    static const int32_t dumped[] = {PD_CLASS_ITEM,
                                     PD_CLASS_CALENDAR,
                                     PD_CLASS_CALENDAR_LINE,
                                     PD_CLASS_PRODUCTION_CELL,
                                     PD_CLASS_CELL_ASSIGNMENT,
                                     PD_CLASS_LINE_BALANCE_INFO,
                                     PD_CLASS_RESOURCE,
                                     PD_CLASS_ADJUSTMENT,
                                     PD_CLASS_SALES_ORDER,
                                     PD_CLASS_PRODUCTION_KANBAN,
                                     PD_CLASS_SUPPLIER_KANBAN,
                                     PD_CLASS_SCHEDULE};
    for (int32_t clsId : dumped)
    {
        // A class the meta lacks is skipped. The first file that throws stops the dump, and the
        // later files stay as they were.
        if (PDClass* classP = GetMetaP()->GetClassP(clsId))
            classP->DumpFlatFile(folder);
    }
}

void PDDatabase::ResolveAllObjects()
{
    // Each object orders only its own lists, by fields no Resolve changes: the objects of a table
    // resolve on several threads.
    try
    {
        for (HCPointerVector<PDObj>& table : objectTables_)
        {
            // Tables are resolved one after another; within a table the objects are split into
            // ranges that run on several threads.
            PDParallel::ForEachRange(table.size(), 2048,
                                     [&table](std::size_t prmBegin, std::size_t prmEnd)
                                     {
                                         for (std::size_t i = prmBegin; i < prmEnd; ++i)
                                             table[i]->Resolve();
                                     });
        }
    }
    catch (const std::bad_alloc&)
    {
        // Memory exhaustion during resolving is reported as one out-of-memory PDException naming
        // the step.
        throw PDException::OutOfMemory(L"order the relations of the loaded objects");
    }
}

void PDDatabase::TrimObjectTable(int32_t prmClsId)
{
    if (prmClsId >= 0 && static_cast<std::size_t>(prmClsId) < objectTables_.size())
        objectTables_[prmClsId].shrink_to_fit();
}

long PDDatabase::GetObjectCount(int32_t prmClsId) const
{
    // The id is checked against the meta's class list, then the table is looked up; either failing
    // gives 0.
    if (!PD_ASSERT(prmClsId >= 0 && static_cast<size_t>(prmClsId) < metaP_->GetClassPV().size()))
        return 0;
    const HCPointerVector<PDObj>* tableP = GetObjectTableP(prmClsId);
    return tableP != nullptr ? static_cast<long>(tableP->size()) : 0;
}

// ---- Finders

PDItem* PDDatabase::FindItem(const HCString& prmCode)
{
    // Each finder answers null while its index has not been built, or when the key is absent.
    return FindIn(itemIndexP_.get(), prmCode, CompareItem);
}

PDCalendar* PDDatabase::FindCalendar(const HCString& prmCode)
{
    return FindIn(calendarIndexP_.get(), prmCode, CompareCalendar);
}

PDReasonCode* PDDatabase::FindReasonCode(const HCString& prmCode)
{
    return FindIn(reasonCodeIndexP_.get(), prmCode, CompareReasonCode);
}

PDProductionCell* PDDatabase::FindProductionCell(const HCString& prmCode)
{
    return FindIn(productionCellIndexP_.get(), prmCode, CompareCell);
}

PDSalesOrder* PDDatabase::FindSalesOrder(const HCString& prmOrderId, int32_t prmPosition)
{
    return FindIn(salesOrderIndexP_.get(), SalesOrderKey{prmOrderId, prmPosition}, CompareSalesOrder);
}

PDKanban* PDDatabase::FindKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber)
{
    return FindIn(kanbanKeyIndexP_.get(), KanbanKey{prmKanbanId, prmSequenceNumber}, CompareKanban);
}

// ---- Index removal

bool PDDatabase::UnindexItem(const HCString& prmCode)
{
    return EraseFrom(itemIndexP_.get(), prmCode, CompareItem);
}

bool PDDatabase::UnindexCalendar(const HCString& prmCode)
{
    return EraseFrom(calendarIndexP_.get(), prmCode, CompareCalendar);
}

bool PDDatabase::UnindexReasonCode(const HCString& prmCode)
{
    return EraseFrom(reasonCodeIndexP_.get(), prmCode, CompareReasonCode);
}

bool PDDatabase::UnindexProductionCell(const HCString& prmCode)
{
    return EraseFrom(productionCellIndexP_.get(), prmCode, CompareCell);
}

bool PDDatabase::UnindexSalesOrder(const HCString& prmOrderId, int32_t prmPosition)
{
    return EraseFrom(salesOrderIndexP_.get(), SalesOrderKey{prmOrderId, prmPosition}, CompareSalesOrder);
}

bool PDDatabase::UnindexKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber)
{
    // The kanban is found by key first, because the board index erases by pointer. The key index
    // must drop it before anything else is touched.
    PDKanban* kanbanP = FindKanban(prmKanbanId, prmSequenceNumber);
    if (kanbanP == nullptr || !kanbanKeyIndexP_->Erase(kanbanP))
        return false;
    // Its source entry is dropped only when the board index held it, keeping kanbanSources_ in
    // step with the board index.
    if (kanbanBoardIndexP_ != nullptr && kanbanBoardIndexP_->Erase(kanbanP))
        kanbanSources_.Drop(kanbanP);
    return true;
}

// ---- Index insertion

bool PDDatabase::IndexItem(PDItem* prmItemP)
{
    return InsertInto(itemIndexP_.get(), prmItemP);
}

bool PDDatabase::IndexCalendar(PDCalendar* prmCalendarP)
{
    return InsertInto(calendarIndexP_.get(), prmCalendarP);
}

bool PDDatabase::IndexReasonCode(PDReasonCode* prmReasonCodeP)
{
    return InsertInto(reasonCodeIndexP_.get(), prmReasonCodeP);
}

bool PDDatabase::IndexProductionCell(PDProductionCell* prmCellP)
{
    return InsertInto(productionCellIndexP_.get(), prmCellP);
}

bool PDDatabase::IndexSalesOrder(PDSalesOrder* prmSalesOrderP)
{
    return InsertInto(salesOrderIndexP_.get(), prmSalesOrderP);
}

bool PDDatabase::IndexKanban(PDKanban* prmKanbanP)
{
    // Inserted into both indexes; the result reports the key index only, and the sources follow
    // the board index.
    const bool inserted = InsertInto(kanbanKeyIndexP_.get(), prmKanbanP);
    if (InsertInto(kanbanBoardIndexP_.get(), prmKanbanP))
        kanbanSources_.Add(prmKanbanP);
    return inserted;
}

// ---- Index building

void PDDatabase::BuildItemIndex(PDClass* prmClassP)
{
    Build(itemIndexP_, prmClassP, ItemLess);
}

void PDDatabase::BuildCalendarIndex(PDClass* prmClassP)
{
    Build(calendarIndexP_, prmClassP, CalendarLess);
}

void PDDatabase::BuildReasonCodeIndex(PDClass* prmClassP)
{
    Build(reasonCodeIndexP_, prmClassP, ReasonCodeLess);
}

void PDDatabase::BuildProductionCellIndex(PDClass* prmClassP)
{
    Build(productionCellIndexP_, prmClassP, CellLess);
}

void PDDatabase::BuildSalesOrderIndex(PDClass* prmClassP)
{
    Build(salesOrderIndexP_, prmClassP, SalesOrderLess);
}

void PDDatabase::BuildKanbanIndexes(PDClass* prmClassP)
{
    // For callers with no later load work to overlap: the board order is waited for and taken
    // before return.
    BuildKanbanIndexesDuringLoad(prmClassP);
    FinishLoadWork();
}

void PDDatabase::BuildKanbanIndexesDuringLoad(PDClass* prmClassP)
{
    // An earlier sort is finished and taken first, because the new one writes the same
    // boardOrderSorted_.
    FinishLoadWork();
    // The board order of a plant's hundreds of thousands of kanbans is read by no class of the load:
    // it is sorted beside the classes that follow, from kanban fields none of them changes; here,
    // where no thread can be had for it.
    auto sortBoardOrder = [prmClassP](BoardOrder& prmOrder)
    {
        try
        {
            // Sorted into the side slot, not the live index; the live board index changes only in
            // TakeBoardOrder.
            Build(prmOrder.indexP, prmClassP, KanbanBoardLess, PDKanbanBoardLess::Sort);
            prmOrder.sources.Build(prmOrder.indexP->GetPV());
        }
        catch (const std::bad_alloc&)
        {
            throw PDException::OutOfMemory(L"sort the kanbans in board order");
        }
    };
    // The lambda is copied into the thread. While that thread runs, boardOrderSorted_ is its alone
    // until FinishLoadWork joins it.
    if (!boardSortThread_.Start([this, sortBoardOrder] { sortBoardOrder(boardOrderSorted_); }))
    {
        sortBoardOrder(boardOrderSorted_);
        TakeBoardOrder();
    }
    try
    {
        // The key index is built on this thread while the board order sorts. On failure the sort
        // is joined so it no longer runs when the error leaves.
        Build(kanbanKeyIndexP_, prmClassP, KanbanKeyLess);
    }
    catch (...)
    {
        boardSortThread_.Join();
        throw;
    }
}

void PDDatabase::FinishLoadWork()
{
    if (!boardSortThread_.IsStarted())
        return;
    // An error from the sort, such as its out-of-memory PDException, is rethrown on the caller's
    // thread, and the board index is then not replaced.
    if (const std::exception_ptr error = boardSortThread_.Join())
        std::rethrow_exception(error);
    TakeBoardOrder();
}

void PDDatabase::TakeBoardOrder()
{
    kanbanBoardIndexP_ = std::move(boardOrderSorted_.indexP);
    kanbanSources_ = std::move(boardOrderSorted_.sources);
    // Resets the side slot to empty, ready for the next sort.
    boardOrderSorted_ = BoardOrder();
}

void PDDatabase::SortKanbansByKey()
{
    if (kanbanKeyIndexP_ != nullptr)
        kanbanKeyIndexP_->Sort();
}

void PDDatabase::SortKanbansByBoardOrder()
{
    if (kanbanBoardIndexP_ == nullptr)
        return;
    kanbanBoardIndexP_->Sort();
    // After a full sort the sources are rebuilt from the whole index.
    kanbanSources_.Build(kanbanBoardIndexP_->GetPV());
}

void PDDatabase::SortKanbansByBoardOrder(PDKanban& prmChanged)
{
    if (kanbanBoardIndexP_ == nullptr)
        return;
    kanbanBoardIndexP_->Sort();
    // After one kanban changes, only that kanban's source entry is refiled instead of rebuilding
    // all of them.
    kanbanSources_.Refile(&prmChanged);
}

// ---- Change notifications

void PDDatabase::AddNotification(PDNotification* prmNotificationP)
{
    // A null notification is logged, not stored.
    if (PD_ASSERT(prmNotificationP != NULL))
        notificationPV_.push_back(prmNotificationP);
}

void PDDatabase::ClearNotifications()
{
    // The database owns its notifications and deletes them here.
    for (PDNotification* notificationP : notificationPV_)
        delete notificationP;
    notificationPV_.clear();
}

// ---- Refresh thread

bool PDDatabase::StartRefreshThread()
{
    // A rate of 0 means no refreshing: the thread is not started and false is returned. After
    // StopRefresh it is not started again.
    if (netListRefreshRate_.load() == 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(refreshMutex_);
        if (refreshStop_)
            return false;
    }
    try
    {
        return refreshThreadP_->Start();
    }
    catch (...)
    {
        // A database that never refreshed would answer from its load for ever, without a word.
        throw PDException::OutOfMemory(L"start the change-list refresh thread");
    }
}

void PDDatabase::RequestRefresh()
{
    {
        std::lock_guard<std::mutex> lock(refreshMutex_);
        // Set under the mutex so the waiter's predicate sees it; the wake follows the unlock.
        refreshNow_ = true;
    }
    refreshWake_.notify_all();
}

void PDDatabase::StopRefresh()
{
    {
        std::lock_guard<std::mutex> lock(refreshMutex_);
        refreshStop_ = true;
    }
    refreshWake_.notify_all();
    // Join waits for a pass in progress to end, so StopRefresh returns only when no pass runs.
    if (refreshThreadP_ != nullptr)
        refreshThreadP_->Join();
}

void PDDatabase::RefreshLoop()
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(refreshMutex_);
            if (refreshStop_)
                return;
        }
        {
            std::lock_guard<std::mutex> lock(refreshMutex_);
            // Counted before the pass runs, which is what ForceRefreshPass takes its target from.
            ++passesStarted_;
        }
        // A pass that throws nothing ends with code 0 and an empty text.
        HRESULT code = 0;
        HCString text;
        try
        {
            ApplyNetList();
        }
        catch (const PDException& e)
        {
            // A pass keeps its own error as the last refresh error; the cycle goes on.
            code = e.GetCode();
            KeepText(text, e.GetText());
        }
        catch (...)
        {
            code = E_FAIL;
            KeepText(text, L"Unknown Error in Ostrel.");
        }
        {
            std::lock_guard<std::mutex> lock(refreshMutex_);
            ++passesEnded_;
            // The result is published under the same lock as the end count, so a waiter that sees
            // its target reached reads that pass's code and text.
            lastPassCode_ = code;
            lastPassText_ = std::move(text);
        }
        // Wakes ForceRefreshPass waiters.
        passEnded_.notify_all();
        if (!OnRefreshEnd())
            return;
    }
}

bool PDDatabase::OnRefreshEnd()
{
    // The rate is read at every wait, so a new rate applies from the next wait. With 30, the
    // thread waits up to thirty one-second slices and leaves early on a refresh request or a stop.
    const int seconds = netListRefreshRate_.load();
    std::unique_lock<std::mutex> lock(refreshMutex_);
    for (int i = 0; i < seconds && !refreshNow_ && !refreshStop_; ++i)
        refreshWake_.wait_for(lock, std::chrono::seconds(1), [this] { return refreshNow_ || refreshStop_; });
    // The request is consumed, so one request causes one pass.
    refreshNow_ = false;
    return !refreshStop_;
}

bool PDDatabase::ForceRefreshPass(int64_t prmMillis, HRESULT& prmCode, HCString& prmText)
{
    std::unique_lock<std::mutex> lock(refreshMutex_);
    // A pass running now started before the request: the one after it is the one to wait for.
    const uint64_t target = passesStarted_ + 1;
    refreshNow_ = true;
    refreshWake_.notify_all();
    passEnded_.wait_for(lock, std::chrono::milliseconds(prmMillis),
                        [&] { return passesEnded_ >= target || refreshStop_; });
    // On timeout, or on a stop before the target, false is returned and the outputs are left
    // untouched.
    if (passesEnded_ < target)
        return false;
    prmCode = lastPassCode_;
    prmText = lastPassText_;
    return true;
}

uint64_t PDDatabase::GetRefreshPassesStarted() const
{
    // These getters and setters take the refresh mutex because the refresh thread and request
    // threads both use these fields.
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return passesStarted_;
}

uint64_t PDDatabase::GetRefreshPassesEnded() const
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return passesEnded_;
}

HCDateTimeEx PDDatabase::GetLastRefresh() const
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return lastRefresh_;
}

void PDDatabase::SetLastRefresh(const HCDateTimeEx& prmTime)
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    lastRefresh_ = prmTime;
}

void PDDatabase::SetLastRefreshError(const PDException& prmError)
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    lastRefreshErrorCode_ = prmError.GetCode();
    lastRefreshErrorText_ = prmError.GetText();
}

HRESULT PDDatabase::GetLastRefreshErrorCode() const
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return lastRefreshErrorCode_;
}

HCString PDDatabase::GetLastRefreshErrorText() const
{
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return lastRefreshErrorText_;
}

// ---- Change stamps

void PDDatabase::SetSupplierTimeStamp(const HCString& prmSupplierCode, const HCDateTimeEx& prmTime)
{
    // A code without entry moves from the minimum, which the order does not keep.
    HCDateTimeEx& stamp =
        supplierChangeMap_.try_emplace(prmSupplierCode, HCDateTimeEx::minimum).first->second;
    // Move needs the old stamp to find the supplier's place in the order, so it runs before the
    // stamp is overwritten.
    supplierStampOrder_.Move(prmSupplierCode, stamp, prmTime);
    stamp = prmTime;
}

void PDDatabase::NoteKanbanStamp(const PDKanban& prmKanban, const HCDateTimeEx& prmBefore)
{
    // prmBefore is the stamp before the change; the kanban must already carry its new stamp.
    kanbanStampOrder_.Move(&prmKanban, prmBefore, prmKanban.GetLastUpdate());
}

void PDDatabase::NoteKanbanLeftStamp(const PDProductionCell& prmCell, const HCDateTimeEx& prmBefore)
{
    kanbanLeftStampOrder_.Move(&prmCell, prmBefore, prmCell.GetKanbanLeftStamp());
}

bool PDDatabase::SupplierChangedSince(const HCString& prmSupplierCode, const HCDateTimeEx& prmTime) const
{
    auto pos = supplierChangeMap_.find(prmSupplierCode);
    // An unknown supplier has not changed; an equal stamp does not count as a change.
    return pos != supplierChangeMap_.end() && pos->second > prmTime;
}

// ---- Request-status records

void PDDatabase::CreateRequestStatus(int32_t& prmHandle)
{
    HCCriticalSection::Lock lock(requestStatusSection_);
    // fetch_add gives each caller its own handle even across databases, since the counter is
    // process-wide.
    prmHandle = nextRequestHandle.fetch_add(1);
    // Kept as shared_ptr: GetRequestStatusShared keeps a record alive after release, while the raw
    // pointer from GetRequestStatus is valid only while the entry is in the map.
    requestStatusMap_[prmHandle] = std::make_shared<PDRequestStatus>(prmHandle);
}

PDRequestStatus* PDDatabase::GetRequestStatus(int32_t prmHandle)
{
    HCCriticalSection::Lock lock(requestStatusSection_);
    auto pos = requestStatusMap_.find(prmHandle);
    return pos != requestStatusMap_.end() ? pos->second.get() : nullptr;
}

std::shared_ptr<PDRequestStatus> PDDatabase::GetRequestStatusShared(int32_t prmHandle)
{
    HCCriticalSection::Lock lock(requestStatusSection_);
    auto pos = requestStatusMap_.find(prmHandle);
    return pos != requestStatusMap_.end() ? pos->second : nullptr;
}

void PDDatabase::ReleaseRequestStatus(int32_t prmHandle)
{
    HCCriticalSection::Lock lock(requestStatusSection_);
    // Releasing an unknown handle does nothing.
    requestStatusMap_.erase(prmHandle);
}

void PDDatabase::ForEachRequestStatus(const std::function<void(PDRequestStatus&)>& prmVisit)
{
    // The visit runs with the section held, so no record is added or released during the walk.
    HCCriticalSection::Lock lock(requestStatusSection_);
    for (const auto& [handle, recordP] : requestStatusMap_)
        prmVisit(*recordP);
}

// ---- Reservations

HCString PDDatabase::SetBeingScheduled(const HCPointerVector<PDKanban>& prmKanbanPV, bool prmFlag,
                                       int32_t prmHandle)
{
    PDDBLock lock(this, PD_UPDATE);
    return ReserveKanbans(prmKanbanPV, prmFlag, prmHandle);
}

HCString PDDatabase::ReserveKanbans(const HCPointerVector<PDKanban>& prmKanbanPV, bool prmFlag,
                                    int32_t prmHandle)
{
    // The first pass only checks: one kanban reserved elsewhere returns its message and reserves
    // nothing. Releasing (prmFlag false) never conflicts.
    for (const PDKanban* kanbanP : prmKanbanPV)
    {
        if (!PD_ASSERT(kanbanP != NULL))
            continue;
        if (prmFlag && kanbanP->IsBeingScheduled())
            return HCString::Formatted(
                L"Kanban is being scheduled by another user, KanbanId= %s, Sequence Number= %d",
                kanbanP->GetKanbanId().c_str(), static_cast<int>(kanbanP->GetSeqNo()));
    }
    for (PDKanban* kanbanP : prmKanbanPV)
    {
        if (kanbanP == nullptr)
            continue;
        kanbanP->SetBeingScheduled(prmFlag);
        if (prmFlag)
            kanbanP->SetRequestNumber(prmHandle);
    }
    return HCString();
}

void PDDatabase::ResetBeingScheduled(int32_t prmHandle)
{
    if (kanbanKeyIndexP_ == nullptr)
        return;
    // A kanban left reserved with no request behind it could never be moved again: every kanban
    // the handle still holds is released, and the first failure waits until the walk is done. A
    // kanban the request released already keeps its request number but is no longer the
    // request's: its move may be written, so it is left as it is.
    std::exception_ptr firstError;
    // Walks the key index, so only indexed kanbans are released.
    for (PDKanban* kanbanP : *kanbanKeyIndexP_)
    {
        if (kanbanP->GetRequestNumber() != prmHandle || !kanbanP->IsBeingScheduled())
            continue;
        LogMessage(HCString::Formatted(L"Request %d gives back its reservation of the kanban %s.",
                                       static_cast<int>(prmHandle), kanbanP->GetKeyText().c_str()),
                   1);
        try
        {
            if (auto* productionKanbanP = dynamic_cast<PDProductionKanban*>(kanbanP))
            {
                // A kanban the request did not move has nothing to give back.
                PDSchedule* scheduleP = productionKanbanP->GetEffectivePDSchedule(true);
                if (scheduleP != nullptr && scheduleP->HasOldValues())
                    scheduleP->CopyOldValues();
            }
        }
        catch (...)
        {
            if (!firstError)
                firstError = std::current_exception();
        }
        // Released even when restoring the schedule threw.
        kanbanP->SetBeingScheduled(false);
        kanbanP->SetRequestNumber(0);
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

void PDDatabase::NoteReasonCode(PDLoadedKeys& prmCodes, const HCString& prmTable, const HCString& prmCode)
{
    std::string key;
    PDLoadedKeys::AppendPart(key, prmCode.ToUtf8());
    // The key is built from the code alone; a second note of the same code throws, naming the
    // table and the code.
    if (!prmCodes.Note(key))
        throw PDException(E_FAIL, HCString(L"Table ") + prmTable + L" repeats the key reco=" + prmCode);
}

void PDDatabase::CheckRelease(const PDProductionKanban& prmKanban)
{
    // A production kanban with quantity left but no schedule fails the release check.
    if (prmKanban.GetEffectivePDSchedule(false) == nullptr && prmKanban.HasQuantityLeft())
        throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, prmKanban.GetKeyText());
}

void PDDatabase::CompletedQuantity(PDSchedule*, double, int32_t, double&)
{
    // Both completion calls here throw E_NOTIMPL with theCompletionOnlyText whatever their
    // arguments.
    throw PDException(E_NOTIMPL, theCompletionOnlyText);
}

void PDDatabase::CompleteKanban(PDProductionKanban*, double)
{
    throw PDException(E_NOTIMPL, theCompletionOnlyText);
}

HCString PDDatabase::UpdateTRV(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    // The public entry holds the update lock across the write and the stamping; WriteTRVUpdate is
    // for callers that already hold it.
    PDDBLock lock(this, PD_UPDATE);
    return WriteTRVUpdate(prmKanbanPV);
}

HCString PDDatabase::WriteTRVUpdate(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    for (const PDKanban* kanbanP : prmKanbanPV)
    {
        // Every kanban must still be reserved before anything is written; the first one that is
        // not throws PD_E_TRV_DIFFERS naming it, and nothing is written.
        if (kanbanP == nullptr || !kanbanP->IsBeingScheduled())
            throw PDException(PD_E_TRV_DIFFERS,
                              kanbanP != nullptr ? kanbanP->GetKeyText() : HCString(L"no kanban"));
    }
    try
    {
        // Any failure leaves as a PDException: a PDException as it is, a ComError translated,
        // anything else as E_FAIL. Stamps are set only after a write that succeeded.
        WriteSchedulerAssistantUpdate(prmKanbanPV);
    }
    catch (const PDException&)
    {
        throw;
    }
    catch (const ComError& e)
    {
        throw PDException::FromComError(e);
    }
    catch (...)
    {
        throw PDException(E_FAIL, L"Unknown Error in Ostrel.");
    }
    SetTimeStamp(prmKanbanPV);
    return HCString();
}

HCString PDDatabase::SetTimeStamp(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    // One stamp for the whole request, past every stamp it replaces: each kanban, and the days its
    // schedule left and took on its cell.
    PDKanbanChange change(this);
    std::vector<PDSchedule*> moved;
    std::vector<PDSupplierKanban*> supplied;
    for (PDKanban* kanbanP : prmKanbanPV)
    {
        if (!PD_ASSERT(kanbanP != NULL))
            continue;
        change.Kanban(*kanbanP);
        if (kanbanP->GetIsProduction())
        {
            auto* prodKanbanP = dynamic_cast<PDProductionKanban*>(kanbanP);
            if (!PD_ASSERT(prodKanbanP != NULL))
                continue;
            // Without a schedule there is no day to stamp; the kanban's own stamp stands.
            PDSchedule* scheduleP = prodKanbanP->GetEffectivePDSchedule(false);
            if (scheduleP == nullptr)
                continue;
            PDProductionCell* cellP = prodKanbanP->GetProductionCellP();
            if (PD_ASSERT(cellP != NULL))
            {
                change.Day(cellP, scheduleP->GetDate());
                // Both the schedule's new date and its old date are stamped, covering the day it
                // took and the day it left.
                change.Day(cellP, scheduleP->GetOldDate());
            }
            moved.push_back(scheduleP);
        }
        else if (PD_ASSERT(kanbanP->GetIsSupplier()))
            supplied.push_back(static_cast<PDSupplierKanban*>(kanbanP));
    }
    // Taken after every kanban and day is collected, so the suppliers below share the one stamp.
    const HCDateTimeEx& now = change.Stamp();
    // The moves are made: their kept values are no longer ones to give up.
    for (PDSchedule* scheduleP : moved)
        scheduleP->ClearOldValues();
    for (const PDSupplierKanban* kanbanP : supplied)
    {
        // A supplier kanban without a supplier code stamps no supplier.
        if (!kanbanP->GetSupplierCode().empty())
            SetSupplierTimeStamp(kanbanP->GetSupplierCode(), now);
    }
    return HCString();
}

void PDDatabase::SetDBLockRetries(int prmTries, int prmPauseMillis)
{
    // Set under the section PDDBLock reads them from. A lock reads them once, so new values apply
    // to locks asked for afterwards.
    HCCriticalSection::Lock lock(lockSection_);
    lockTries_ = prmTries;
    lockPauseMillis_ = prmPauseMillis;
}
