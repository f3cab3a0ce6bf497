#pragma once
// A table read on a connection of its own while the table before it loads: once begun, its statement
// runs and a thread of its own copies its rows into batches, a bounded number of them ahead of the
// load, which takes them in row order when the table's turn comes. The connection is the read-ahead's
// alone until it is gone; its transaction is begun before, so the statement reads that snapshot
// whenever it runs. Where no thread can be had for it, the same rows are read when they are asked
// for, on the asking thread.
#include "model/PDThread.h"
#include "oledb/PDCOLERowBatch.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ADODB
{
class Connection;
class Recordset;
} // namespace ADODB

class PDCOLEReadAhead
{
public:
    // Reads nothing until Begin; then at most prmBatchesAhead batches of prmBatchRows rows before
    // the load takes them.
    PDCOLEReadAhead(std::shared_ptr<ADODB::Connection> prmConnectionP, std::wstring prmStatement,
                    std::size_t prmBatchRows, std::size_t prmBatchesAhead);
    // Runs the statement and reads on; a second call does nothing. WaitOpened and Next begin too.
    void Begin();
    // Stops the reading (within the batch being read) and closes the recordset.
    ~PDCOLEReadAhead();
    PDCOLEReadAhead(const PDCOLEReadAhead&) = delete;
    PDCOLEReadAhead& operator=(const PDCOLEReadAhead&) = delete;

    // Waits until the statement has run; throws its failure (a ComError).
    void WaitOpened();
    // The next batch in row order into prmBatchP (null when none is left); false once the rows are
    // all handed over. A failure of the reading is thrown after the rows read before it, which
    // prmBatchP then holds.
    bool Next(std::unique_ptr<PDCOLERowBatch>& prmBatchP);

private:
    struct Read
    {
        std::unique_ptr<PDCOLERowBatch> rowsP;
        std::exception_ptr error;
        bool last = false;
    };
    void Run();
    // Runs the statement; its failure is kept for WaitOpened.
    void Open();
    // The next batch, or what ended the reading; never throws.
    Read ReadBatch();

    std::shared_ptr<ADODB::Connection> connectionP_;
    const std::wstring statement_;
    const std::size_t batchRows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The batches read and not yet taken, in a ring made at the start: handing one over never asks
    // for memory.
    std::vector<Read> reads_;
    std::size_t firstRead_ = 0;
    std::size_t readCount_ = 0;
    bool begun_ = false;
    bool opened_ = false;
    std::exception_ptr openError_;
    bool stop_ = false;
    std::shared_ptr<ADODB::Recordset> recordsetP_;
    std::shared_ptr<const PDCOLERowBatch::Names> namesP_;
    // Where it is not started, WaitOpened and Next read themselves.
    PDThread thread_;
};
