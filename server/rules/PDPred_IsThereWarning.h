#pragma once
// "IsThereAnyWarning": true when the goal has collected any warning.
#include "deducta/DXBind1Time.h"

class PDPred_IsThereWarning : public DXBind1Time
{
public:
    PDPred_IsThereWarning() : DXBind1Time(L"IsThereAnyWarning", {}, true) {}
    bool Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP) override;
};
