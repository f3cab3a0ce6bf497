/*
 * Holds an external predicate's name, arguments and flag. The predicate owns its arguments and
 * deletes each one when it is destroyed.
 */
#include "deducta/DXPredicate.h"

DXPredicate::DXPredicate(const HCString& prmName, std::vector<DXArg*> prmArgs, bool prmFlag)
    : name_(prmName), args_(std::move(prmArgs)), flag_(prmFlag)
{
}

DXPredicate::~DXPredicate()
{
    for (DXArg* argP : args_)
        delete argP;
}
