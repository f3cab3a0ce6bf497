#pragma once
// A goal of a knowledge base, read from its text (a final ".." or "." is accepted) in the base's
// module with its variable names. Inputs and outputs are bound to the variables by name; Resolve
// seeks at most two solutions.
#include "deducta/DXAPISolutionSet.h"
#include "deducta/DXGoal.h"
#include "deducta/DXValue.h"

#include <functional>
#include <vector>

class DXParser;
class DXTransaction;

// Called with the number of solutions found so far.
using DXAPIProgressCallback = std::function<void(int)>;

class DXAPIGoal : public DXGoal
{
public:
    // A DXAPIGoalException when there is no parser or the text does not read as a goal.
    DXAPIGoal(DXTransaction* prmTrnP, DXParser* prmParserP, const HCString& prmText);
    ~DXAPIGoal() override;

    // A DXAPIGoalException when the goal ends in an exception.
    DXAPISolutionSet Resolve(const DXAPIProgressCallback& prmProgress = nullptr);

    const std::vector<HCString>& GetVariableNames() const { return variables_; }

    // The binders (DXAPIBindGenericInputTerm, DXAPIBindGenericOutputTerm).
    void BindInput(const HCString& prmName, const DXValue& prmValue);
    void BindOutput(const HCString& prmName, HCString* prmTargetP);

private:
    void CheckVariable(const HCString& prmName) const;

    struct Input
    {
        HCString name;
        DXValue value;
    };
    struct Output
    {
        HCString name;
        HCString* targetP;
    };
    HCString text_;
    uintptr_t record_ = 0; // the goal and its variable names, kept by the runtime
    std::vector<HCString> variables_;
    std::vector<Input> inputs_;
    std::vector<Output> outputs_;
};

// Type names "CPPObjectP" (a DXVirtualCPPObjectHolder*), "INT" (int*), "STRING" (HCString*),
// "ULONG" (unsigned long*), "DATE" (HCDateEx*), "BOOL" (bool*). The value is read at once. An
// unknown variable or type name is a DXAPIGoalException.
void DXAPIBindGenericInputTerm(DXAPIGoal* prmGoalP, const HCString& prmName, const HCString& prmType,
                               const void* prmValueP);
// Type name "STRING" (HCString*): written by DXAPISolutionSet::First.
void DXAPIBindGenericOutputTerm(DXAPIGoal* prmGoalP, const HCString& prmName, const HCString& prmType,
                                void* prmValueP);
