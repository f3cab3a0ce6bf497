#pragma once
// What the engine knows of one bound routine: its name, the type code and direction of every
// value (arguments in order, then the result when there is one), and whether it takes further
// values. The engine lays the values out by these codes, calls, and reads the out values and
// the result (the last value) back.
#include "deducta/DXTypeTraits.h"
#include "deducta/DXValue.h"
#include "halcyn/HCString.h"

#include <cstddef>
#include <vector>

class DXCPPAdapter
{
public:
    explicit DXCPPAdapter(const HCString& prmName) : name_(prmName) {}
    virtual ~DXCPPAdapter() = default;
    DXCPPAdapter(const DXCPPAdapter&) = delete;
    DXCPPAdapter& operator=(const DXCPPAdapter&) = delete;

    const HCString& GetName() const { return name_; }
    // True for a routine that takes any number of further values after its declared ones; the
    // rules pass them as one list.
    virtual bool IsVariableArgs() const { return false; }
    // Declared arguments, plus one when there is a result.
    virtual std::size_t GetNbValues() const = 0;
    virtual bool HasResult() const = 0;
    // The code at a position; an engine error past the result.
    virtual int GetTypeCode(std::size_t prmPos) const = 0;
    virtual DXDirection GetDirection(std::size_t prmPos) const = 0;

    // The number of declared arguments.
    std::size_t GetNbArgs() const { return GetNbValues() - (HasResult() ? 1 : 0); }

protected:
    // Engine errors of the adapters' own checks.
    void CheckValueCount(const std::vector<DXValue>& prmValues) const;
    void CheckPosition(std::size_t prmPos) const;

private:
    HCString name_;
};
