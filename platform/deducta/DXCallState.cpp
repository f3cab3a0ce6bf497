/*
 * Gives each use of a predicate its own argument copies. On each evaluation, it attaches the
 * runtime's terms to them and converts the bound terms to values.
 */
#include "deducta/DXCallState.h"

#include "deducta/DXEngineError.h"
#include "deducta/DXPredicate.h"
#include "deducta/DXTermValue.h"

DXCallState::DXCallState(DXGoal* prmGoalP, DXTransaction* prmTrnP, DXPredicate* prmPredicateP)
    : goalP_(prmGoalP), trnP_(prmTrnP), predicateP_(prmPredicateP)
{
    // Copies keep this goal's values off the predicate's own arguments. An argument that is not a
    // DXSimpleArg becomes a STRINGI argument with empty text, not output and not flagged.
    for (DXArg* argP : predicateP_->GetArgs())
    {
        auto* simpleP = dynamic_cast<DXSimpleArg*>(argP);
        current_.push_back(std::make_unique<DXSimpleArg>(
            argP->Name().GetNameAsString(), simpleP ? simpleP->GetKind() : DXValue::STRINGI,
            simpleP ? simpleP->GetText() : HCString(), simpleP && simpleP->IsOutput(),
            simpleP && simpleP->GetFlag()));
    }
}

DXSimpleArg* DXCallState::GetArgPFromAPS(std::size_t prmPos)
{
    return prmPos < current_.size() ? current_[prmPos].get() : nullptr;
}

void DXCallState::BeginEvaluation(const std::vector<uintptr_t>& prmTerms)
{
    // A count mismatch raises before any argument is touched.
    if (prmTerms.size() != current_.size())
        throw DXEngineError(DXEngineErrorKind::Count, HCString::Formatted(L"%ls takes %zu arguments, got %zu",
                                                                          predicateP_->GetName().c_str(),
                                                                          current_.size(), prmTerms.size()));
    for (std::size_t i = 0; i < current_.size(); ++i)
    {
        DXSimpleArg& arg = *current_[i];
        term_t term = static_cast<term_t>(prmTerms[i]);
        // Every argument keeps its term, bound or not.
        arg.AttachTerm(prmTerms[i]);
        DXValue value(arg.GetKind());
        // An unbound variable keeps a value made from the kind alone. A bound term is converted,
        // and its errors are named like "Pred argument X".
        if (!PL_is_variable(term))
            value = DXTermValue::ToValue(
                term, arg.GetKind(), predicateP_->GetName() + L" argument " + arg.Name().GetNameAsString());
        arg.SetVal(value);
    }
}
