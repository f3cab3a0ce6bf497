// Holds at most one lock object: Lock creates it only when none is held and counts each new hold,
// and the destructor releases it.
#define PD_SOURCE L"Src/PDDBLockManager"
#include "rules/PDDBLockManager.h"

#include "model/PDLog.h"

PDDBLockManager::~PDDBLockManager()
{
    Unlock();
}

bool PDDBLockManager::Lock()
{
    if (lockP_)
        return true;
    if (!PD_ASSERT(databaseP_))
        return false;
    try
    {
        lockP_ = std::make_unique<PDDBLock>(databaseP_, PD_UPDATE);
    }
    catch (...)
    {
        return false;
    }
    ++holdNumber_;
    return true;
}

void PDDBLockManager::Unlock()
{
    lockP_.reset();
}
