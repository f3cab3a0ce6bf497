/*
 * Loads one knowledge base by passing its source to the Prolog predicate dx:dx_load/5 and logging
 * each error that predicate returns. The static registries forward to the runtime. While a load
 * runs, the thread-local loading parser and loadingTrnP_ let CreateUse, which Prolog calls back,
 * record each use's predicate in uses_. A use is later found again by its index in uses_. Parsers
 * are made once per name and numbered in the order they are made.
 */
#include "deducta/DXParser.h"

#include "deducta/DXLog.h"
#include "deducta/DXPredicate.h"
#include "deducta/DXPrologCall.h"
#include "deducta/DXRuntime.h"
#include "deducta/DXSourceFile.h"
#include "deducta/DXTermValue.h"
#include "deducta/DXTransaction.h"

#include <SWI-Prolog.h>
#include <string>

namespace
{
// Thread-local, so that a load running on one thread is not seen from another. Only Load sets it,
// around the dx_load call, and clears it afterwards.
thread_local DXParser* loadingParserP = nullptr;

// Unifies the term with the text as an atom or a string, as prmType asks; the length is passed
// explicitly.
bool PutText(term_t prmTerm, const HCString& prmText, int prmType)
{
    return PL_unify_wchars(prmTerm, prmType, prmText.length(),
                           reinterpret_cast<const pl_wchar_t*>(prmText.c_str()));
}
} // namespace

bool DXParser::AddCppClass(DXCPPClass* prmClassP)
{
    return DXRuntime::Get().AddClass(prmClassP);
}

bool DXParser::AddCppFunction(DXCPPFunction* prmFunctionP)
{
    return DXRuntime::Get().AddFunction(prmFunctionP);
}

bool DXParser::RegisterExternalPredicate(const HCString& prmName, DXExtPredicateCallback prmCallback)
{
    return DXRuntime::Get().AddExternalPredicate(prmName, std::move(prmCallback));
}

std::vector<DXRoutineInfo> DXParser::GetRoutines()
{
    return DXRuntime::Get().GetRoutines();
}

// The module is the base's name prefixed with kb_, so a base named orders lives in module
// kb_orders.
DXParser::DXParser(const HCString& prmName, int prmNumber)
    : name_(prmName), module_(L"kb_" + prmName), number_(prmNumber)
{
}

DXParser* DXParser::GetLoading()
{
    return loadingParserP;
}

DXParser* DXParser::GetParser(const HCString& prmName)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<DXParser>> parsers;
    std::lock_guard<std::mutex> lock(mutex);
    // Asking twice for the same name returns the same parser, so its number stays stable. A new
    // parser takes the current count as its number: the first is 0, the second is 1.
    for (const auto& parser : parsers)
        if (parser->GetName() == prmName)
            return parser.get();
    parsers.push_back(std::unique_ptr<DXParser>(new DXParser(prmName, static_cast<int>(parsers.size()))));
    return parsers.back().get();
}

std::mutex& DXParser::GetLoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

DXPredicate* DXParser::GetUsePredicate(int prmUse) const
{
    // A negative or out-of-range number, such as the -1 of a refused use, yields null rather than
    // indexing.
    return prmUse >= 0 && static_cast<std::size_t>(prmUse) < uses_.size() ? uses_[prmUse].get() : nullptr;
}

int DXParser::CreateUse(const DXExtPredicateCallback& prmCallback, DXExtPredicateCallbackArgs& prmArgs,
                        const HCString& prmFileName, int prmLineNumber)
{
    // File and line are set before the callback runs, so that it can read where the use sits
    // through Filename and LineNumber.
    fileName_ = prmFileName;
    lineNumber_ = prmLineNumber;
    prmArgs.dbTrnP_ = loadingTrnP_;
    prmArgs.parserP_ = this;
    prmArgs.predicateP_ = nullptr;
    prmCallback(&prmArgs);
    // The callback accepts a use by filling predicateP_. A refused use takes no slot; an accepted
    // one is owned by uses_ from then on.
    if (!prmArgs.predicateP_)
        return -1;
    uses_.emplace_back(prmArgs.predicateP_);
    // The number is the use's index in uses_, so the first accepted use gets 0.
    return static_cast<int>(uses_.size()) - 1;
}

bool DXParser::Load(DXTransaction* prmTrnP, const HCString& prmFileName, HCString* prmRefusal)
{
    // Once loaded, later calls succeed without reading the file again.
    if (loaded_)
        return true;
    if (!DXRuntime::Get().IsStarted() || !prmTrnP || !prmTrnP->IsValid())
    {
        DXLogError(prmTrnP, DX_LOAD_FAILED, 2,
                   L"knowledge base " + name_ + L" not loaded: no engine on this thread");
        return false;
    }
    DXRuntime::Get().Fix();
    fileName_ = prmFileName;
    lineNumber_ = 0;
    std::string bytes;
    HCString file;
    HCString reason;
    bool missing = false;
    // A missing file logs only the not-found message. Any other refusal logs its reason under the
    // file name and also hands the reason to prmRefusal.
    if (!DXSourceFile::Read(prmFileName, "the knowledge base", bytes, file, reason, missing))
    {
        if (missing)
        {
            DXLogError(prmTrnP, DX_LOAD_FAILED, 2,
                       L"knowledge base " + name_ + L" not found: " + prmFileName);
            return false;
        }
        DXLogError(prmTrnP, DX_LOAD_FAILED, 2, reason, 0, prmFileName);
        if (prmRefusal != nullptr)
            *prmRefusal = reason;
        return false;
    }
    // Cleared so that a retry after a refused load numbers its uses from 0 again.
    uses_.clear();
    loadingTrnP_ = prmTrnP;
    loadingParserP = this;

    // The foreign frame scopes the five term refs; it is discarded once the error list has been
    // read.
    fid_t frame = PL_open_foreign_frame();
    term_t args = PL_new_term_refs(5);
    // The arguments are the module atom, the file atom, the source bytes as a UTF-8 string, the
    // parser's number, and an unbound fifth argument that dx_load binds to the error list. The &&
    // chain skips the call as soon as any put fails.
    bool called = PutText(args, module_, PL_ATOM) && PutText(args + 1, file, PL_ATOM) &&
                  PL_unify_chars(args + 2, PL_STRING | REP_UTF8, bytes.size(), bytes.data()) &&
                  PL_put_integer(args + 3, number_) && DXPrologCall::Call("dx", "dx_load", 5, args);
    int errors = 0;
    if (called)
    {
        // err(Code, File, Line, Text) for each error, in the order met.
        term_t list = PL_copy_term_ref(args + 4);
        term_t head = PL_new_term_ref();
        term_t field = PL_new_term_ref();
        while (PL_get_list(list, head, list))
        {
            int code = DX_LOAD_FAILED;
            int line = 0;
            HCString place;
            HCString text;
            if (!PL_get_arg(1, head, field) || !PL_get_integer(field, &code))
                code = DX_LOAD_FAILED;
            if (PL_get_arg(2, head, field))
                DXTermValue::GetText(field, place);
            if (!PL_get_arg(3, head, field) || !PL_get_integer(field, &line))
                line = 0;
            if (PL_get_arg(4, head, field))
                DXTermValue::GetText(field, text);
            DXLogError(prmTrnP, code, 2, text, line, place.empty() ? prmFileName : place);
            ++errors;
        }
    }
    // The loading state is reset after the frame is discarded, so GetLoading returns null again
    // and the file and line no longer point inside the file.
    PL_discard_foreign_frame(frame);
    loadingParserP = nullptr;
    loadingTrnP_ = nullptr;
    fileName_ = prmFileName;
    lineNumber_ = 0;

    // A failed dx_load call with no errors counts as one error in the message, which then reads
    // "(1 error(s))". Uses created before the failure are dropped.
    if (!called || errors > 0)
    {
        uses_.clear();
        DXLogError(prmTrnP, DX_LOAD_FAILED, 2,
                   HCString::Formatted(L"knowledge base %ls refused (%d error(s)): %ls", name_.c_str(),
                                       errors ? errors : 1, prmFileName.c_str()));
        return false;
    }
    // Set only after a clean load, so a refused base is read again on the next call.
    loaded_ = true;
    return true;
}
