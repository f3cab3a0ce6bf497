/*
 * Builds a native class from its name. Each method pointer it is given becomes owned by a
 * unique_ptr in its list, in the order it was added.
 */
#include "deducta/DXCPPClass.h"

DXCPPClass::DXCPPClass(const HCString& prmName) : name_(prmName) {}

DXCPPClass::~DXCPPClass() = default;

void DXCPPClass::AddMethod(DXCPPMethod* prmMethodP)
{
    methods_.emplace_back(prmMethodP);
}

void DXCPPClass::AddStaticMethod(DXCPPFunction* prmFunctionP)
{
    staticMethods_.emplace_back(prmFunctionP);
}
