#pragma once
// A predicate that answers once: it succeeds with its outputs bound, or fails.
#include "deducta/DXPredicate.h"

class DXBind1Time : public DXPredicate
{
public:
    using DXPredicate::DXPredicate;
    bool BindsOnce() const override { return true; }
};
