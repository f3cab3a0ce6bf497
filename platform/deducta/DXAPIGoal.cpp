/*
 * Reads a goal and answers it through the embedded SWI-Prolog runtime. The constructor trims the
 * goal's end mark and asks dx:dx_read_goal/3, in the parser's module, to read it. It keeps the
 * result, the goal and its Name=Var list, as a runtime record and collects the variable names.
 * BindInput and BindOutput accept only those names and keep one binding per name. Resolve copies
 * the goal back out of the record, unifies the inputs, calls it in the module, captures the
 * outputs of the first solution and seeks one more only to count it. Runtime exceptions are
 * recorded, the frame is discarded, and then they are thrown as DXAPIGoalException.
 */
#include "deducta/DXAPIGoal.h"

#include "deducta/DXAPIGoalException.h"
#include "deducta/DXEngineError.h"
#include "deducta/DXEngineOwned.h"
#include "deducta/DXObjectType.h"
#include "deducta/DXParser.h"
#include "deducta/DXPrologCall.h"
#include "deducta/DXTermValue.h"
#include "deducta/DXVirtualCPPObjectHolder.h"

#include <SWI-Prolog.h>
#include <cwctype>

namespace
{
// Every refusal carries DXEngineError::codePrefix in front of its text; the function never
// returns.
[[noreturn]] void Refuse(const HCString& prmText)
{
    throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + prmText);
}

// False when the unification fails; the length is passed explicitly, so the text need not be
// terminated for the runtime.
bool PutText(term_t prmTerm, const HCString& prmText, int prmType)
{
    return PL_unify_wchars(prmTerm, prmType, prmText.length(),
                           reinterpret_cast<const pl_wchar_t*>(prmText.c_str()));
}

// The goal's text: the message of dx_goal_error(Text), else the runtime's message.
HCString ExceptionText(record_t prmRecord)
{
    // The foreign frame releases the term refs made here; the text is copied into an HCString
    // before the frame goes.
    fid_t frame = PL_open_foreign_frame();
    term_t args = PL_new_term_refs(2);
    HCString text;
    // Copies the recorded exception into args[0] and asks dx:dx_message(Exception, Text) for a
    // message. If any step fails, the prefix plus a description of the term is used instead.
    if (!PL_recorded(prmRecord, args) || !DXPrologCall::Call("dx", "dx_message", 2, args) ||
        !DXTermValue::GetText(args + 1, text))
        text = HCString(DXEngineError::codePrefix) + DXTermValue::Describe(args);
    PL_discard_foreign_frame(frame);
    return text;
}

// Each Name=Var of the goal's variable names, by name.
term_t FindVariable(term_t prmNames, const HCString& prmName)
{
    // PL_get_list writes the tail back into `list`, so the walk needs a copy to leave the caller's
    // ref untouched.
    term_t list = PL_copy_term_ref(prmNames);
    term_t head = PL_new_term_ref();
    term_t part = PL_new_term_ref();
    // Returns the first Name=Var whose name matches, or 0 when there is none.
    while (PL_get_list(list, head, list))
    {
        HCString name;
        if (PL_get_arg(1, head, part) && DXTermValue::GetText(part, name) && name == prmName)
        {
            // A ref of its own, because `head` and `part` are reused by the walk.
            term_t var = PL_new_term_ref();
            if (PL_get_arg(2, head, var))
                return var;
        }
    }
    return 0;
}

// The text an output variable holds in a solution; none when it is unbound.
std::optional<HCString> OutputText(term_t prmTerm)
{
    // Unbound gives none, and First then leaves the target as it was.
    if (PL_is_variable(prmTerm))
        return std::nullopt;
    HCString text;
    // A term that GetText reads directly is taken as is; any other term is taken in its written
    // form.
    if (DXTermValue::GetText(prmTerm, text))
        return text;
    char* chars = nullptr;
    bool written = false;
    {
        const DXEngineOwned buffer;
        // BUF_STACK puts the chars on the Prolog stack, so they are converted here, while the
        // caller's frame still holds them.
        written = PL_get_chars(prmTerm, &chars, CVT_WRITE | BUF_STACK | REP_UTF8) != 0;
    }
    if (written)
        return HCString::FromUtf8(chars);
    // A term that cannot be written gives an empty text, not none, so the target is still
    // overwritten.
    return HCString();
}
} // namespace

DXAPIGoal::DXAPIGoal(DXTransaction* prmTrnP, DXParser* prmParserP, const HCString& prmText)
    : DXGoal(prmTrnP, prmParserP), text_(prmText)
{
    // Checked before the runtime is touched at all.
    if (!prmParserP || !prmParserP->IsLoaded())
        Refuse(L"the goal has no loaded knowledge base");
    // A goal stored with the engine's end mark ".." or the ordinary ".".
    HCString text = prmText;
    // Trailing blanks go first so the end mark is found. Example: "p(X)..  " becomes "p(X)..",
    // then "p(X).", then "p(X)"; "p(X)." loses only its one dot.
    while (!text.empty() && std::iswspace(text[text.length() - 1]))
        text.Remove(text.length() - 1);
    if (text.length() >= 2 && text[text.length() - 1] == L'.' && text[text.length() - 2] == L'.')
        text.Remove(text.length() - 1);
    if (!text.empty() && text[text.length() - 1] == L'.')
        text.Remove(text.length() - 1);

    // args: the module as an atom, the goal text as a string, and a slot for what dx_read_goal
    // returns.
    fid_t frame = PL_open_foreign_frame();
    term_t args = PL_new_term_refs(3);
    bool ok = PutText(args, prmParserP->GetModule(), PL_ATOM) && PutText(args + 1, text, PL_STRING);
    // The query opens only if both texts unified. PL_Q_CATCH_EXCEPTION keeps an exception for
    // PL_exception instead of letting it be printed.
    qid_t query = ok ? PL_open_query(nullptr, PL_Q_CATCH_EXCEPTION | PL_Q_NODEBUG,
                                     PL_predicate("dx_read_goal", 3, "dx"), args)
                     : 0;
    record_t error = 0;
    if (query)
    {
        // Only the first reading counts. An exception is recorded because its term would be lost
        // with the query and the frame.
        ok = PL_next_solution(query);
        if (!ok && PL_exception(query))
            error = PL_record(PL_exception(query));
        // Cutting rather than closing keeps the bindings of args[2], which are read below.
        PL_cut_query(query);
    }
    if (ok)
    {
        // The record copies the result out of the frame; the destructor erases it. Arg 1 is the
        // goal and arg 2 is its Name=Var list, as Resolve also expects.
        record_ = reinterpret_cast<uintptr_t>(PL_record(args + 2));
        term_t names = PL_new_term_ref();
        term_t head = PL_new_term_ref();
        term_t part = PL_new_term_ref();
        if (PL_get_arg(2, args + 2, names))
            while (PL_get_list(names, head, names))
            {
                // Names are kept in list order; an entry whose name is not text is skipped.
                HCString name;
                if (PL_get_arg(1, head, part) && DXTermValue::GetText(part, name))
                    variables_.push_back(name);
            }
    }
    // Discarded before any throw; the error record outlives the frame.
    PL_discard_foreign_frame(frame);
    // An exception wins over a plain failure; its record is erased before the throw.
    if (error)
    {
        HCString message = ExceptionText(error);
        PL_erase(error);
        throw DXAPIGoalException(message);
    }
    if (!ok)
        Refuse(L"the goal does not read: " + prmText);
}

DXAPIGoal::~DXAPIGoal()
{
    // Zero only if reading never produced a record.
    if (record_)
        PL_erase(reinterpret_cast<record_t>(record_));
}

void DXAPIGoal::CheckVariable(const HCString& prmName) const
{
    // Linear search; a name the goal did not read is refused, so every binding is to a real
    // variable.
    for (const HCString& name : variables_)
        if (name == prmName)
            return;
    Refuse(L"the goal has no variable " + prmName);
}

void DXAPIGoal::BindInput(const HCString& prmName, const DXValue& prmValue)
{
    CheckVariable(prmName);
    // Binding a name again replaces its value and keeps its first place; values are used at the
    // next Resolve.
    for (Input& input : inputs_)
        if (input.name == prmName)
        {
            input.value = prmValue;
            return;
        }
    inputs_.push_back(Input{prmName, prmValue});
}

void DXAPIGoal::BindOutput(const HCString& prmName, HCString* prmTargetP)
{
    CheckVariable(prmName);
    // A null target is refused. The pointer is stored, not owned, and must stay valid until First
    // writes into it.
    if (!prmTargetP)
        Refuse(L"no variable to write " + prmName + L" into");
    for (Output& output : outputs_)
        if (output.name == prmName)
        {
            output.targetP = prmTargetP;
            return;
        }
    outputs_.push_back(Output{prmName, prmTargetP});
}

DXAPISolutionSet DXAPIGoal::Resolve(const DXAPIProgressCallback& prmProgress)
{
    // Each call takes a fresh copy of the goal from the record, so bindings from an earlier
    // Resolve do not carry over.
    Resolution resolution(this);
    DXAPISolutionSet solutions;
    fid_t frame = PL_open_foreign_frame();
    term_t stored = PL_new_term_ref();
    term_t goal = PL_new_term_ref();
    term_t names = PL_new_term_ref();
    // Short-circuits: after a failed step no later input is tried, and with ready false no query
    // runs and an empty set (Size 0) comes back without an exception.
    bool ready = PL_recorded(reinterpret_cast<record_t>(record_), stored) && PL_get_arg(1, stored, goal) &&
                 PL_get_arg(2, stored, names);
    for (const Input& input : inputs_)
        ready = ready && DXTermValue::Unify(FindVariable(names, input.name), input.value);

    record_t error = 0;
    if (ready)
    {
        // The module is found or made by the parser's module name; the atom's own reference is
        // dropped once the module is had.
        atom_t moduleName =
            PL_new_atom_wchars(GetParserP()->GetModule().length(),
                               reinterpret_cast<const pl_wchar_t*>(GetParserP()->GetModule().c_str()));
        module_t module = PL_new_module(moduleName);
        PL_unregister_atom(moduleName);
        // PL_Q_EXT_STATUS makes PL_next_solution tell a last solution (PL_S_LAST) and an exception
        // (PL_S_EXCEPTION) apart from a plain true or false.
        qid_t query = PL_open_query(module, PL_Q_CATCH_EXCEPTION | PL_Q_EXT_STATUS | PL_Q_NODEBUG,
                                    PL_predicate("call", 1, "system"), goal);
        int status = PL_next_solution(query);
        if (status == PL_S_TRUE || status == PL_S_LAST)
        {
            solutions.size_ = 1;
            // Outputs are read before backtracking, which would undo the first solution's
            // bindings.
            for (const Output& output : outputs_)
                solutions.first_.push_back(
                    DXAPISolutionSet::Output{output.targetP, OutputText(FindVariable(names, output.name))});
            if (prmProgress)
                prmProgress(1);
            // A goal that left no choice has no second solution to seek.
            if (status == PL_S_TRUE)
            {
                // The second solution is only counted; its outputs are not read, so size 2 means
                // two or more.
                status = PL_next_solution(query);
                if (status == PL_S_TRUE || status == PL_S_LAST)
                {
                    solutions.size_ = 2;
                    if (prmProgress)
                        prmProgress(2);
                }
            }
        }
        // An exception on either call is thrown below, even after a first solution was found; the
        // set is then lost.
        if (status == PL_S_EXCEPTION && PL_exception(query))
            error = PL_record(PL_exception(query));
        // Closing undoes the bindings, which does no harm here because the outputs were already
        // copied into HCStrings.
        PL_close_query(query);
    }
    PL_discard_foreign_frame(frame);
    if (error)
    {
        HCString message = ExceptionText(error);
        PL_erase(error);
        throw DXAPIGoalException(message);
    }
    return solutions;
}

void DXAPIBindGenericInputTerm(DXAPIGoal* prmGoalP, const HCString& prmName, const HCString& prmType,
                               const void* prmValueP)
{
    // Checks run before the type name is looked at.
    if (!prmGoalP)
        throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + L"no goal to bind " + prmName);
    if (!prmValueP)
        throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + L"no value for " + prmName);
    DXValue value;
    // The type name alone decides how prmValueP is cast, and the value is read at once.
    if (prmType == L"CPPObjectP")
    {
        // The object is passed by reference: its pointer, type and marks come from the holder.
        auto* holderP = static_cast<const DXVirtualCPPObjectHolder*>(prmValueP);
        DXObjectRef ref;
        ref.pointer = holderP->GetObjectP();
        ref.type = &holderP->GetType();
        ref.marks = holderP->GetMarks();
        value.SetObject(ref);
    }
    else if (prmType == L"INT")
        value.SetInteger(DXValue::INT, *static_cast<const int*>(prmValueP));
    else if (prmType == L"STRING")
        value.SetString(*static_cast<const HCString*>(prmValueP));
    else if (prmType == L"ULONG")
        value.SetUnsigned(DXValue::ULONG, *static_cast<const unsigned long*>(prmValueP));
    else if (prmType == L"DATE")
        value.SetDate(*static_cast<const HCDateEx*>(prmValueP));
    else if (prmType == L"BOOL")
        value.SetBool(*static_cast<const bool*>(prmValueP));
    else
        throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + L"unknown input type " + prmType);
    // BindInput refuses an unknown variable even after the value has been built.
    prmGoalP->BindInput(prmName, value);
}

void DXAPIBindGenericOutputTerm(DXAPIGoal* prmGoalP, const HCString& prmName, const HCString& prmType,
                                void* prmValueP)
{
    if (!prmGoalP)
        throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + L"no goal to bind " + prmName);
    // Only STRING is accepted; a null target passes on to BindOutput, which refuses it.
    if (prmType != L"STRING")
        throw DXAPIGoalException(HCString(DXEngineError::codePrefix) + L"unknown output type " + prmType);
    prmGoalP->BindOutput(prmName, static_cast<HCString*>(prmValueP));
}
