/*
 * Tracks a goal's warnings, its per-use call states and the goal the thread is resolving. A
 * Resolution scope clears both lists and makes its goal current, then restores the previous goal,
 * so nested resolutions unwind in order.
 */
#include "deducta/DXGoal.h"

#include "deducta/DXCallState.h"

namespace
{
// Per thread, so goals on different threads never see each other's current goal.
thread_local DXGoal* currentGoalP = nullptr;
}

DXGoal::DXGoal(DXTransaction* prmTrnP, DXParser* prmParserP) : trnP_(prmTrnP), parserP_(prmParserP) {}

DXGoal::~DXGoal() = default;

void DXGoal::AddWarningMessage(const HCString& prmText, bool prmError)
{
    warnings_.push_back(DXWarning{prmText, prmError});
}

DXGoal* DXGoal::GetCurrent()
{
    return currentGoalP;
}

DXCallState* DXGoal::GetCallState(int prmUse, DXPredicate* prmPredicateP)
{
    // operator[] inserts an empty slot for a new use, and the state is made then. Later calls for
    // that use ignore the predicate passed.
    std::unique_ptr<DXCallState>& state = callStates_[prmUse];
    if (!state)
        state = std::make_unique<DXCallState>(this, trnP_, prmPredicateP);
    return state.get();
}

DXGoal::Resolution::Resolution(DXGoal* prmGoalP) : previousP_(currentGoalP)
{
    prmGoalP->warnings_.clear();
    // Dropping the call states here is what makes each resolution start afresh.
    prmGoalP->callStates_.clear();
    currentGoalP = prmGoalP;
}

DXGoal::Resolution::~Resolution()
{
    currentGoalP = previousP_;
}
