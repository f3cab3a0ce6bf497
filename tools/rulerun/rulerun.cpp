// rulerun KB-FILE GOAL-TEXT: loads the knowledge base, resolves the goal and prints the number of
// solutions, the first solution's bindings, the goal's warnings, and any goal exception or engine
// error. The engine knows the sample model of the engine layer's tests (a registry bound to the
// goal variable Reg when the goal names it).
#include "DXSampleModel.h"
#include "deducta/DXAPIGoal.h"
#include "deducta/DXAPIGoalException.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXTransaction.h"
#include "halcyn/HCPath.h"

#include <cstdio>
#include <vector>

namespace
{
void Print(const HCString& prmText)
{
    std::printf("%s\n", prmText.ToUtf8().c_str());
    std::fflush(stdout);
}

HCString Absolute(const HCString& prmPath)
{
    if (!prmPath.empty() && prmPath[0] == HCPath::separator)
        return prmPath;
    return HCPath::Combine(HCPath::GetCurrentDirectory(), prmPath);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: rulerun KB-FILE GOAL-TEXT\n");
        return 64;
    }
    HCString file = Absolute(HCString::FromUtf8(argv[1]));
    HCString name = HCPath::GetFileName(file);
    if (name.length() < 4 || name.SubStr(name.length() - 3) != L".pl")
    {
        std::fprintf(stderr, "rulerun: the knowledge base file must end in .pl: %s\n", argv[1]);
        return 64;
    }
    name = name.SubStr(0, name.length() - 3);

    DXSetLogSink([](const DXLogEntry& prmEntry) { Print(prmEntry.line); });
    RegisterSampleModel();
    DXTransaction transaction;
    // No configuration file: the base is found by its name beside where it would be.
    DXParser* parserP = DXAccessParser(&transaction, name)
                            .GetParser(HCPath::Combine(HCPath::GetDirectory(file), L"rulerun.ini"), false);
    if (!parserP)
    {
        Print(L"knowledge base not loaded");
        return 1;
    }
    try
    {
        SampleRegistry registry;
        DXCPPObjectHolder<SampleRegistry> registryHolder(&registry, false);
        DXAPIGoal goal(&transaction, parserP, HCString::FromUtf8(argv[2]));
        std::vector<HCString> names = goal.GetVariableNames();
        std::vector<HCString> values(names.size(), L"_");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == L"Reg")
                DXAPIBindGenericInputTerm(&goal, names[i], L"CPPObjectP", &registryHolder);
            else
                DXAPIBindGenericOutputTerm(&goal, names[i], L"STRING", &values[i]);
        DXAPISolutionSet solutions = goal.Resolve();
        Print(HCString::Formatted(L"solutions: %ls", solutions.Size() > 1 ? L"several"
                                                     : solutions.Size()   ? L"1"
                                                                          : L"0"));
        if (solutions.First())
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] != L"Reg")
                    Print(names[i] + L" = " + values[i]);
        for (const DXWarning& warning : goal.GetWarnings())
            Print((warning.error ? L"error: " : L"warning: ") + warning.text);
        return solutions.Size() ? 0 : 1;
    }
    catch (const DXAPIGoalException& e)
    {
        Print(L"goal exception: " + e.Msg());
        return 2;
    }
}
