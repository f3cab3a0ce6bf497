/*
 * Holds a predicate argument's name; copying is deleted and the destructor is virtual, so
 * subclasses are deleted through this base.
 */
#pragma once
// An argument of an external predicate.
#include "deducta/DXName.h"

class DXArg
{
public:
    explicit DXArg(const HCString& prmName) : name_(prmName) {}
    virtual ~DXArg();
    DXArg(const DXArg&) = delete;
    DXArg& operator=(const DXArg&) = delete;

    const DXName& Name() const { return name_; }

private:
    DXName name_;
};
