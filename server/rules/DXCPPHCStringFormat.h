#pragma once
// Format(out Text, Format, Values...): the rules' text formatting. Every further value becomes a
// text (a date-and-time its day "%Y/%m/%d", any other value the engine's own text of it) and fills
// the next "%s" of the format; "%%" is a "%". Any other directive, or a number of values that does
// not match the "%s" directives, is an engine error.
#include "deducta/DXCPPFunction.h"

class DXCPPHCStringFormat : public DXCPPFunction
{
public:
    DXCPPHCStringFormat() : DXCPPFunction(L"Format") {}

    bool IsVariableArgs() const override { return true; }
    std::size_t GetNbValues() const override { return 2; }
    bool HasResult() const override { return false; }
    int GetTypeCode(std::size_t prmPos) const override;
    DXDirection GetDirection(std::size_t prmPos) const override;
    void Invoke(std::vector<DXValue>& prmValues) override;

    // The format with the texts filled in.
    static HCString Fill(const HCString& prmFormat, const std::vector<HCString>& prmTexts);
};
