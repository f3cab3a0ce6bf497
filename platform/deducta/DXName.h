#pragma once
// A name as the knowledge base wrote it.
#include "halcyn/HCString.h"

class DXName
{
public:
    DXName() = default;
    explicit DXName(const HCString& prmName) : name_(prmName) {}
    const HCString& GetNameAsString() const { return name_; }

private:
    HCString name_;
};
