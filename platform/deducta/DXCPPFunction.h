#pragma once
// Base of the adapters of free functions and static methods. A function of variable arguments
// derives from it directly and reads its further values past the declared ones.
#include "deducta/DXCPPAdapter.h"

class DXCPPFunction : public DXCPPAdapter
{
public:
    using DXCPPAdapter::DXCPPAdapter;
    virtual void Invoke(std::vector<DXValue>& prmValues) = 0;
};
