#pragma once
// What a rule run on this thread works with: the database, the request's status handle and the
// run's lock manager. The scheduler-assistant thread, the rule runner and the tests install it for
// the length of a run (PDRunContext::Scope); the engine-visible routines read it.
//
// Model values handed to the rules are valid only in the lock hold in which they were obtained:
// the context remembers every object it handed out in the current hold and forgets them all when
// the hold ends, so a value kept from an earlier hold, or obtained by another run, is refused.
#include <cstdint>
#include <unordered_set>

class PDDatabase;
class PDDBLockManager;

class PDRunContext
{
public:
    PDRunContext(PDDatabase* prmDatabaseP, int32_t prmHandle, PDDBLockManager* prmLockManagerP)
        : databaseP_(prmDatabaseP), handle_(prmHandle), lockManagerP_(prmLockManagerP)
    {
    }

    // The context of the calling thread; none outside a run.
    static PDRunContext* GetCurrent();

    // Makes a context current on the calling thread until the scope ends.
    class Scope
    {
    public:
        explicit Scope(PDRunContext& prmContext);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PDRunContext* previousP_;
    };

    PDDatabase* GetDatabaseP() const { return databaseP_; }
    int32_t GetHandle() const { return handle_; }
    // Whether the run's manager holds the database lock now.
    bool HoldsLock() const;
    // The number of the current (or last) lock hold of the run's manager; 0 before the first.
    uint64_t GetHoldNumber() const;

    // An object handed to the rules in the current hold.
    void Issue(const void* prmObjectP);
    bool IsIssued(const void* prmObjectP) const;

private:
    void Refresh() const;

    PDDatabase* databaseP_;
    int32_t handle_;
    PDDBLockManager* lockManagerP_;
    mutable uint64_t issuedHold_ = 0;
    mutable std::unordered_set<const void*> issued_;
};
