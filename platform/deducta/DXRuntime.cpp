#include "deducta/DXRuntime.h"

#include "deducta/DXCPPClass.h"
#include "deducta/DXEngineOwned.h"
#include "deducta/DXLog.h"
#include "deducta/DXObjectBlob.h"
#include "deducta/DXPrologCall.h"
#include "deducta/DXRoutineCall.h"
#include "deducta/DXSourceFile.h"
#include "deducta/DXSupportCode.h"
#include "deducta/DXTransaction.h"

#include "halcyn/HCFileDescriptor.h"

#include <SWI-Prolog.h>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

bool enableDynamicErrorCheck = true;

namespace
{
// Loads the engine's own Prolog code (module dx) from its text.
bool LoadSupportCode()
{
    fid_t frame = PL_open_foreign_frame();
    term_t goal = PL_new_term_ref();
    term_t open = PL_new_term_ref();
    term_t text = PL_new_term_ref();
    bool ok = PL_chars_to_term(
                  "(open_string(Text, Stream), "
                  "call_cleanup(load_files(dx_support, [stream(Stream), silent(true)]), close(Stream)))",
                  goal) &&
              PL_get_arg(1, goal, open) && PL_get_arg(1, open, text) &&
              PL_unify_chars(text, PL_STRING | REP_UTF8, static_cast<size_t>(-1), dxSupportCode) &&
              PL_call(goal, nullptr);
    PL_discard_foreign_frame(frame);
    return ok;
}

bool Start()
{
    // The engine's own program, by its absolute name. Given a bare name, the runtime searches it on
    // PATH and names it from the working folder, and its start crashes where the working folder has
    // no name (removed, or deeper than the longest path); it would also take its home from whatever
    // program of that name the search found first.
    static char arg0[] = PLANDECK_SWIPL_EXECUTABLE;
    static char quiet[] = "-q";
    static char signals[] = "--no-signals";
    static char tty[] = "--no-tty";
    static char packs[] = "--no-packs";
    static char pce[] = "--no-pce";
    static char initFile[] = "-f";
    static char siteFile[] = "-F";
    static char none1[] = "none";
    static char none2[] = "none";
    static char stack[] = "--stack-limit=64m";
    static char* argv[] = {arg0,     quiet, signals,  tty,   packs, pce,
                           initFile, none1, siteFile, none2, stack, nullptr};
    // The runtime keeps the name of the working folder it starts in, and needs one to find even its
    // own libraries. A working folder without a name (removed, or deeper than the longest path) is
    // left for the root while it starts, and taken back at once: the runtime then takes nothing from
    // the working folder. Started before the process has other threads, nobody else sees the root.
    char name[PATH_MAX];
    HCFileDescriptor working;
    if (getcwd(name, sizeof name) == nullptr)
    {
        working.Reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!working.IsOpen() || chdir("/") != 0)
            working.Reset();
    }
    struct GivenBack
    {
        const HCFileDescriptor& working;
        ~GivenBack()
        {
            if (working.IsOpen() && fchdir(working.Get()) != 0)
                DXLogError(nullptr, DX_LOAD_FAILED, 2, L"the working folder could not be taken back");
        }
    } givenBack{working};
    {
        // What the runtime sets up as it starts and loads its support code is its own; none of
        // our predicates is there yet to be called.
        const DXEngineOwned start;
        if (!PL_initialise(static_cast<int>(sizeof(argv) / sizeof(argv[0])) - 1, argv))
        {
            DXLogError(nullptr, DX_LOAD_FAILED, 2, L"the rule engine's runtime did not start");
            return false;
        }
        DXObjectBlob::RegisterTypes();
        // The name it keeps is taken now, while it is there.
        PL_cwd(name, sizeof name);
        if (!LoadSupportCode())
        {
            DXLogError(nullptr, DX_LOAD_FAILED, 2, L"the rule engine's support code did not load");
            return false;
        }
    }
    DXRoutineCall::RegisterForeignPredicates();
    DXSourceFile::RegisterForeignPredicates();
    return true;
}
} // namespace

DXRuntime& DXRuntime::Get()
{
    static DXRuntime runtime;
    return runtime;
}

DXRuntime::DXRuntime() : started_(Start()) {}

bool DXRuntime::CheckOpen(const HCString& prmWhat)
{
    if (!started_)
        return false;
    if (!fixed_)
        return true;
    DXLogError(nullptr, DX_LOAD_FAILED, 2,
               prmWhat + L" registered after the first knowledge base loaded: refused");
    return false;
}

bool DXRuntime::Define(const Routine& prmRoutine, int prmId)
{
    DXTransaction transaction;
    fid_t frame = PL_open_foreign_frame();
    term_t args = PL_new_term_refs(3);
    bool ok = PL_unify_wchars(args, PL_ATOM, prmRoutine.info.predicateName.length(),
                              reinterpret_cast<const pl_wchar_t*>(prmRoutine.info.predicateName.c_str())) &&
              PL_put_integer(args + 1, prmRoutine.info.arity) && PL_put_integer(args + 2, prmId) &&
              DXPrologCall::Call("dx", "dx_define", 3, args);
    PL_discard_foreign_frame(frame);
    if (!ok)
        DXLogError(nullptr, DX_LOAD_FAILED, 2,
                   L"the routine " + prmRoutine.info.predicateName + L" is already defined: refused");
    return ok;
}

namespace
{
DXRuntime::Routine Describe(const DXCPPAdapter& prmAdapter, const HCString& prmClass,
                            DXRoutineInfo::Shape prmShape)
{
    DXRuntime::Routine routine;
    DXRoutineInfo& info = routine.info;
    info.routineName = prmAdapter.GetName();
    info.className = prmClass;
    info.predicateName = prmClass.empty() ? prmAdapter.GetName() : prmClass + L"." + prmAdapter.GetName();
    info.shape = prmShape;
    info.variableArgs = prmAdapter.IsVariableArgs();
    for (std::size_t i = 0; i < prmAdapter.GetNbArgs(); ++i)
    {
        info.codes.push_back(prmAdapter.GetTypeCode(i));
        info.directions.push_back(prmAdapter.GetDirection(i));
    }
    info.codes.push_back(prmAdapter.HasResult() ? prmAdapter.GetTypeCode(prmAdapter.GetNbArgs()) : 0);
    info.directions.push_back(DXDirection::Out);
    info.arity = static_cast<int>(prmAdapter.GetNbValues()) + (prmShape == DXRoutineInfo::Method ? 1 : 0) +
                 (info.variableArgs ? 1 : 0);
    return routine;
}
} // namespace

bool DXRuntime::AddClass(DXCPPClass* prmClassP)
{
    std::unique_ptr<DXCPPClass> owned(prmClassP);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!prmClassP || !CheckOpen(L"the class " + (prmClassP ? prmClassP->GetName() : HCString())))
        return false;
    bool ok = true;
    for (const auto& method : prmClassP->GetMethods())
    {
        method->GetClassType().SetName(prmClassP->GetName());
        Routine routine = Describe(*method, prmClassP->GetName(), DXRoutineInfo::Method);
        routine.methodP = method.get();
        if (Define(routine, static_cast<int>(routines_.size())))
            routines_.push_back(routine);
        else
            ok = false;
    }
    for (const auto& function : prmClassP->GetStaticMethods())
    {
        Routine routine = Describe(*function, prmClassP->GetName(), DXRoutineInfo::StaticMethod);
        routine.functionP = function.get();
        if (Define(routine, static_cast<int>(routines_.size())))
            routines_.push_back(routine);
        else
            ok = false;
    }
    classes_.push_back(std::move(owned));
    return ok;
}

bool DXRuntime::AddFunction(DXCPPFunction* prmFunctionP)
{
    std::unique_ptr<DXCPPFunction> owned(prmFunctionP);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!prmFunctionP || !CheckOpen(L"the function " + (prmFunctionP ? prmFunctionP->GetName() : HCString())))
        return false;
    Routine routine = Describe(*prmFunctionP, HCString(), DXRoutineInfo::Function);
    routine.functionP = prmFunctionP;
    if (!Define(routine, static_cast<int>(routines_.size())))
        return false;
    routines_.push_back(routine);
    functions_.push_back(std::move(owned));
    return true;
}

bool DXRuntime::AddExternalPredicate(const HCString& prmName, DXExtPredicateCallback prmCallback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!prmCallback || prmName.empty() || externals_.count(prmName) ||
        !CheckOpen(L"the predicate " + prmName))
        return false;
    DXTransaction transaction;
    fid_t frame = PL_open_foreign_frame();
    term_t args = PL_new_term_refs(1);
    bool ok = PL_unify_wchars(args, PL_ATOM, prmName.length(),
                              reinterpret_cast<const pl_wchar_t*>(prmName.c_str())) &&
              DXPrologCall::Call("dx", "dx_external", 1, args);
    PL_discard_foreign_frame(frame);
    if (ok)
        externals_.emplace(prmName, std::move(prmCallback));
    return ok;
}

std::vector<DXRoutineInfo> DXRuntime::GetRoutines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<DXRoutineInfo> out;
    for (const Routine& routine : routines_)
        out.push_back(routine.info);
    return out;
}

const DXRuntime::Routine* DXRuntime::FindRoutine(int prmId) const
{
    // Fixed before any goal runs.
    return prmId >= 0 && static_cast<std::size_t>(prmId) < routines_.size() ? &routines_[prmId] : nullptr;
}

const DXExtPredicateCallback* DXRuntime::FindExternalPredicate(const HCString& prmName) const
{
    auto it = externals_.find(prmName);
    return it == externals_.end() ? nullptr : &it->second;
}

void DXRuntime::Fix()
{
    std::lock_guard<std::mutex> lock(mutex_);
    fixed_ = true;
}
