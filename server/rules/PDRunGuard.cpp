/*
 * Enforces the guards around each bound routine. Before refuses a call that lacks the run's lock,
 * and one whose object or input object arguments were not issued in the current hold. After
 * records output model objects as issued. Both find the run through PDRunContext::GetCurrent.
 */
#include "rules/PDRunGuard.h"

#include "rules/PDRunContext.h"

#include "deducta/DXEngineError.h"

namespace
{
// Only a set, non-null C++ object pointer counts here. Strings, numbers and unbound values pass
// unchecked.
bool IsModelObject(const DXValue& prmValue)
{
    return prmValue.GetKind() == DXValue::CPPOBJECTP && prmValue.IsSet() && prmValue.GetObject().pointer;
}

void CheckCurrent(const PDRunContext& prmContext, const DXValue& prmValue, const DXCPPAdapter& prmAdapter,
                  const wchar_t* prmWhat)
{
    if (!IsModelObject(prmValue))
        return;
    if (!prmContext.IsIssued(prmValue.GetObject().pointer))
        throw DXEngineError(DXEngineErrorKind::Validity,
                            HCString(L"the ") + prmWhat + L" of " + prmAdapter.GetName() +
                                L" was not obtained in the current lock hold of this run");
}
} // namespace

void PDRunGuard::Before(const PDGuard& prmGuard, const DXCPPAdapter& prmAdapter, const DXValue* prmObjectP,
                        const std::vector<DXValue>& prmValues)
{
    // A guard without lock skips every check, including the object and argument checks.
    if (!prmGuard.lock)
        return;
    PDRunContext* contextP = PDRunContext::GetCurrent();
    // A thread with no current context is refused just like a run that has not locked.
    if (contextP == nullptr || !contextP->HoldsLock())
        throw DXEngineError(DXEngineErrorKind::Validity,
                            prmAdapter.GetName() +
                                L" needs the database lock of the run (PDDBLockManager.Lock)");
    if (prmGuard.object && prmObjectP != nullptr)
        CheckCurrent(*contextP, *prmObjectP, prmAdapter, L"object");
    // Only input arguments are checked. The loop stops at the shorter of the adapter's argument
    // count and the values given.
    if (prmGuard.args)
        for (std::size_t i = 0; i < prmAdapter.GetNbArgs() && i < prmValues.size(); ++i)
            if (prmAdapter.GetDirection(i) == DXDirection::In)
                CheckCurrent(*contextP, prmValues[i], prmAdapter, L"argument");
}

void PDRunGuard::After(const PDGuard& prmGuard, const DXCPPAdapter& prmAdapter,
                       const std::vector<DXValue>& prmValues)
{
    if (!prmGuard.issue)
        return;
    PDRunContext* contextP = PDRunContext::GetCurrent();
    // Outside a run, nothing is recorded, and the routine's results still return.
    if (contextP == nullptr)
        return;
    for (std::size_t i = 0; i < prmValues.size() && i < prmAdapter.GetNbValues(); ++i)
        if (prmAdapter.GetDirection(i) == DXDirection::Out && IsModelObject(prmValues[i]))
            contextP->Issue(prmValues[i].GetObject().pointer);
}
