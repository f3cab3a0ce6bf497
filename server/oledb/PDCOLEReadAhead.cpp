/*
 * Runs one statement and turns its recordset into row batches, on its own thread or, when that
 * thread is not started, on the caller's thread. The worker waits for Begin, opens the recordset,
 * then fills the ring reads_. It blocks while the ring is full until Next takes the oldest read.
 * mutex_ guards the ring counters and the begun, opened, error and stop flags, and changed_ is
 * notified whenever they change.
 */
#include "oledb/PDCOLEReadAhead.h"

#include "ado/Ado.h"

#include <algorithm>

PDCOLEReadAhead::PDCOLEReadAhead(std::shared_ptr<ADODB::Connection> prmConnectionP, std::wstring prmStatement,
                                 std::size_t prmBatchRows, std::size_t prmBatchesAhead)
    : connectionP_(std::move(prmConnectionP)), statement_(std::move(prmStatement)), batchRows_(prmBatchRows),
      reads_(std::max<std::size_t>(1, prmBatchesAhead))
{
    thread_.Start([this] { Run(); });
}

PDCOLEReadAhead::~PDCOLEReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // Joining before the recordset is closed keeps the worker from reading it while it closes.
    thread_.Join();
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

void PDCOLEReadAhead::Open()
{
    std::exception_ptr error;
    try
    {
        recordsetP_ = connectionP_->Execute(statement_, nullptr, ADODB::adCmdText);
        namesP_ = PDCOLERowBatch::NamesOf(*recordsetP_);
    }
    catch (...)
    {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    openError_ = error;
    opened_ = true;
}

PDCOLEReadAhead::Read PDCOLEReadAhead::ReadBatch()
{
    Read read;
    try
    {
        read.rowsP = std::make_unique<PDCOLERowBatch>(namesP_);
        read.rowsP->Fill(*recordsetP_, batchRows_);
        read.last = recordsetP_->EndOfFile();
    }
    catch (...)
    {
        read.error = std::current_exception();
        read.last = true;
    }
    return read;
}

void PDCOLEReadAhead::Run()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return begun_ || stop_; });
        if (stop_)
            return;
    }
    Open();
    changed_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    // After a failed open the thread ends; Next and WaitOpened find openError_ instead.
    if (openError_)
        return;
    for (bool last = false; !last;)
    {
        changed_.wait(lock, [&] { return stop_ || readCount_ < reads_.size(); });
        if (stop_)
            return;
        // The lock is released while a batch is read, so Next can take earlier batches in the
        // meantime.
        lock.unlock();
        Read read = ReadBatch();
        last = read.last;
        lock.lock();
        // The read goes into the slot after the last filled one: with 3 slots, firstRead_ 2 and
        // readCount_ 2, it lands in slot (2+2)%3 = 1.
        reads_[(firstRead_ + readCount_) % reads_.size()] = std::move(read);
        ++readCount_;
        changed_.notify_all();
    }
}

void PDCOLEReadAhead::WaitOpened()
{
    Begin();
    if (!thread_.IsStarted())
    {
        if (!opened_)
            Open();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return opened_; });
    if (openError_)
        std::rethrow_exception(openError_);
}

bool PDCOLEReadAhead::Next(std::unique_ptr<PDCOLERowBatch>& prmBatchP)
{
    Read read;
    if (!thread_.IsStarted())
    {
        WaitOpened();
        read = ReadBatch();
    }
    else
    {
        Begin();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return readCount_ > 0 || openError_; });
            // No read is waiting, so the wait ended because of openError_.
            if (readCount_ == 0)
                std::rethrow_exception(openError_);
            read = std::move(reads_[firstRead_]);
            firstRead_ = (firstRead_ + 1) % reads_.size();
            --readCount_;
        }
        changed_.notify_all();
    }
    prmBatchP = std::move(read.rowsP);
    if (read.error)
        std::rethrow_exception(read.error);
    // The final batch is still handed over through prmBatchP, so false arrives together with the
    // last rows.
    return !read.last;
}
