#pragma once
// The outcome of resolving a goal: how many solutions were found (0, 1, or 2 for several; the
// search stops at the second) and the outputs of the first, which reach their variables only
// through First.
#include "halcyn/HCString.h"

#include <optional>
#include <vector>

class DXAPISolutionSet
{
public:
    int Size() const { return size_; }
    // Writes the first solution's outputs into the bound variables; false without a solution.
    bool First();

private:
    friend class DXAPIGoal;
    struct Output
    {
        HCString* targetP;
        std::optional<HCString> value; // none when the solution left the variable unbound
    };
    int size_ = 0;
    std::vector<Output> first_;
};
