#pragma once
// Base of the external predicates. The knowledge base's parser creates one for each use through
// the predicate's creation callback; the engine evaluates it with the call state of the use.
#include "deducta/DXArg.h"
#include "halcyn/HCString.h"

#include <vector>

class DXCallState;
class DXTransaction;

class DXPredicate
{
public:
    // Owns the arguments.
    DXPredicate(const HCString& prmName, std::vector<DXArg*> prmArgs, bool prmFlag);
    virtual ~DXPredicate();
    DXPredicate(const DXPredicate&) = delete;
    DXPredicate& operator=(const DXPredicate&) = delete;

    const HCString& GetName() const { return name_; }
    const std::vector<DXArg*>& GetArgs() const { return args_; }
    bool GetFlag() const { return flag_; }
    // True for a predicate that answers at most once.
    virtual bool BindsOnce() const { return false; }
    virtual bool Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP) = 0;

private:
    HCString name_;
    std::vector<DXArg*> args_;
    bool flag_;
};
