#pragma once
// Base of the adapters of methods: the engine hands over the object value and the argument
// values; the adapter checks the object's class.
#include "deducta/DXCPPAdapter.h"

class DXCPPMethod : public DXCPPAdapter
{
public:
    using DXCPPAdapter::DXCPPAdapter;
    virtual void Invoke(const DXValue& prmObject, std::vector<DXValue>& prmValues) = 0;
    // The class the method belongs to, so that its values are named after the registered class.
    virtual DXObjectType& GetClassType() const = 0;
};
