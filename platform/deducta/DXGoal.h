#pragma once
// A goal being resolved: its transaction and parser, the warnings its predicates collect (in
// order), and the call states of the external predicates it uses.
#include "halcyn/HCString.h"

#include <map>
#include <memory>
#include <vector>

class DXCallState;
class DXParser;
class DXPredicate;
class DXTransaction;

struct DXWarning
{
    HCString text;
    bool error = false;
};

class DXGoal
{
public:
    DXGoal(DXTransaction* prmTrnP, DXParser* prmParserP);
    virtual ~DXGoal();
    DXGoal(const DXGoal&) = delete;
    DXGoal& operator=(const DXGoal&) = delete;

    void AddWarningMessage(const HCString& prmText, bool prmError);
    const std::vector<DXWarning>& GetWarnings() const { return warnings_; }

    DXTransaction* GetTransactionP() const { return trnP_; }
    DXParser* GetParserP() const { return parserP_; }

    // The goal being resolved on the calling thread; null outside a goal.
    static DXGoal* GetCurrent();

    // The call state of a use, made on its first evaluation in this goal.
    DXCallState* GetCallState(int prmUse, DXPredicate* prmPredicateP);

protected:
    // A fresh resolution: no warnings, no call states; the goal is the thread's current goal
    // until the scope ends.
    class Resolution
    {
    public:
        explicit Resolution(DXGoal* prmGoalP);
        ~Resolution();

    private:
        DXGoal* previousP_;
    };

private:
    DXTransaction* trnP_;
    DXParser* parserP_;
    std::vector<DXWarning> warnings_;
    std::map<int, std::unique_ptr<DXCallState>> callStates_;
};
