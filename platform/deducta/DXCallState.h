#pragma once
// The state of one use of an external predicate within one goal: the current values of its
// arguments, its specific data, the goal and the transaction. Kept from one evaluation of the
// use to the next within a goal; the next goal starts afresh.
#include "deducta/DXSimpleArg.h"
#include "deducta/DXSpecificDS.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DXGoal;
class DXPredicate;
class DXTransaction;

class DXCallState
{
public:
    DXCallState(DXGoal* prmGoalP, DXTransaction* prmTrnP, DXPredicate* prmPredicateP);

    // The argument at a position with its current value; null past the last.
    DXSimpleArg* GetArgPFromAPS(std::size_t prmPos);
    std::size_t GetNbArgs() const { return current_.size(); }

    DXSpecificDS* GetSpecificDS() const { return specific_.get(); }
    // Takes ownership.
    void SetSpecificDS(DXSpecificDS* prmDataP) { specific_.reset(prmDataP); }

    DXGoal* GetGoalP() const { return goalP_; }
    DXTransaction* GetTransactionP() const { return trnP_; }

    // The runtime starts each evaluation with the call's terms.
    void BeginEvaluation(const std::vector<uintptr_t>& prmTerms);

private:
    DXGoal* goalP_;
    DXTransaction* trnP_;
    DXPredicate* predicateP_;
    std::vector<std::unique_ptr<DXSimpleArg>> current_;
    std::unique_ptr<DXSpecificDS> specific_;
};

inline DXSimpleArg* GetArgPFromAPS(DXCallState* prmCallStateP, std::size_t prmPos)
{
    return prmCallStateP ? prmCallStateP->GetArgPFromAPS(prmPos) : nullptr;
}
