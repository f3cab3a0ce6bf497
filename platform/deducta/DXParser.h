#pragma once
// The registries of native classes, functions and external predicates (static, fixed when the
// first knowledge base loads, kept by the runtime), the knowledge bases by name, and one knowledge
// base: its file, its module and the external predicates created for its uses.
#include "deducta/DXCPPClass.h"
#include "deducta/DXCPPFunction.h"
#include "deducta/DXExtPredicateCallbackArgs.h"
#include "deducta/DXPredicate.h"
#include "deducta/DXRoutineInfo.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DXTransaction;

class DXParser
{
public:
    // Each takes ownership and makes the routines callable by the rules; false (with the error
    // logged) for a name already defined, or once a knowledge base has loaded. The first
    // registration starts the runtime.
    static bool AddCppClass(DXCPPClass* prmClassP);
    static bool AddCppFunction(DXCPPFunction* prmFunctionP);
    static bool RegisterExternalPredicate(const HCString& prmName, DXExtPredicateCallback prmCallback);
    // Every registered routine with its name, class, codes and directions.
    static std::vector<DXRoutineInfo> GetRoutines();

    const HCString& GetName() const { return name_; }
    // The knowledge base's file; while it loads, the file and the line of the clause being read.
    const HCString& Filename() const { return fileName_; }
    int LineNumber() const { return lineNumber_; }
    bool IsLoaded() const { return loaded_; }
    // The module the knowledge base's clauses and goals live in.
    const HCString& GetModule() const { return module_; }
    int GetNumber() const { return number_; }

    // Loads the file once; a base that loads with any error is refused as a whole, its errors
    // logged with file and line. A refused base is tried again on the next call. The file and what
    // it loads are read only where nobody but this user or root could have written them
    // (DXSourceFile); a file refused so is logged and its reason put in prmRefusal.
    bool Load(DXTransaction* prmTrnP, const HCString& prmFileName, HCString* prmRefusal = nullptr);

    // The predicate created for a use at load; null for a refused use.
    DXPredicate* GetUsePredicate(int prmUse) const;
    // Called by the runtime for each use found while the base loads: hands it to the creation
    // callback and answers the use's number, or -1 when the callback refused it.
    int CreateUse(const DXExtPredicateCallback& prmCallback, DXExtPredicateCallbackArgs& prmArgs,
                  const HCString& prmFileName, int prmLineNumber);
    // The parser whose base is loading on this thread; null otherwise.
    static DXParser* GetLoading();

    // The parser of a knowledge base, made on first request; parsers live as long as the process.
    static DXParser* GetParser(const HCString& prmName);
    // Held while a knowledge base loads: one load at a time in the process.
    static std::mutex& GetLoadMutex();

private:
    DXParser(const HCString& prmName, int prmNumber);

    HCString name_;
    HCString module_;
    int number_;
    HCString fileName_;
    int lineNumber_ = 0;
    std::atomic<bool> loaded_{false};
    DXTransaction* loadingTrnP_ = nullptr;
    std::vector<std::unique_ptr<DXPredicate>> uses_;
};
