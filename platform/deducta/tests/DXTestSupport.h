#pragma once
// Shared pieces of the engine layer's tests: the sample registration, the sample knowledge base,
// a captured log and a goal runner.
#include "DXSampleModel.h"
#include "deducta/DXAPIGoal.h"
#include "deducta/DXAPIGoalException.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXTransaction.h"

#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

class DXLogCapture
{
public:
    DXLogCapture();
    ~DXLogCapture();
    std::vector<DXLogEntry> Entries() const;
    bool Has(int prmCode, const HCString& prmTextPart) const;

private:
    mutable std::mutex mutex_;
    std::vector<DXLogEntry> entries_;
};

// The sample knowledge base, loaded through a configuration beside it.
DXParser* SampleParser(DXTransaction& prmTransaction);

// The outcome of one goal: its solution count, its outputs after First, or its exception.
struct DXGoalOutcome
{
    int size = -1;
    std::vector<HCString> outputs;
    std::optional<HCString> exception;
    std::vector<DXWarning> warnings;
};

// Resolves the goal with string outputs for the named variables.
DXGoalOutcome RunGoal(DXTransaction& prmTransaction, DXParser* prmParserP, const HCString& prmText,
                      const std::vector<HCString>& prmOutputs = {});

// Readable texts in test failures.
void PrintTo(const HCString& prmText, std::ostream* prmStreamP);
