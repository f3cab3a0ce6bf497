#pragma once
// The checks around a bound routine that keep model values from dangling: a model routine runs
// only while the run on this thread holds the database lock through its manager, and only on
// objects handed out in the current lock hold; the objects it hands back are recorded for that
// hold. A refusal is an engine error, which the rules receive as a goal exception.
#include "deducta/DXCPPAdapter.h"

#include <vector>

struct PDGuard
{
    bool lock = false;   // the run must hold the lock
    bool object = false; // the method's object must be of the current hold
    bool args = false;   // so must every object argument
    bool issue = false;  // the objects handed back join the current hold
};

namespace PDGuards
{
constexpr PDGuard none{};
constexpr PDGuard model{true, true, true, true};
// The finders: their database is the run's, their out values are model objects.
constexpr PDGuard finder{true, false, false, true};
// PushBack: the vector is the rules' own, the kanban must be current.
constexpr PDGuard vector{true, false, true, false};
} // namespace PDGuards

class PDRunGuard
{
public:
    static void Before(const PDGuard& prmGuard, const DXCPPAdapter& prmAdapter, const DXValue* prmObjectP,
                       const std::vector<DXValue>& prmValues);
    static void After(const PDGuard& prmGuard, const DXCPPAdapter& prmAdapter,
                      const std::vector<DXValue>& prmValues);
};
