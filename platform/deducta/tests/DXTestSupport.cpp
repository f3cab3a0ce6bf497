#include "DXTestSupport.h"

DXLogCapture::DXLogCapture()
{
    DXSetLogSink(
        [this](const DXLogEntry& prmEntry)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(prmEntry);
        });
}

DXLogCapture::~DXLogCapture()
{
    DXSetLogSink(nullptr);
}

std::vector<DXLogEntry> DXLogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

bool DXLogCapture::Has(int prmCode, const HCString& prmTextPart) const
{
    for (const DXLogEntry& entry : Entries())
        if (entry.code == prmCode && entry.line.Find(prmTextPart) != HCString::npos)
            return true;
    return false;
}

DXParser* SampleParser(DXTransaction& prmTransaction)
{
    RegisterSampleModel();
    HCString kb = HCString::FromUtf8(DX_SAMPLE_KB);
    // No such configuration: the base is found by its default name beside it.
    HCString config = kb.SubStr(0, kb.Find(L"sample.pl")) + L"none.ini";
    return DXAccessParser(&prmTransaction, L"sample").GetParser(config, false);
}

DXGoalOutcome RunGoal(DXTransaction& prmTransaction, DXParser* prmParserP, const HCString& prmText,
                      const std::vector<HCString>& prmOutputs)
{
    DXGoalOutcome outcome;
    try
    {
        DXAPIGoal goal(&prmTransaction, prmParserP, prmText);
        outcome.outputs.resize(prmOutputs.size());
        for (std::size_t i = 0; i < prmOutputs.size(); ++i)
            DXAPIBindGenericOutputTerm(&goal, prmOutputs[i], L"STRING", &outcome.outputs[i]);
        DXAPISolutionSet solutions = goal.Resolve();
        outcome.size = solutions.Size();
        solutions.First();
        outcome.warnings = goal.GetWarnings();
    }
    catch (const DXAPIGoalException& e)
    {
        outcome.exception = e.Msg();
    }
    return outcome;
}

void PrintTo(const HCString& prmText, std::ostream* prmStreamP)
{
    *prmStreamP << '"' << prmText.ToUtf8() << '"';
}

// The runtime gives each thread that it attaches a signal stack of its own, which AddressSanitizer
// (when the tests are built with it) would otherwise try to unmap as its own at thread exit.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}
