/*
 * Looks up module:name/arity and calls it. Any exception is caught, and the call then returns
 * false.
 */
#include "deducta/DXPrologCall.h"

bool DXPrologCall::Call(const char* prmModule, const char* prmName, int prmArity, term_t prmArgs)
{
    predicate_t predicate = PL_predicate(prmName, prmArity, prmModule);
    return PL_call_predicate(nullptr, PL_Q_NODEBUG | PL_Q_CATCH_EXCEPTION, predicate, prmArgs);
}
