/*
 * Implements the scoped database lock over two counters kept in PDDatabase under its lockSection_:
 * the type held and the number of holders. The constructor reads the retry settings once, then
 * calls TryTake up to that many times, sleeping between attempts with the section released.
 * Release, run by the destructor, undoes what the successful TryTake did.
 */
#include "model/PDDBLock.h"

#include "model/PDDatabase.h"
#include "model/PDException.h"
#include "model/PDLog.h"

#include <chrono>
#include <thread>

#define PD_SOURCE L"Src/PDDBLock"

PDDBLock::PDDBLock(PDDatabase* prmDatabaseP, int32_t prmType) : databaseP_(prmDatabaseP)
{
    if (!PD_ASSERT(databaseP_ != NULL))
        throw PDException(PD_E_LOCK_TIMEOUT, theTimeOutText);
    // With tries at 0 or below the loop never runs and the constructor throws at once. With tries
    // 3 and a 50 ms pause, there are three attempts and two pauses, about 100 ms, before the
    // throw.
    int tries = 0;
    int pauseMillis = 0;
    {
        HCCriticalSection::Lock lock(databaseP_->lockSection_);
        tries = databaseP_->lockTries_;
        pauseMillis = databaseP_->lockPauseMillis_;
    }
    for (int attempt = 1; attempt <= tries; ++attempt)
    {
        if (TryTake(prmType))
        {
            // Recorded only on success, so Release knows which counter to undo. A constructor that
            // throws leaves it at PD_UNLOCKED.
            lockType_ = prmType;
            return;
        }
        // The pause is outside the critical section: holders must be able to leave meanwhile.
        if (attempt < tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
    }
    throw PDException(PD_E_LOCK_TIMEOUT, theTimeOutText);
}

PDDBLock::~PDDBLock()
{
    Release();
}

bool PDDBLock::TryTake(int32_t prmType)
{
    HCCriticalSection::Lock lock(databaseP_->lockSection_);
    int32_t& count = databaseP_->lockCount_;
    int32_t& type = databaseP_->lockType_;
    switch (prmType)
    {
    case PD_READ:
        // Readers share the lock: the first sets the type and a count of 1, and later ones only
        // count up. An update request therefore gets in only once the reader count has gone back
        // to nothing.
        if (type == PD_UNLOCKED)
        {
            type = PD_READ;
            count = 1;
            return true;
        }
        if (type == PD_READ)
        {
            ++count;
            return true;
        }
        return false;
    case PD_UPDATE:
        if (type == PD_UNLOCKED)
        {
            type = PD_UPDATE;
            count = 1;
            return true;
        }
        return false;
    default:
        PD_ASSERT_FAILED();
        return false;
    }
}

void PDDBLock::Release()
{
    // A second Release, or one for a lock never taken, does nothing.
    if (lockType_ == PD_UNLOCKED)
        return;
    HCCriticalSection::Lock lock(databaseP_->lockSection_);
    PD_ASSERT(lockType_ == databaseP_->GetDBLockType());
    if (lockType_ == PD_READ)
    {
        // Only the last reader, at a count of 1, returns the database to unlocked.
        if (databaseP_->lockCount_ >= 2)
            --databaseP_->lockCount_;
        else
        {
            PD_ASSERT(databaseP_->GetDBLockCount() > 0);
            databaseP_->lockCount_ = 0;
            databaseP_->lockType_ = PD_UNLOCKED;
        }
    }
    else
    {
        PD_ASSERT(databaseP_->GetDBLockCount() == 1 && databaseP_->GetDBLockType() == PD_UPDATE);
        databaseP_->lockCount_ = 0;
        databaseP_->lockType_ = PD_UNLOCKED;
    }
    lockType_ = PD_UNLOCKED;
}
