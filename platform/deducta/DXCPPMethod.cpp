/*
 * Defines the checks shared by all adapters; they raise a wrong value count or a position past the
 * last value as engine errors.
 */
#include "deducta/DXCPPMethod.h"

#include "deducta/DXEngineError.h"

void DXCPPAdapter::CheckValueCount(const std::vector<DXValue>& prmValues) const
{
    // A variable-args routine needs at least its declared values, because the extras are its
    // further values. Any other routine needs exactly that many; for example, two arguments plus a
    // result require 3.
    if (IsVariableArgs() ? prmValues.size() < GetNbValues() : prmValues.size() != GetNbValues())
        throw DXEngineError(DXEngineErrorKind::Count,
                            HCString::Formatted(L"%ls takes %zu values, got %zu", GetName().c_str(),
                                                GetNbValues(), prmValues.size()));
}

void DXCPPAdapter::CheckPosition(std::size_t prmPos) const
{
    if (prmPos >= GetNbValues())
        throw DXEngineError(DXEngineErrorKind::Index, HCString::Formatted(L"%ls has no value at position %zu",
                                                                          GetName().c_str(), prmPos));
}
