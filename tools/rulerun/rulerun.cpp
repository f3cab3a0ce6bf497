// rulerun [--plant CONFIG] KB-FILE GOAL-TEXT: loads the knowledge base, resolves the goal and prints
// the number of solutions, the first solution's bindings, the goal's warnings, and any goal
// exception or engine error.
//
// Without --plant the engine knows the sample model of the engine layer's tests (a registry bound
// to the goal variable Reg when the goal names it). With --plant it knows the server's data model:
// the plant of the configuration is connected and loaded as the server does, a request record is
// created, the run's context is installed, and _Database, _StatusHandle and _LockManager are bound
// when the goal names them.
#include "DXSampleModel.h"
#include "deducta/DXAPIGoal.h"
#include "deducta/DXAPIGoalException.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXTransaction.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCPath.h"
#include "model/PDDatabase.h"
#include "model/PDException.h"
#include "model/PDMeta.h"
#include "program/OstrelConfiguration.h"
#include "program/OstrelManager.h"
#include "rules/PDDBLockManager.h"
#include "rules/PDRuleBinding.h"
#include "rules/PDRunContext.h"

#include <cstdio>
#include <cstring>
#include <memory>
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

int Usage()
{
    std::fprintf(stderr, "usage: rulerun [--plant CONFIG] KB-FILE GOAL-TEXT\n");
    return 64;
}

// The plant of the configuration, connected and loaded as the server does it.
std::unique_ptr<PDDatabase> ConnectPlant(const HCString& prmConfigFile)
{
    auto configP = std::make_shared<HCConfigFile>();
    if (!configP->Load(prmConfigFile))
        throw PDException(PD_E_NO_CONFIGURATION, L"the configuration " + prmConfigFile + L" does not read");
    OstrelConfiguration::CheckSettings(*configP);
    std::unique_ptr<PDDatabase> databaseP =
        COstrelManager::CreateDatabase(configP->Get(L"DatabaseConnection", L"ConnectionType"), *configP);
    OstrelConfiguration::ApplySettings(*configP, *databaseP);
    databaseP->GetMetaP()->SetConfigFile(configP);
    OstrelConfiguration::ApplyBoardDate(*configP);
    // Only the loop of the server refreshes the plant; a run sees it as loaded.
    databaseP->SetNetListRefreshRate(0);
    databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    databaseP->CreateClasses();
    databaseP->Load();
    return databaseP;
}

// What the goal's variables are bound to.
struct Inputs
{
    std::unique_ptr<DXVirtualCPPObjectHolder> registry;
    std::unique_ptr<DXVirtualCPPObjectHolder> database;
    std::unique_ptr<DXVirtualCPPObjectHolder> lockManager;
    int handle = 0;
};

int Resolve(DXTransaction& prmTransaction, DXParser* prmParserP, const HCString& prmGoal, Inputs& prmInputs)
{
    try
    {
        DXAPIGoal goal(&prmTransaction, prmParserP, prmGoal);
        std::vector<HCString> names = goal.GetVariableNames();
        std::vector<HCString> values(names.size(), L"_");
        std::vector<bool> input(names.size(), true);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == L"Reg" && prmInputs.registry)
                DXAPIBindGenericInputTerm(&goal, names[i], L"CPPObjectP", prmInputs.registry.get());
            else if (names[i] == L"_Database" && prmInputs.database)
                DXAPIBindGenericInputTerm(&goal, names[i], L"CPPObjectP", prmInputs.database.get());
            else if (names[i] == L"_LockManager" && prmInputs.lockManager)
                DXAPIBindGenericInputTerm(&goal, names[i], L"CPPObjectP", prmInputs.lockManager.get());
            else if (names[i] == L"_StatusHandle" && prmInputs.database)
                DXAPIBindGenericInputTerm(&goal, names[i], L"INT", &prmInputs.handle);
            else
            {
                input[i] = false;
                DXAPIBindGenericOutputTerm(&goal, names[i], L"STRING", &values[i]);
            }
        DXAPISolutionSet solutions = goal.Resolve();
        Print(HCString::Formatted(L"solutions: %ls", solutions.Size() > 1 ? L"several"
                                                     : solutions.Size()   ? L"1"
                                                                          : L"0"));
        if (solutions.First())
            for (std::size_t i = 0; i < names.size(); ++i)
                if (!input[i])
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
} // namespace

int main(int argc, char** argv)
{
    HCString plant;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--plant") == 0)
    {
        if (argc < 3)
            return Usage();
        plant = Absolute(HCString::FromUtf8(argv[2]));
        first = 3;
    }
    if (argc - first != 2)
        return Usage();
    HCString file = Absolute(HCString::FromUtf8(argv[first]));
    HCString name = HCPath::GetFileName(file);
    if (name.length() < 4 || name.SubStr(name.length() - 3) != L".pl")
    {
        std::fprintf(stderr, "rulerun: the knowledge base file must end in .pl: %s\n", argv[first]);
        return 64;
    }
    name = name.SubStr(0, name.length() - 3);

    std::unique_ptr<PDDatabase> databaseP;
    Inputs inputs;
    SampleRegistry registry;
    if (plant.empty())
    {
        RegisterSampleModel();
        inputs.registry = std::make_unique<DXCPPObjectHolder<SampleRegistry>>(&registry, false);
    }
    else
    {
        try
        {
            databaseP = ConnectPlant(plant);
        }
        catch (const PDException& e)
        {
            Print(L"plant not connected: " + e.ToString());
            return 1;
        }
        RegisterCppMeta();
    }
    DXSetLogSink([](const DXLogEntry& prmEntry) { Print(prmEntry.line); });

    int status = 1;
    {
        // The run's own lock manager and context, as the scheduler assistant's thread has them.
        std::unique_ptr<PDDBLockManager> managerP;
        std::unique_ptr<PDRunContext> contextP;
        std::unique_ptr<PDRunContext::Scope> scopeP;
        if (databaseP)
        {
            databaseP->CreateRequestStatus(inputs.handle);
            managerP = std::make_unique<PDDBLockManager>(databaseP.get());
            contextP = std::make_unique<PDRunContext>(databaseP.get(), inputs.handle, managerP.get());
            scopeP = std::make_unique<PDRunContext::Scope>(*contextP);
            inputs.database.reset(DXObjectType::Of<PDDatabase>().NewHolder(databaseP.get(), false));
            inputs.lockManager.reset(DXObjectType::Of<PDDBLockManager>().NewHolder(managerP.get(), false));
        }
        DXTransaction transaction;
        // No configuration file: the base is found by its name beside where it would be.
        DXParser* parserP =
            DXAccessParser(&transaction, name)
                .GetParser(HCPath::Combine(HCPath::GetDirectory(file), L"rulerun.ini"), false);
        if (!parserP)
            Print(L"knowledge base not loaded");
        else
            status = Resolve(transaction, parserP, HCString::FromUtf8(argv[first + 1]), inputs);
        if (managerP)
            managerP->Unlock();
        if (databaseP)
            databaseP->ReleaseRequestStatus(inputs.handle);
    }
    return status;
}
