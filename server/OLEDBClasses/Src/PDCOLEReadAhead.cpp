/*
 * Reads a query's rows on a worker thread, a batch at a time, keeping up to batchesAhead_ batches
 * queued before the consumer asks for them. The thread waits until Begin (called by WaitOpened or
 * Next) or the destructor. It then executes the statement, records any open error and sets
 * opened_. Each batch goes into reads_ with its own error and a last flag, and Next takes them in
 * order. One mutex and one condition variable guard all of this shared state.
 */
#include "PDCOLEReadAhead.h"

#include "ado/Ado.h"

PDCOLEReadAhead::PDCOLEReadAhead(std::shared_ptr<ADODB::Connection> prmConnectionP, std::wstring prmStatement,
                                 std::size_t prmBatchRows, std::size_t prmBatchesAhead)
    : connectionP_(std::move(prmConnectionP)), statement_(std::move(prmStatement)), batchRows_(prmBatchRows),
      batchesAhead_(prmBatchesAhead), thread_([this] { Run(); })
{
}

PDCOLEReadAhead::~PDCOLEReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The thread uses recordsetP_, so it must have finished before the recordset is closed.
    thread_.join();
    try
    {
        if (recordsetP_)
            recordsetP_->Close();
    }
    catch (...)
    {
        // The rows are not wanted any more; the connection's transaction ends after this.
    }
}

void PDCOLEReadAhead::Begin()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        begun_ = true;
    }
    changed_.notify_all();
}

void PDCOLEReadAhead::Run()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The statement runs only once a consumer calls Begin; a reader destroyed before that
        // returns here without touching the connection.
        changed_.wait(lock, [&] { return begun_ || stop_; });
        if (stop_)
            return;
    }
    std::shared_ptr<const PDCOLERowBatch::Names> namesP;
    try
    {
        recordsetP_ = connectionP_->Execute(statement_, nullptr, ADODB::adCmdText);
        namesP = PDCOLERowBatch::NamesOf(*recordsetP_);
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        openError_ = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // opened_ is set even when opening failed, so that WaitOpened wakes and rethrows openError_.
    opened_ = true;
    changed_.notify_all();
    if (openError_)
        return;
    for (bool last = false; !last;)
    {
        // Back-pressure: the thread sleeps while batchesAhead_ batches are queued, and the notify
        // in Next wakes it.
        changed_.wait(lock, [&] { return stop_ || reads_.size() < batchesAhead_; });
        if (stop_)
            return;
        // The lock is released while a batch fills, so Next can take earlier batches in the
        // meantime.
        lock.unlock();
        Read read;
        read.rowsP = std::make_unique<PDCOLERowBatch>(namesP);
        try
        {
            read.rowsP->Fill(*recordsetP_, batchRows_);
            read.last = recordsetP_->EndOfFile();
        }
        catch (...)
        {
            read.error = std::current_exception();
            // A failed read ends the reading, but its batch is still queued; Next hands over the
            // rows it holds and then rethrows.
            read.last = true;
        }
        last = read.last;
        lock.lock();
        reads_.push_back(std::move(read));
        changed_.notify_all();
    }
}

void PDCOLEReadAhead::WaitOpened()
{
    Begin();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return opened_; });
    if (openError_)
        std::rethrow_exception(openError_);
}

bool PDCOLEReadAhead::Next(std::unique_ptr<PDCOLERowBatch>& prmBatchP)
{
    Begin();
    Read read;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !reads_.empty() || openError_; });
        // With an open error no batch is ever queued, so an empty queue here means the open
        // failed.
        if (reads_.empty())
            std::rethrow_exception(openError_);
        read = std::move(reads_.front());
        reads_.pop_front();
    }
    changed_.notify_all();
    prmBatchP = std::move(read.rowsP);
    if (read.error)
        std::rethrow_exception(read.error);
    // Gives true while more batches follow; the last batch is still handed over, with false.
    return !read.last;
}
