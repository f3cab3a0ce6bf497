#pragma once
// The database lock for the length of a scope: shared (PD_READ) for readers of the model,
// exclusive (PD_UPDATE) for writers. A request that cannot get in tries again after a pause, and
// after the last try fails with 0x800C0117. The lock is not reentrant: a holder that asks again
// waits out every try.
#include <cstdint>

class PDDatabase;

enum PDDBLockType : int32_t
{
    PD_UNLOCKED = 0,
    PD_READ = 1,
    PD_UPDATE = 2
};

class PDDBLock
{
public:
    // Takes the lock or throws PDException 0x800C0117 with theTimeOutText.
    PDDBLock(PDDatabase* prmDatabaseP, int32_t prmType);
    static constexpr const wchar_t* theTimeOutText = L"The database stayed locked by another request.";
    virtual ~PDDBLock();
    PDDBLock(const PDDBLock&) = delete;
    PDDBLock& operator=(const PDDBLock&) = delete;

    // The type held; 0 when nothing is.
    int32_t GetLockType() const { return lockType_; }

private:
    bool TryTake(int32_t prmType);
    void Release();

    int32_t lockType_ = PD_UNLOCKED;
    PDDatabase* databaseP_;
};
