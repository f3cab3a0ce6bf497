#pragma once
// The one runtime of the process: started on first use (quiet, no signal handling, no terminal,
// no init file, no packs), with the registries of native routines and external predicates. The
// registries are fixed when the first knowledge base loads; after that they are read without a
// lock.
#include "deducta/DXCPPFunction.h"
#include "deducta/DXCPPMethod.h"
#include "deducta/DXExtPredicateCallbackArgs.h"
#include "deducta/DXRoutineInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class DXCPPClass;

class DXRuntime
{
public:
    static DXRuntime& Get();
    // False when the runtime did not start (logged); nothing of the engine then works.
    bool IsStarted() const { return started_; }

    struct Routine
    {
        DXRoutineInfo info;
        DXCPPMethod* methodP = nullptr;
        DXCPPFunction* functionP = nullptr;
    };

    bool AddClass(DXCPPClass* prmClassP);
    bool AddFunction(DXCPPFunction* prmFunctionP);
    bool AddExternalPredicate(const HCString& prmName, DXExtPredicateCallback prmCallback);
    std::vector<DXRoutineInfo> GetRoutines() const;
    const Routine* FindRoutine(int prmId) const;
    const DXExtPredicateCallback* FindExternalPredicate(const HCString& prmName) const;

    // Called before a knowledge base loads: no registration is accepted from then on.
    void Fix();

private:
    DXRuntime();
    bool Define(const Routine& prmRoutine, int prmId);
    bool CheckOpen(const HCString& prmWhat);

    const bool started_;
    mutable std::mutex mutex_;
    bool fixed_ = false;
    std::vector<std::unique_ptr<DXCPPClass>> classes_;
    std::vector<std::unique_ptr<DXCPPFunction>> functions_;
    std::vector<Routine> routines_;
    std::map<HCString, DXExtPredicateCallback> externals_;
};
