// Evaluates the warning predicate. It checks the argument count and bindings, splits the first
// argument into Message fragments and the optional second into Navigation fragments, and adds each
// fragment to the goal's warnings. notError_ decides whether the added warnings are errors.
#define PD_SOURCE L"Src/PDPred_AddWarning"
#include "rules/PDPred_AddWarning.h"

#include "model/PDLog.h"
#include "rules/PDPredicateCodes.h"

#include "deducta/DXCallState.h"
#include "deducta/DXExtPredicateCallbackArgs.h"
#include "deducta/DXGoal.h"
#include "deducta/DXLog.h"

PDPred_AddWarning::PDPred_AddWarning(std::vector<DXArg*> prmArgs, bool prmNotError)
    : DXBind1Time(L"AddAssistantWarning", std::move(prmArgs), true), notError_(prmNotError)
{
}

bool PDPred_AddWarning::TakeFragments(HCString& prmText, const HCString& prmOpen, const HCString& prmClose,
                                      std::vector<HCString>& prmFragments)
{
    // Each pass finds the first opening and then the first close at or after it. It cuts that span
    // out and drops everything before it as well. For example "x<MessageA</Message>y" yields
    // "<MessageA</Message>" and leaves "y".
    for (;;)
    {
        const std::size_t start = prmText.Find(prmOpen);
        if (start == HCString::npos)
            return true;
        const std::size_t end = prmText.Find(prmClose, start);
        // An unclosed opening stops here, and the opening stays at the front of prmText.
        if (end == HCString::npos)
            return false;
        const std::size_t stop = end + prmClose.length();
        prmFragments.push_back(prmText.SubStr(start, stop - start));
        prmText = prmText.SubStr(stop);
    }
}

bool PDPred_AddWarning::Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP)
{
    PD_ASSERT(prmTrnP != 0);
    PD_ASSERT(prmLevel >= 0);
    const std::size_t count = GetArgs().size();
    if (!PD_ASSERT(count == 1 || count == 2) || !PD_ASSERT(prmCallStateP != 0) ||
        !PD_ASSERT(prmCallStateP->GetNbArgs() == count))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (enableDynamicErrorCheck && GetArgPFromAPS(prmCallStateP, i)->GetValP() == nullptr)
        {
            DXLogError(prmTrnP, 5502, 2, GetArgPFromAPS(prmCallStateP, i)->Name().GetNameAsString());
            return false;
        }
    DXGoal* goalP = prmCallStateP->GetGoalP();
    if (!PD_ASSERT(goalP != 0))
        return false;

    const HCString messages = GetArgPFromAPS(prmCallStateP, 0)->GetValP()->GetString();
    HCString rest = messages;
    std::vector<HCString> fragments;
    const bool closed = TakeFragments(rest, L"<Message", L"</Message>", fragments);
    // Fragments found before a failure are still added, so the goal keeps them even when the call
    // then fails.
    for (const HCString& fragment : fragments)
        goalP->AddWarningMessage(fragment, !notError_);
    // The message argument fails on an unclosed fragment or on any text after its last fragment.
    // The navigation argument below only fails on an unclosed fragment.
    if (!closed || !rest.empty())
    {
        DXLogError(prmTrnP, PD_DX_NOT_FRAGMENTS, 2, messages);
        return false;
    }
    if (count == 2)
    {
        const HCString navigations = GetArgPFromAPS(prmCallStateP, 1)->GetValP()->GetString();
        rest = navigations;
        fragments.clear();
        // Text after the last navigation is of no concern.
        const bool navigationsClosed = TakeFragments(rest, L"<Navigation", L"</Navigation>", fragments);
        for (const HCString& fragment : fragments)
            goalP->AddWarningMessage(fragment, !notError_);
        if (!navigationsClosed)
        {
            DXLogError(prmTrnP, PD_DX_NOT_FRAGMENTS, 2, navigations);
            return false;
        }
    }
    return true;
}
