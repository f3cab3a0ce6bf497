#pragma once
// A predicate that answers once, possibly after waiting (for a user's answer); the engine holds no
// lock of its own while it waits, so other goals go on.
#include "deducta/DXPredicate.h"

class DXBindAndWait : public DXPredicate
{
public:
    using DXPredicate::DXPredicate;
    bool BindsOnce() const override { return true; }
};
