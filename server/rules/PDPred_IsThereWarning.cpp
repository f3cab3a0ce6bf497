// Succeeds when the calling goal holds at least one warning, and fails otherwise or when the call
// state or goal is missing.
#define PD_SOURCE L"Src/PDPred_IsThereWarning"
#include "rules/PDPred_IsThereWarning.h"

#include "model/PDLog.h"

#include "deducta/DXCallState.h"
#include "deducta/DXGoal.h"

bool PDPred_IsThereWarning::Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP)
{
    PD_ASSERT(prmTrnP != 0);
    PD_ASSERT(prmLevel >= 0);
    if (!PD_ASSERT(prmCallStateP != 0) || !PD_ASSERT(prmCallStateP->GetGoalP() != 0))
        return false;
    return !prmCallStateP->GetGoalP()->GetWarnings().empty();
}
