/*
 * Implements the three foreign predicates of module dx through which Prolog calls C++. dx_call/2
 * runs a registered method or function, dx_ext/3 evaluates an external predicate for the current
 * goal, and dx_use/6 creates one while a base loads. Each converts terms to DXValues through
 * DXTermValue and works through the runtime, the parser or the goal. Each catches every C++
 * exception and raises dx_goal_error(Text) instead. Call results flow back by unifying the out
 * argument terms; an owned object that came in as an input reuses that input's term.
 */
#include "deducta/DXRoutineCall.h"

#include "deducta/DXCallState.h"
#include "deducta/DXEngineError.h"
#include "deducta/DXErrorBoundary.h"
#include "deducta/DXGoal.h"
#include "deducta/DXParser.h"
#include "deducta/DXPredicate.h"
#include "deducta/DXRuntime.h"
#include "deducta/DXTermValue.h"
#include "deducta/DXVirtualCPPObjectHolder.h"

#include <SWI-Prolog.h>

namespace
{
// Raises dx_goal_error(Text) with the text as a Prolog string. If the term cannot be built, the
// predicate simply fails.
foreign_t RaiseGoalError(const HCString& prmText)
{
    term_t text = PL_new_term_ref();
    term_t error = PL_new_term_ref();
    if (!PL_unify_wchars(text, PL_STRING, prmText.length(),
                         reinterpret_cast<const pl_wchar_t*>(prmText.c_str())) ||
        !PL_unify_term(error, PL_FUNCTOR_CHARS, "dx_goal_error", 1, PL_TERM, text))
        return FALSE;
    return PL_raise_exception(error);
}

// Takes a fresh term ref for each element, because pushing the same head ref would leave every
// entry showing the last element. A partial list or a non-list, such as [a|b], throws a Kind
// error.
std::vector<term_t> ListElements(term_t prmList)
{
    std::vector<term_t> out;
    term_t list = PL_copy_term_ref(prmList);
    term_t head = PL_new_term_ref();
    while (PL_get_list(list, head, list))
    {
        out.push_back(head);
        head = PL_new_term_ref();
    }
    if (!PL_get_nil(list))
        throw DXEngineError(DXEngineErrorKind::Kind,
                            L"a list expected, got " + DXTermValue::Describe(prmList));
    return out;
}

// One input of a call, with the term it came from: an out value that keeps an owned object
// reuses the value the rules gave.
struct Input
{
    term_t term;
    DXValue value;
};

// Finds the input whose value holds an owned object with the same pointer as the result. The
// result then reuses that input's term instead of becoming a second owned value for the same
// storage. A null or non-object result never matches.
bool OwnedInputTerm(const std::vector<Input>& prmInputs, const DXValue& prmValue, term_t& prmTerm)
{
    if (prmValue.GetKind() != DXValue::CPPOBJECTP || prmValue.GetObject().pointer == nullptr)
        return false;
    for (const Input& input : prmInputs)
        if (input.value.IsSet() && input.value.GetKind() == DXValue::CPPOBJECTP &&
            input.value.GetObject().ownerP && input.value.GetObject().pointer == prmValue.GetObject().pointer)
        {
            prmTerm = input.term;
            return true;
        }
    return false;
}

// An out argument after the call: unbound takes the value, bound compares with it. An owned
// object the routine freed (its pointer now null) is emptied in place and reads null from then on.
bool Output(const std::vector<Input>& prmInputs, const Input& prmBefore, const DXValue& prmAfter)
{
    // Special case: an argument that came in owning its storage and was left with a null pointer
    // by the routine. Its holder forgets the object, and the argument succeeds without any
    // unification.
    if (prmAfter.GetKind() == DXValue::CPPOBJECTP && prmBefore.value.IsSet() &&
        prmBefore.value.GetKind() == DXValue::CPPOBJECTP)
    {
        const DXObjectRef& before = prmBefore.value.GetObject();
        if (before.ownerP && before.pointer && prmAfter.GetObject().pointer == nullptr)
        {
            before.ownerP->Forget();
            return true;
        }
    }
    term_t owned;
    // Otherwise the order is: reuse an owned input's term, bind an unbound term, or compare a
    // bound term. For example, a bound 3 against a result of 3 succeeds and against 4 fails.
    if (OwnedInputTerm(prmInputs, prmAfter, owned))
        return PL_unify(prmBefore.term, owned);
    if (PL_is_variable(prmBefore.term))
        return DXTermValue::Unify(prmBefore.term, prmAfter);
    DXValue bound;
    // A bound term that cannot be read as the result's kind makes the output fail rather than
    // raise an error.
    return DXTermValue::TryToValue(prmBefore.term, prmAfter.GetKind(), bound) && bound.Equals(prmAfter);
}

HCString ArgumentName(const DXRoutineInfo& prmInfo, std::size_t prmPos)
{
    // Positions are shown counted from 1 and include the object of a method. A method's first
    // declared argument sits at pos 1 and so reads "argument 2 of P".
    return HCString::Formatted(L"argument %zu of %ls", prmPos + 1, prmInfo.predicateName.c_str());
}

// dx_call(+Id, +Arguments): the call of a registered routine.
foreign_t CallRoutine(term_t prmId, term_t prmArgs)
{
    try
    {
        int id = -1;
        // An id that is not an integer, or that names no routine, ends in the Index error below.
        const DXRuntime::Routine* routineP =
            PL_get_integer(prmId, &id) ? DXRuntime::Get().FindRoutine(id) : nullptr;
        if (!routineP)
            throw DXEngineError(DXEngineErrorKind::Index, L"no routine " + DXTermValue::Describe(prmId));
        const DXRoutineInfo& info = routineP->info;
        const DXCPPAdapter& adapter =
            routineP->methodP ? static_cast<const DXCPPAdapter&>(*routineP->methodP) : *routineP->functionP;
        std::vector<term_t> terms = ListElements(prmArgs);
        // The arity counts the object, the declared arguments, the list of further values and the
        // result, so every one of them must be present in the list.
        if (terms.size() != static_cast<std::size_t>(info.arity))
            throw DXEngineError(
                DXEngineErrorKind::Count,
                HCString::Formatted(L"%ls takes %d arguments", info.predicateName.c_str(), info.arity));

        std::size_t pos = 0;
        DXValue object;
        // For a method the object is the first term, and pos moves past it, so the declared
        // arguments start at terms[1].
        if (routineP->methodP)
            object = DXTermValue::ToValue(terms[pos++], DXValue::CPPOBJECTP,
                                          L"the object of " + info.predicateName);

        std::vector<Input> inputs;
        std::vector<DXValue> values;
        const std::size_t nbArgs = adapter.GetNbArgs();
        for (std::size_t i = 0; i < nbArgs; ++i, ++pos)
        {
            const int code = adapter.GetTypeCode(i);
            // Each value starts out empty, of its declared kind. An In argument must convert or
            // throw with its argument's name. Any other argument tries to convert and stays empty
            // when its term is unbound or does not convert.
            DXValue value(static_cast<DXValue::Kind>(code));
            if (adapter.GetDirection(i) == DXDirection::In)
                value = DXTermValue::ToValue(terms[pos], code, ArgumentName(info, pos));
            else if (!DXTermValue::TryToValue(terms[pos], code, value))
                value = DXValue(static_cast<DXValue::Kind>(code));
            // inputs lines up the terms with the declared arguments, so that Output can later bind
            // or compare them and match owned objects.
            inputs.push_back(Input{terms[pos], value});
            values.push_back(value);
        }
        if (adapter.IsVariableArgs())
        {
            // The further values come as one list term after the declared arguments. Each element
            // converts to whatever kind it holds and is appended to values after the declared
            // ones.
            std::vector<term_t> extras = ListElements(terms[pos]);
            for (std::size_t i = 0; i < extras.size(); ++i)
                values.push_back(DXTermValue::ToAnyValue(extras[i], ArgumentName(info, nbArgs + i)));
            ++pos;
        }
        if (adapter.HasResult())
        {
            // The result's kind is the type code just after the declared arguments. Its empty slot
            // is last in values, where the invocation fills it.
            const int code = adapter.GetTypeCode(nbArgs);
            values.push_back(DXValue(static_cast<DXValue::Kind>(code)));
        }

        if (routineP->methodP)
            routineP->methodP->Invoke(object, values);
        else
            routineP->functionP->Invoke(values);

        // Only arguments marked Out are written back, and the first one that fails to match fails
        // the whole call.
        for (std::size_t i = 0; i < nbArgs; ++i)
            if (adapter.GetDirection(i) == DXDirection::Out && !Output(inputs, inputs[i], values[i]))
                return FALSE;
        if (adapter.HasResult())
        {
            // The result term follows everything else. Since it had no prior value, Output only
            // reuses an owned input, unifies or compares.
            Input result{terms[pos], DXValue()};
            return Output(inputs, result, values.back());
        }
        return TRUE;
    }
    catch (...)
    {
        // Every exception, including the conversion and count errors thrown above, becomes
        // dx_goal_error carrying its text.
        return RaiseGoalError(DXErrorBoundary::CurrentExceptionText());
    }
}

// dx_ext(+Parser, +Use, +Arguments): an evaluation of an external predicate in the current goal.
foreign_t EvaluateExternal(term_t prmParser, term_t prmUse, term_t prmArgs)
{
    try
    {
        DXGoal* goalP = DXGoal::GetCurrent();
        int parser = -1;
        int use = -1;
        // The parser number in the call must equal the current goal's parser number, so a use is
        // evaluated only inside a goal of its own knowledge base.
        if (!goalP || !goalP->GetParserP() || !PL_get_integer(prmParser, &parser) ||
            parser != goalP->GetParserP()->GetNumber() || !PL_get_integer(prmUse, &use))
            throw DXEngineError(DXEngineErrorKind::Validity,
                                L"an external predicate called outside its goal");
        DXPredicate* predicateP = goalP->GetParserP()->GetUsePredicate(use);
        if (!predicateP)
            throw DXEngineError(DXEngineErrorKind::Index, L"no such use of an external predicate");
        std::vector<uintptr_t> terms;
        // Term refs are handed to the call state as uintptr_t.
        for (term_t term : ListElements(prmArgs))
            terms.push_back(static_cast<uintptr_t>(term));
        // The goal keeps one call state per use. It is primed with this call's argument terms
        // before Evaluate runs, at level 1.
        DXCallState* stateP = goalP->GetCallState(use, predicateP);
        stateP->BeginEvaluation(terms);
        return predicateP->Evaluate(goalP->GetTransactionP(), 1, stateP) ? TRUE : FALSE;
    }
    catch (...)
    {
        return RaiseGoalError(DXErrorBoundary::CurrentExceptionText());
    }
}

// dx_use(+Name, +Arguments, +Options, +File, +Line, -Use): a use met while a base loads;
// Arguments are Name-Text pairs. Use is the use's number, or -1 when refused.
foreign_t CreateUse(term_t prmName, term_t prmArgs, term_t prmOptions, term_t prmFile, term_t prmLine,
                    term_t prmUse)
{
    try
    {
        // Only set while Load runs on this thread, so dx_use outside a load raises a Validity
        // error.
        DXParser* parserP = DXParser::GetLoading();
        HCString name;
        if (!parserP || !DXTermValue::GetText(prmName, name))
            throw DXEngineError(DXEngineErrorKind::Validity, L"an external predicate used outside a load");
        const DXExtPredicateCallback* callbackP = DXRuntime::Get().FindExternalPredicate(name);
        if (!callbackP)
            throw DXEngineError(DXEngineErrorKind::Validity, L"no external predicate " + name);
        DXExtPredicateCallbackArgs args;
        args.predicateName_ = name;
        term_t part = PL_new_term_ref();
        // Each element is a Name-Text pair. A missing part leaves the name or the text empty
        // rather than failing.
        for (term_t pair : ListElements(prmArgs))
        {
            DXCallArgument argument;
            HCString argName;
            if (PL_get_arg(1, pair, part))
                DXTermValue::GetText(part, argName);
            argument.name = DXName(argName);
            if (PL_get_arg(2, pair, part))
                DXTermValue::GetText(part, argument.text);
            args.args_.push_back(argument);
        }
        for (term_t option : ListElements(prmOptions))
        {
            HCString text;
            DXTermValue::GetText(option, text);
            args.options_.push_back(text);
        }
        HCString file;
        int line = 0;
        DXTermValue::GetText(prmFile, file);
        if (!PL_get_integer(prmLine, &line))
            line = 0;
        // A refused use binds -1. GetUsePredicate answers null for -1, and dx_ext then raises "no
        // such use".
        return PL_unify_integer(prmUse, parserP->CreateUse(*callbackP, args, file, line));
    }
    catch (...)
    {
        return RaiseGoalError(DXErrorBoundary::CurrentExceptionText());
    }
}
} // namespace

// Flags of 0 register plain predicates whose arguments arrive as separate term refs, matching the
// signatures above.
void DXRoutineCall::RegisterForeignPredicates()
{
    PL_register_foreign_in_module("dx", "dx_call", 2, reinterpret_cast<pl_function_t>(CallRoutine), 0);
    PL_register_foreign_in_module("dx", "dx_ext", 3, reinterpret_cast<pl_function_t>(EvaluateExternal), 0);
    PL_register_foreign_in_module("dx", "dx_use", 6, reinterpret_cast<pl_function_t>(CreateUse), 0);
}
