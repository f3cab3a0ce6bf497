#pragma once
// Ordering of texts for the maps keyed by field name.
#include "halcyn/HCString.h"

struct HCStringHash
{
    bool operator()(const HCString& a, const HCString& b) const { return a.Compare(b) < 0; }
};
