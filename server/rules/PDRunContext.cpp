/*
 * Holds the run context per thread and tracks the objects issued in each lock hold. A Scope makes
 * a context current and restores the previous one when it ends. The issued set is cleared lazily,
 * on the first Issue or IsIssued after the hold number changes.
 */
#include "rules/PDRunContext.h"

#include "rules/PDDBLockManager.h"

namespace
{
thread_local PDRunContext* currentContextP = nullptr;
}

PDRunContext* PDRunContext::GetCurrent()
{
    return currentContextP;
}

// The previous context is saved, so nested scopes unwind in order.
PDRunContext::Scope::Scope(PDRunContext& prmContext) : previousP_(currentContextP)
{
    currentContextP = &prmContext;
}

PDRunContext::Scope::~Scope()
{
    currentContextP = previousP_;
}

bool PDRunContext::HoldsLock() const
{
    return lockManagerP_ != nullptr && lockManagerP_->IsLocked();
}

uint64_t PDRunContext::GetHoldNumber() const
{
    return lockManagerP_ != nullptr ? lockManagerP_->GetHoldNumber() : 0;
}

void PDRunContext::Refresh() const
{
    // A new hold starts with nothing handed out.
    if (issuedHold_ != GetHoldNumber())
    {
        issued_.clear();
        issuedHold_ = GetHoldNumber();
    }
}

void PDRunContext::Issue(const void* prmObjectP)
{
    Refresh();
    // Null objects are not recorded, and neither is anything issued without the lock held. Both
    // therefore fail IsIssued.
    if (prmObjectP != nullptr && HoldsLock())
        issued_.insert(prmObjectP);
}

bool PDRunContext::IsIssued(const void* prmObjectP) const
{
    Refresh();
    // With hold 3 ended and hold 4 begun, an object issued in hold 3 is forgotten at this call and
    // refused.
    return HoldsLock() && issued_.count(prmObjectP) != 0;
}
