#pragma once
// The database lock of one scheduler-assistant run, taken and given up by the rules: one manager
// serves the whole run, so a lock one goal takes and keeps is still held by the next. It counts
// its holds, so that values handed out under an earlier hold are known as such.
#include "model/PDDBLock.h"

#include <atomic>
#include <cstdint>
#include <memory>

class PDDatabase;

class PDDBLockManager
{
public:
    explicit PDDBLockManager(PDDatabase* prmDatabaseP) : databaseP_(prmDatabaseP) {}
    ~PDDBLockManager();
    PDDBLockManager(const PDDBLockManager&) = delete;
    PDDBLockManager& operator=(const PDDBLockManager&) = delete;

    // The exclusive lock from now until Unlock; true at once when held already. False, holding
    // nothing, when the lock cannot be had.
    bool Lock();
    // Gives the lock up when held.
    void Unlock();

    bool IsLocked() const { return lockP_ != nullptr; }
    uint64_t GetHoldNumber() const { return holdNumber_.load(); }
    PDDatabase* GetDatabaseP() const { return databaseP_; }

private:
    PDDatabase* databaseP_;
    std::unique_ptr<PDDBLock> lockP_;
    std::atomic<uint64_t> holdNumber_{0};
};
