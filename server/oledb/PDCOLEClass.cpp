/*
 * Base of the table loaders. It builds a SELECT from the settings, opens the rows or takes rows
 * that a read-ahead fetched, and runs the subclass's LoadRow once per row between BeginLoad and
 * EndLoad. LoadRow reads columns through Value, TextOf and the Read helpers, which convert the
 * VARIANTs and note each key column as it passes. LoadRow then hands its object to AddRowObject,
 * which checks the row key against the table's loaded keys before linking the object and adding it
 * to the database. When rows are built in parallel, one thread reads batches, workers build them,
 * and the loading thread commits them in row order.
 */
#include "oledb/PDCOLEClass.h"

#include "model/PDDatabase.h"
#include "model/PDFunctions.h"
#include "model/PDLoadedKeys.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDParallel.h"
#include "model/PDThread.h"
#include "oledb/PDOLEDBDatabase.h"

#include "ado/Ado.h"
#include "com/ComError.h"
#include "com/Utf.h"

#include "oledb/PDCOLEReadAhead.h"
#include "oledb/PDCOLERowBatch.h"

#include "ado/AdoError.h"
#include "ado/TextValue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <ostream>
#include <sstream>

namespace
{
// The value converted to the type; the refusal of the VARIANT rules as a COM error.
Variant Converted(const VARIANT& prmValue, VARTYPE prmType)
{
    // A value already of the asked type is kept as is. Any other goes through ChangeType, and a
    // refused conversion is thrown as a ComError, which RunRow tags with the column and row.
    Variant value(prmValue);
    if (value.Type() != prmType)
        ThrowIfFailed(value.ChangeType(prmType));
    return value;
}
} // namespace

PDCOLEClass::PDCOLEClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmKey,
                         const wchar_t* prmDefaultTable)
    : PDClass(prmMetaP, prmClsId), key_(prmKey), defaultTable_(prmDefaultTable)
{
}

void PDCOLEClass::Initialize()
{
    // The table comes from the TableName setting under this class's key, falling back to
    // defaultTable_ when no setting is found.
    tableName_ = PDOLEDBDatabase::GetSetting(GetMetaP(), L"TableName", key_, defaultTable_);
    fieldList_ = PDOLEDBDatabase::GetSetting(GetMetaP(), L"OLEDBFields", key_, L"xxx");
    // The subclass suffix is appended as is. For example, the calendar lines add " ORDER BY date".
    selectStatement_ = HCString(L"SELECT ") + fieldList_ + L" FROM " + tableName_ + GetStatementSuffix();
}

HCString PDCOLEClass::DescribeSource() const
{
    return HCString(GetDisplayName()) + L" (table " + tableName_ + L")";
}

PDOLEDBDatabase* PDCOLEClass::GetOLEDBDatabaseP() const
{
    // Null when the database is not a PDOLEDBDatabase. LoadAllObjects turns that into an E_POINTER
    // failure, and no keys are checked then.
    return dynamic_cast<PDOLEDBDatabase*>(GetDatabaseP());
}

// Stays null on the loading thread. Each worker in LoadInParallel points it at its own RowState
// for as long as the worker runs.
thread_local PDCOLEClass::RowState* PDCOLEClass::workerStateP_ = nullptr;

void PDCOLEClass::SetLoadThreads(unsigned prmThreads)
{
    PDParallel::SetThreads(prmThreads);
}

// Clears the column cache, the last-found reference caches and the key parts, and sizes the key
// parts to the key columns, so a state can be reused for the next load. This can throw when memory
// runs out, which is why workers call it inside a try.
void PDCOLEClass::ResetState(RowState& prmState) const
{
    prmState.fieldsP = nullptr;
    prmState.batchP = nullptr;
    prmState.columns.clear();
    prmState.nextColumn = 0;
    prmState.lastCell.Forget();
    prmState.lastItem.Forget();
    prmState.lastKanban.Forget();
    prmState.lastColumn = nullptr;
    prmState.keyParts.assign(keyColumns_.size(), std::string());
    prmState.keyPartRead.assign(keyColumns_.size(), false);
}

bool PDCOLEClass::ReadsInBatches() const
{
    // True only when the class builds rows in parallel and more than one thread is configured.
    return BuildsRowsInParallel() && PDParallel::GetThreads() > 1;
}

void PDCOLEClass::LoadAllObjects()
{
    std::shared_ptr<ADODB::Recordset> recordsetP;
    // The rows read ahead on a connection of their own, if the database began one for this table.
    std::unique_ptr<PDCOLEReadAhead> readAheadP;
    try
    {
        PDOLEDBDatabase* databaseP = GetOLEDBDatabaseP();
        if (databaseP == nullptr)
            ThrowComError(E_POINTER);
        // A read-ahead that the database began for this table is taken over and waited on until
        // its recordset is open. Otherwise the statement is opened here. A COM failure in either
        // path is rethrown with the statement text.
        readAheadP = databaseP->TakeReadAhead(*this);
        if (readAheadP)
            readAheadP->WaitOpened();
        else
            recordsetP = databaseP->OpenRecordset(selectStatement_);
    }
    catch (const ComError& e)
    {
        throw PDException(E_FAIL, HCString(L"Error opening recordSet\n") + L"SelectStatement:" +
                                      selectStatement_ + L"\n" + PDOLEDBDatabase::DescribeComError(e));
    }
    // The database keeps the keys only while it loads.
    struct KeysOfThisLoad
    {
        PDLoadedKeys*& keysP;
        ~KeysOfThisLoad() { keysP = nullptr; }
    } keysOfThisLoad{loadedKeysP_ = keyColumns_.empty() || GetOLEDBDatabaseP() == nullptr
                                        ? nullptr
                                        : &GetDatabaseP()->GetLoadedKeys(tableName_)};
    // Clears the previous load's cached columns and references from state_ before the subclass's
    // BeginLoad runs.
    ResetState(state_);
    BeginLoad();
    const unsigned threads = PDParallel::GetThreads();
    // Read-ahead rows always go through LoadInParallel, even for a class that does not opt in.
    // With a single thread that means zero workers, and the loading thread then builds every batch
    // itself.
    if (readAheadP)
    {
        LoadInParallel([&](std::unique_ptr<PDCOLERowBatch>& prmBatchP)
                       { return readAheadP->Next(prmBatchP); },
                       threads - 1);
        // Releases the read-ahead and its connection as soon as the rows are committed.
        readAheadP.reset();
    }
    else if (BuildsRowsInParallel() && threads > 1)
    {
        // The column names are read once and shared by every batch of this recordset.
        const std::shared_ptr<const PDCOLERowBatch::Names> namesP = PDCOLERowBatch::NamesOf(*recordsetP);
        LoadInParallel(
            [&](std::unique_ptr<PDCOLERowBatch>& prmBatchP)
            {
                prmBatchP = std::make_unique<PDCOLERowBatch>(namesP);
                prmBatchP->Fill(*recordsetP, PDCOLERowBatch::rowsPerBatch);
                // Each batch takes up to rowsPerBatch rows. Returning false at the end of the
                // recordset tells the reader that reading has ended.
                return !recordsetP->EndOfFile();
            },
            threads - 1);
        recordsetP->Close();
    }
    else
        ForEachRow(*recordsetP,
                   [this](ADODB::Fields& prmFields)
                   {
                       // The columns are reachable only while their row is loaded.
                       struct Scope
                       {
                           ADODB::Fields*& fieldsP;
                           ~Scope() { fieldsP = nullptr; }
                       } scope{state_.fieldsP = &prmFields};
                       // A LoadRow that returns anything but PD_COLE_NEXT_ROW stops the loop, and
                       // ForEachRow still closes the recordset.
                       return RunRow() == PD_COLE_NEXT_ROW;
                   });
    // Runs only when every row loaded without throwing, for example for the calendar index.
    EndLoad();
    // The table's keys are given back as soon as no class after this one reads the table.
    if (loadedKeysP_ != nullptr && !ReadByALaterClass())
        loadedKeysP_->Clear();
}

bool PDCOLEClass::ReadByALaterClass() const
{
    bool later = false;
    // Walks the classes in load order. Only classes after this one count, matched on the resolved
    // table name.
    for (PDClass* classP : GetMetaP()->GetClassPV())
    {
        if (classP == this)
            later = true;
        else if (const auto* tableClassP = dynamic_cast<const PDCOLEClass*>(classP);
                 later && tableClassP != nullptr && tableClassP->tableName_ == tableName_)
            return true;
    }
    return false;
}

PDCOLEClass::RowResult PDCOLEClass::RunRow()
{
    RowState& state = State();
    // Clears the last column and the key-part flags, so this row's key is built from this row's
    // values and not the previous row's.
    state.lastColumn = nullptr;
    state.keyPartRead.assign(keyColumns_.size(), false);
    try
    {
        return LoadRow();
    }
    catch (const ComError& e)
    {
        // The conversion's own code, with the place of the value that failed.
        const std::wstring cause = e.HasDescription() ? e.Description() : e.ErrorMessage();
        // Keeps the error code and source and puts the place in front. For example: "Table T,
        // column date, row ccal=A, date=NULL: " followed by the cause.
        throw ComError(e.Error(), ValuePlace(state.lastColumn).str() + L": " + cause, e.Source());
    }
}

HCString PDCOLEClass::ValuePlace(const wchar_t* prmColumn) const
{
    // Gives "Table T", then ", column C" when a column is known, then ", row k=v, ..." when the
    // class has key columns.
    HCString place = HCString(L"Table ") + tableName_;
    if (prmColumn != nullptr)
        place += HCString(L", column ") + prmColumn;
    if (!keyColumns_.empty())
        place += HCString(L", row ") + RowKey();
    return place;
}

// ---- Rows built on several threads

struct PDCOLEClass::Batch
{
    // A batch moves through the ring in three states: untaken, taken and being built, then done.
    // Only a done batch at the head of the ring is committed.
    explicit Batch(PDCOLERowBatch&& prmRows) : rows(std::move(prmRows)) {}
    PDCOLERowBatch rows;
    std::vector<BuiltRow> built;
    // What ended the building of the batch before its rows, if anything did.
    std::exception_ptr error;
    bool taken = false;
    bool done = false;
};

void PDCOLEClass::BuildBatch(Batch& prmBatch)
{
    RowState& state = State();
    // Column and RowKey read from this batch and row while it is set, and not from a live
    // recordset.
    state.batchP = &prmBatch.rows;
    // The lines a row logs wait for its hand-over.
    std::wostringstream log;
    // Log lines written while building go to this buffer, not the shared log, so they can be
    // written in row order at commit.
    PDSetThreadLogStream(&log);
    struct LogOfTheThread
    {
        ~LogOfTheThread() { PDSetThreadLogStream(nullptr); }
    } logOfTheThread;
    prmBatch.built.resize(prmBatch.rows.GetRowCount());
    for (std::size_t row = 0; row < prmBatch.built.size(); ++row)
    {
        BuiltRow& built = prmBatch.built[row];
        state.row = row;
        state.builtP = &built;
        try
        {
            // AddRowObject sees builtP and parks the object in built, so nothing reaches the
            // database from a worker.
            built.endLoad = RunRow() != PD_COLE_NEXT_ROW;
        }
        catch (...)
        {
            built.error = std::current_exception();
        }
        state.builtP = nullptr;
        if (log.tellp() > 0)
        {
            // Each row keeps only its own lines, because the buffer is emptied after every row.
            built.log = log.str();
            log.str(std::wstring());
        }
        // The load ends at this row: the rows after it are never handed over.
        if (built.error || built.endLoad)
        {
            // Rows after an error or an end of load are dropped, so CommitRow never sees them,
            // just as a row-by-row load would never read them.
            prmBatch.built.resize(row + 1);
            break;
        }
    }
    state.batchP = nullptr;
}

bool PDCOLEClass::CommitRow(Batch& prmBatch, std::size_t prmRow)
{
    // Runs on the loading thread in row order. The row's log is written first, then its error is
    // rethrown or its object is added.
    BuiltRow& built = prmBatch.built[prmRow];
    if (!built.log.empty())
    {
        HCCriticalSection::Lock lock(PDGetLogLock());
        if (std::wostream* streamP = PDGetLogStream())
            *streamP << built.log << std::flush;
    }
    if (built.error)
        std::rethrow_exception(built.error);
    if (built.objP)
    {
        // The row's key, for a message, is read from its batch.
        state_.batchP = &prmBatch.rows;
        state_.row = prmRow;
        AddChecked(std::move(built.objP), built.links, built.key);
        state_.batchP = nullptr;
    }
    // False when this row ended the load, which stops the commit loop.
    return !built.endLoad;
}

void PDCOLEClass::LoadInParallel(const NextBatch& prmNextBatch, unsigned prmWorkers)
{
    // One thread reads the batches, the workers build them, and this thread hands them over in
    // order; at most inFlight batches are held at once, in a ring made before any thread starts.
    // A batch no worker has taken when its turn comes is built here, and where no reader could be
    // started the batches are read here too: a load that gets fewer threads, or none, goes on with
    // what it has, down to one thread doing all.
    const std::size_t inFlight = static_cast<std::size_t>(prmWorkers) + 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Batch>> ring(inFlight);
    std::size_t first = 0;
    std::size_t count = 0;
    auto at = [&](std::size_t prmIndex) -> Batch& { return *ring[(first + prmIndex) % inFlight]; };
    bool readEnded = false;
    std::exception_ptr readError;
    bool stop = false;
    // One slot per worker plus one more, the last, for the reader.
    std::vector<PDThread> threads(static_cast<std::size_t>(prmWorkers) + 1);
    // Sets stop under the lock, wakes every waiter and joins all threads. Batches still in the
    // ring are then dropped with it.
    auto stopThreads = [&]
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (PDThread& thread : threads)
            thread.Join();
    };
    // However the load ends, no thread outlives it.
    struct StopAtEnd
    {
        decltype(stopThreads)& stopAll;
        ~StopAtEnd() { stopAll(); }
    } stopAtEnd{stopThreads};

    // Reads one batch into the ring, which has room; the lock is held before and after.
    auto readOne = [&](std::unique_lock<std::mutex>& prmLock)
    {
        prmLock.unlock();
        std::unique_ptr<PDCOLERowBatch> rowsP;
        std::unique_ptr<Batch> batchP;
        std::exception_ptr error;
        bool atEnd = false;
        try
        {
            atEnd = !prmNextBatch(rowsP);
        }
        catch (...)
        {
            error = std::current_exception();
        }
        // The rows read before a failure are loaded first, as row by row; rows that cannot be
        // kept for want of memory end the load before them.
        try
        {
            if (rowsP && rowsP->GetRowCount() > 0)
                batchP = std::make_unique<Batch>(std::move(*rowsP));
        }
        catch (...)
        {
            error = std::current_exception();
        }
        prmLock.lock();
        if (batchP)
        {
            ring[(first + count) % inFlight] = std::move(batchP);
            ++count;
        }
        // A failure or the end of the rows ends reading. The error is kept for the loading thread,
        // which rethrows it only once every batch read before it has been committed.
        readError = error;
        readEnded = atEnd || error;
        changed.notify_all();
    };
    auto read = [&]
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!readEnded)
        {
            // Blocks while the ring is full, until a commit frees the head slot or the load stops.
            changed.wait(lock, [&] { return stop || count < inFlight; });
            if (stop)
                break;
            readOne(lock);
        }
    };
    // Builds a batch taken under the lock, which is held before and after.
    auto build = [&](Batch& prmBatch, std::unique_lock<std::mutex>& prmLock)
    {
        // Marked under the lock, so no other thread takes the same batch.
        prmBatch.taken = true;
        prmLock.unlock();
        try
        {
            BuildBatch(prmBatch);
        }
        catch (...)
        {
            prmBatch.error = std::current_exception();
        }
        prmLock.lock();
        // Set even when building threw, so the head never blocks the commit loop. The error
        // travels in the batch.
        prmBatch.done = true;
        changed.notify_all();
    };
    auto work = [&]
    {
        // A worker that cannot make its state is a thread the load does not get.
        RowState state;
        try
        {
            ResetState(state);
        }
        catch (...)
        {
            return;
        }
        workerStateP_ = &state;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            Batch* batchP = nullptr;
            changed.wait(lock,
                         [&]
                         {
                             // Picks the earliest batch in ring order that no thread has taken, so
                             // the batches nearest the head are built first.
                             for (std::size_t i = 0; i < count && batchP == nullptr; ++i)
                                 batchP = at(i).taken ? nullptr : &at(i);
                             return batchP != nullptr || stop;
                         });
            if (batchP == nullptr)
                break;
            build(*batchP, lock);
        }
        workerStateP_ = nullptr;
    };
    // Start reports whether the thread began. The reader's result decides whether the loading
    // thread must read, and the workers stop at the first that fails to start.
    const bool reading = threads.back().Start([&read] { read(); });
    for (std::size_t i = 0; i + 1 < threads.size(); ++i)
    {
        if (!threads[i].Start([&work] { work(); }))
            break;
    }

    // Without a reader, this thread reads while it has room and nothing else to do.
    auto readsHere = [&] { return !reading && !readEnded && count < inFlight; };
    // The lock is declared after stopAtEnd, so it is destroyed first and released before StopAtEnd
    // takes the mutex.
    std::unique_lock<std::mutex> lock(mutex);
    for (bool ended = false; !ended;)
    {
        changed.wait(
            lock,
            [&] { return count > 0 ? at(0).done || !at(0).taken || readsHere() : readEnded || readsHere(); });
        if (count > 0 && !at(0).taken)
        {
            // Building the head here means a load whose workers never started still makes
            // progress.
            build(at(0), lock);
            continue;
        }
        // Reached only with an empty ring or a head that is not yet done, and in the second case
        // only because this thread has to read.
        if (count == 0 || !at(0).done)
        {
            if (readsHere())
            {
                readOne(lock);
                continue;
            }
            if (readError)
                std::rethrow_exception(readError);
            // The ring is empty and reading ended without error, so every row has been committed.
            break;
        }
        // The head is removed under the lock, then committed outside it, so the reader and the
        // workers carry on meanwhile.
        const std::unique_ptr<Batch> headP = std::move(ring[first]);
        first = (first + 1) % inFlight;
        --count;
        lock.unlock();
        changed.notify_all();
        // An error raised by BuildBatch itself, outside any row, ends the load before any of the
        // batch's rows.
        if (headP->error)
            std::rethrow_exception(headP->error);
        // Rows are committed until one ends the load. The loop then exits, and StopAtEnd discards
        // the batches still queued.
        for (std::size_t row = 0; row < headP->built.size() && !ended; ++row)
            ended = !CommitRow(*headP, row);
        lock.lock();
    }
}

void PDCOLEClass::ForEachRow(ADODB::Recordset& prmRecordset,
                             const std::function<bool(ADODB::Fields&)>& prmRow)
{
    while (!prmRecordset.EndOfFile())
    {
        if (!prmRow(prmRecordset.Fields()))
            break;
        prmRecordset.MoveNext();
    }
    // Closed both when the rows run out and when the callback stops early, but not when the
    // callback throws.
    prmRecordset.Close();
}

void PDCOLEClass::AddRowObject(std::unique_ptr<PDObj> prmObjP, const RowLinks& prmLinks)
{
    const RowState& state = State();
    // The key is made now, while this row's columns can still be read, and only when keys are
    // being checked.
    std::string key = loadedKeysP_ != nullptr ? CompactRowKey() : std::string();
    if (state.builtP != nullptr)
    {
        // On a worker, the object, links and key wait in the built row until CommitRow adds them
        // in order.
        state.builtP->objP = std::move(prmObjP);
        state.builtP->links = prmLinks;
        state.builtP->key = std::move(key);
        return;
    }
    AddChecked(std::move(prmObjP), prmLinks, key);
}

void PDCOLEClass::AddChecked(std::unique_ptr<PDObj> prmObjP, const RowLinks& prmLinks,
                             const std::string& prmKey)
{
    // Note returning false means the key was already loaded. The message then spells out the key's
    // values from the current row.
    if (loadedKeysP_ != nullptr && !loadedKeysP_->Note(prmKey))
        throw PDException(E_FAIL, HCString(L"Table ") + tableName_ + L" repeats the key " + RowKey());
    // The subclass's links are set before the object is added. After release, the database owns
    // it.
    LinkRowObject(*prmObjP, prmLinks);
    GetDatabaseP()->AddObject(prmObjP.release());
}

// Gives the readable key "cell=C1, date=...". NULL is shown as NULL and an unreadable value as
// "?", so building a message never throws a ComError.
HCString PDCOLEClass::RowKey() const
{
    HCString key;
    for (const wchar_t* column : keyColumns_)
    {
        if (!key.empty())
            key += L", ";
        key += column;
        key += L"=";
        try
        {
            const RowState& state = State();
            const Variant value = state.batchP != nullptr
                                      ? state.batchP->Value(state.row, BatchColumn(*state.batchP, column))
                                  : state.fieldsP != nullptr ? state.fieldsP->Item(column).Value()
                                                             : Variant::Null();
            key += value.Type() == VT_NULL ? HCString(L"NULL") : ToText(value);
        }
        catch (const ComError&)
        {
            key += L"?";
        }
    }
    return key;
}

namespace
{
// A value as the text of a key part; a NULL is no text any value can give.
std::string KeyPart(const Variant& prmValue)
{
    // A NULL and a value that cannot become text each get a one-byte mark of their own. Integers
    // become decimal text and strings become UTF-8, the same form TextOf stores.
    switch (prmValue.Type())
    {
    case VT_NULL:
        return std::string(1, '\x01');
    case VT_I4:
        return std::to_string(prmValue.lVal);
    case VT_BSTR:
        return BstrToUtf8(prmValue.bstrVal);
    default:
    {
        Variant text(prmValue);
        return SUCCEEDED(text.ChangeType(VT_BSTR)) ? BstrToUtf8(text.bstrVal) : std::string(1, '\x02');
    }
    }
}
} // namespace

std::string PDCOLEClass::CompactRowKey() const
{
    const RowState& state = State();
    std::string key;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i)
    {
        // A key column that LoadRow never read is read now, only so that its part gets recorded.
        if (!state.keyPartRead[i])
            Value(keyColumns_[i]);
        if (i != 0)
            key += '\x1f';
        // Parts are separated by a unit-separator byte and added by PDLoadedKeys::AppendPart, so a
        // two-column key gives part, separator, part.
        PDLoadedKeys::AppendPart(key, state.keyParts[i]);
    }
    return key;
}

std::size_t PDCOLEClass::BatchColumn(const PDCOLERowBatch& prmBatch, const wchar_t* prmColumn)
{
    // As the recordset finds a name: as spelt first, then without regard to case.
    const PDCOLERowBatch::Names& names = prmBatch.GetNames();
    // Matches the way the recordset finds a name: the exact spelling first, then any case. An
    // unknown name throws the ADO item-not-found error, naming the column.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == prmColumn)
            return i;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (ADODB::EqualNoCase(names[i], prmColumn))
            return i;
    }
    ADODB::ThrowAdoError(ADODB::adErrItemNotFound,
                         std::wstring(ADODB::AdoErrorText(ADODB::adErrItemNotFound)) + L" (\"" + prmColumn +
                             L"\")",
                         L"ADODB.Fields");
}

const PDCOLEClass::ColumnSlot& PDCOLEClass::Column(const wchar_t* prmColumn) const
{
    RowState& state = State();
    if (state.fieldsP == nullptr && state.batchP == nullptr)
        ThrowComError(ADODB::adErrNoCurrentRecord);
    // Recorded before the lookup, so a failed lookup is reported against this column.
    state.lastColumn = prmColumn;
    std::vector<ColumnSlot>& columns = state.columns;
    const std::size_t count = columns.size();
    for (std::size_t k = 0; k < count; ++k)
    {
        // The search starts after the last column found. LoadRow reads its columns in the same
        // order every row, so the next one usually matches at once. For example, after cell, seqn
        // is found at its slot without scanning.
        const std::size_t i =
            state.nextColumn + k < count ? state.nextColumn + k : state.nextColumn + k - count;
        if (columns[i].name == prmColumn)
        {
            state.nextColumn = i + 1 < count ? i + 1 : 0;
            return columns[i];
        }
    }
    ColumnSlot slot{prmColumn, nullptr, 0, -1};
    if (state.batchP != nullptr)
        slot.index = BatchColumn(*state.batchP, prmColumn);
    else
        slot.fieldP = &state.fieldsP->Item(prmColumn);
    // keyPart is the column's position among the key columns, or −1 when it is not a key column.
    for (std::size_t i = 0; i < keyColumns_.size() && slot.keyPart < 0; ++i)
    {
        if (std::wcscmp(keyColumns_[i], prmColumn) == 0)
            slot.keyPart = static_cast<int>(i);
    }
    columns.push_back(slot);
    state.nextColumn = 0;
    return columns.back();
}

Variant PDCOLEClass::Value(const wchar_t* prmColumn) const
{
    const ColumnSlot& column = Column(prmColumn);
    RowState& state = State();
    Variant value =
        state.batchP != nullptr ? state.batchP->Value(state.row, column.index) : column.fieldP->Value();
    // Only the first read of a key column in a row records its part. Later reads of the same
    // column leave it as it is.
    if (column.keyPart >= 0 && !state.keyPartRead[column.keyPart])
    {
        state.keyParts[column.keyPart] = KeyPart(value);
        state.keyPartRead[column.keyPart] = true;
    }
    return value;
}

bool PDCOLEClass::TextOf(const wchar_t* prmColumn, HCString& prmText) const
{
    const ColumnSlot& column = Column(prmColumn);
    RowState& state = State();
    std::string_view text;
    // Succeeds only when the value is held as text. Callers then fall back to converting the
    // VARIANT.
    const bool isText = state.batchP != nullptr ? state.batchP->TextValue(state.row, column.index, &text)
                                                : column.fieldP->TextValue(&text);
    if (!isText)
        return false;
    if (column.keyPart >= 0 && !state.keyPartRead[column.keyPart])
    {
        // The raw UTF-8 text is stored, which is the same form KeyPart gives a string value, so
        // both paths build the same key.
        state.keyParts[column.keyPart] = text;
        state.keyPartRead[column.keyPart] = true;
    }
    prmText = HCString::FromUtf8(text);
    return true;
}

HCString PDCOLEClass::ReadText(const wchar_t* prmColumn) const
{
    HCString text;
    if (TextOf(prmColumn, text))
        return text;
    // Non-text values are converted to a string, and a refused conversion throws a ComError that
    // RunRow tags with the place.
    return ToText(Value(prmColumn));
}

HCString PDCOLEClass::ReadTextOrEmpty(const wchar_t* prmColumn) const
{
    HCString text;
    if (TextOf(prmColumn, text))
        return text;
    return ToTextOrEmpty(Value(prmColumn));
}

bool PDCOLEClass::ReadDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate, bool* prmNullP) const
{
    HCString text;
    // A text value is parsed by TextToDate and never sets *prmNullP, so it is never reported as
    // NULL.
    if (TextOf(prmColumn, text))
        return TextToDate(text, prmDate);
    const Variant value = Value(prmColumn);
    if (prmNullP != nullptr)
        *prmNullP = value.Type() == VT_NULL;
    return ToDate(value, prmOpenEnd, prmDate);
}

// ---- Conversion rules

HCString PDCOLEClass::ToText(const VARIANT& prmValue)
{
    return HCString(BstrToWide(Converted(prmValue, VT_BSTR).bstrVal));
}

HCString PDCOLEClass::ToTextOrEmpty(const VARIANT& prmValue)
{
    HCString text;
    VariantToString(text, prmValue);
    return text;
}

int32_t PDCOLEClass::ToInteger(const VARIANT& prmValue)
{
    return Converted(prmValue, VT_I4).lVal;
}

int16_t PDCOLEClass::ToShortInteger(const VARIANT& prmValue)
{
    return Converted(prmValue, VT_I2).iVal;
}

double PDCOLEClass::ToReal(const VARIANT& prmValue)
{
    // Reads the value as a double and passes it through RequirePlantReal.
    return RequirePlantReal(Converted(prmValue, VT_R8).dblVal);
}

double PDCOLEClass::ToSingleReal(const VARIANT& prmValue)
{
    // Reads the value as a 4-byte float and widens it before the same check.
    return RequirePlantReal(static_cast<double>(Converted(prmValue, VT_R4).fltVal));
}

double PDCOLEClass::ToIntegerAsReal(const VARIANT& prmValue)
{
    return static_cast<double>(ToInteger(prmValue));
}

bool PDCOLEClass::ToYesNo(const VARIANT& prmValue)
{
    // True only for the integer 10. Any other number is false, and a value that does not convert
    // throws.
    return ToInteger(prmValue) == 10;
}

bool PDCOLEClass::ToDate(const VARIANT& prmValue, bool prmOpenEnd, HCDateEx& prmDate)
{
    return VariantToDate(prmValue, prmDate, prmOpenEnd);
}

HCDateTimeEx PDCOLEClass::ToDateTime(const VARIANT& prmValue)
{
    Variant value(prmValue);
    // Text is first converted to a date, then read as UTC.
    if (value.Type() == VT_BSTR)
        ThrowIfFailed(value.ChangeType(VT_DATE));
    HCDateTimeEx dateTime;
    dateTime.FromVariant(value, HCTimeZone::GetUTC());
    // The model has no date-time before the epoch: the epoch stands for none.
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    // A date-time before the epoch comes back as the epoch itself.
    return dateTime < epoch ? epoch : dateTime;
}

// ---- Dates with their messages

HCString PDCOLEClass::NoDateText(const wchar_t* prmColumn, const wchar_t* prmText, const HCString& prmKey,
                                 bool prmPrefixed) const
{
    HCString held;
    try
    {
        const Variant value = Value(prmColumn);
        // The value is shown quoted, or as NULL. When the value cannot be read at all, the phrase
        // "the value" stands in so the message is still built.
        held = value.Type() == VT_NULL ? HCString(L"NULL") : L"\"" + ToText(value) + L"\"";
    }
    catch (const ComError&)
    {
        held = L"the value";
    }
    return Prefixed(prmText, prmPrefixed) + prmKey + L" (" + ValuePlace(prmColumn) + L": " + held +
           L" is no date)";
}

HCDateEx PDCOLEClass::ReadRequiredDate(const wchar_t* prmColumn, RequiredDate prmNull, const wchar_t* prmText,
                                       const HCString& prmKey, bool prmPrefixed) const
{
    HCDateEx date;
    bool null = false;
    // Throws when the value is no date, or when it is NULL and NULL is refused. With
    // PD_COLE_NULL_IS_NO_DATE, a NULL passes with whatever date the conversion gave.
    if (!ReadDate(prmColumn, false, date, &null) || (null && prmNull == PD_COLE_NULL_REFUSED))
        throw PDException(E_FAIL, NoDateText(prmColumn, prmText, prmKey, prmPrefixed));
    return date;
}

bool PDCOLEClass::ReadLoggedDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate,
                                 const wchar_t* prmText, const HCString& prmKey, bool prmPrefixed) const
{
    HCDateEx date;
    if (!ReadDate(prmColumn, prmOpenEnd, date))
    {
        // Logged at level 2 and reported as false, with prmDate left unchanged.
        LogMessage(Prefixed(prmText, prmPrefixed) + prmKey, 2);
        return false;
    }
    prmDate = date;
    return true;
}

// ---- References

void PDCOLEClass::ThrowNotFound(const wchar_t* prmWhat, const HCString& prmCode, bool prmPrefixed) const
{
    // For example, "Unable to find ProductionCell: C9", with the class's prefix in front when
    // asked.
    throw PDException(E_FAIL, Prefixed(L"Unable to find ", prmPrefixed) + prmWhat + L": " + prmCode);
}

PDProductionCell* PDCOLEClass::FindProductionCell(const HCString& prmCode) const
{
    // The lookup goes through the state's lastCell, which ResetState forgets between loads. Each
    // worker has its own state.
    return State().lastCell.Find(prmCode, 0, [&] { return GetDatabaseP()->FindProductionCell(prmCode); });
}

PDItem* PDCOLEClass::FindItem(const HCString& prmCode) const
{
    return State().lastItem.Find(prmCode, 0, [&] { return GetDatabaseP()->FindItem(prmCode); });
}

PDKanban* PDCOLEClass::FindKanban(const HCString& prmKanbanId, uint32_t prmSeqNo) const
{
    return State().lastKanban.Find(prmKanbanId, prmSeqNo,
                                   [&] { return GetDatabaseP()->FindKanban(prmKanbanId, prmSeqNo); });
}

PDProductionCell* PDCOLEClass::RequireProductionCell(const HCString& prmCode) const
{
    return Require(FindProductionCell(prmCode), L"ProductionCell", prmCode);
}

PDCalendar* PDCOLEClass::RequireCalendar(const HCString& prmCode) const
{
    // Calendars go straight to the database, with no cache in the row state.
    return Require(GetDatabaseP()->FindCalendar(prmCode), L"Calendar", prmCode);
}

PDItem* PDCOLEClass::RequireItem(const HCString& prmCode, const wchar_t* prmWhat, bool prmPrefixed) const
{
    return Require(FindItem(prmCode), prmWhat, prmCode, prmPrefixed);
}

HCString PDCOLEClass::Prefixed(const wchar_t* prmText, bool prmPrefixed) const
{
    // messagePrefix_ is set by the subclass. For example, the adjustments use "Error loading
    // Adjustment Info, ".
    return prmPrefixed ? messagePrefix_ + prmText : HCString(prmText);
}
