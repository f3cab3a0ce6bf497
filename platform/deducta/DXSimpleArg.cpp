/*
 * Starts an argument with a fresh value of its kind. It binds to another argument's value by
 * unifying that value with the attached call term first, and copies it only when that succeeds.
 */
#include "deducta/DXSimpleArg.h"

#include "deducta/DXTermValue.h"

DXSimpleArg::DXSimpleArg(const HCString& prmName, DXValue::Kind prmKind, const HCString& prmText,
                         bool prmOutput, bool prmFlag)
    : DXArg(prmName), kind_(prmKind), text_(prmText), output_(prmOutput), flag_(prmFlag), value_(prmKind)
{
}

bool DXSimpleArg::Bind(DXSimpleArg* prmSourceP, int)
{
    if (term_ == 0 || prmSourceP == nullptr || prmSourceP->GetValP() == nullptr)
        return false;
    if (!DXTermValue::Unify(static_cast<term_t>(term_), *prmSourceP->GetValP()))
        return false;
    value_ = *prmSourceP->GetValP();
    return true;
}
