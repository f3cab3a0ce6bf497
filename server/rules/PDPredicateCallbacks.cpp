// Parser callbacks that build the three predicates. Each callback checks the call's option and
// argument counts. A mismatch logs a refusal naming the predicate, with the parser's line and
// file. A match turns each call argument into a DXSimpleArg of the expected kind and stores the
// new predicate in the callback arguments. The three constants at the end expose these builders.
#define PD_SOURCE L"Src/PDPredicateCallbacks"
#include "rules/PDPredicateCallbacks.h"

#include "model/PDLog.h"
#include "rules/PDPred_AddWarning.h"
#include "rules/PDPred_InvokeWindow.h"
#include "rules/PDPred_IsThereWarning.h"

#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXSimpleArg.h"

namespace
{
void Refuse(DXExtPredicateCallbackArgs* prmArgsP, const wchar_t* prmName)
{
    // Without a parser, the line is logged as 0 and the file as empty.
    DXLogError(prmArgsP->dbTrnP_, 5503, 2, prmName, prmArgsP->parserP_ ? prmArgsP->parserP_->LineNumber() : 0,
               prmArgsP->parserP_ ? prmArgsP->parserP_->Filename() : HCString());
}

DXArg* Argument(const DXExtPredicateCallbackArgs* prmArgsP, std::size_t prmPos, DXValue::Kind prmKind,
                bool prmOutput)
{
    const DXCallArgument& argument = prmArgsP->args_[prmPos];
    // The new argument keeps the call argument's name and source text; only its kind and output
    // flag come from the caller.
    return new DXSimpleArg(argument.name.GetNameAsString(), prmKind, argument.text, prmOutput, true);
}
} // namespace

void CreateAddAssistantMessage(DXExtPredicateCallbackArgs* prmArgsP)
{
    PD_ASSERT(prmArgsP->dbTrnP_ != 0);
    const std::size_t count = prmArgsP->args_.size();
    // Exactly one option and one or two arguments are accepted.
    if (prmArgsP->options_.size() != 1 || count < 1 || count > 2)
        return Refuse(prmArgsP, L"AddAssistantMessage");
    std::vector<DXArg*> args;
    for (std::size_t i = 0; i < count; ++i)
        args.push_back(Argument(prmArgsP, i, DXValue::STRINGI, false));
    // Any option other than exactly "ERROR" makes the added warnings non-errors.
    prmArgsP->predicateP_ = new PDPred_AddWarning(std::move(args), prmArgsP->options_[0] != L"ERROR");
}

void CreateInvokeWindow(DXExtPredicateCallbackArgs* prmArgsP)
{
    PD_ASSERT(prmArgsP->dbTrnP_ != 0);
    if (prmArgsP->args_.size() != 5)
        return Refuse(prmArgsP, L"InvokeWindow");
    // Only the last argument is an output, and the first carries the database object.
    prmArgsP->predicateP_ = new PDPred_InvokeWindow(
        {Argument(prmArgsP, 0, DXValue::CPPOBJECTP, false), Argument(prmArgsP, 1, DXValue::INT, false),
         Argument(prmArgsP, 2, DXValue::STRINGI, false), Argument(prmArgsP, 3, DXValue::STRINGI, false),
         Argument(prmArgsP, 4, DXValue::STRINGI, true)});
}

void CreateIsThereAnyWarning(DXExtPredicateCallbackArgs* prmArgsP)
{
    PD_ASSERT(prmArgsP->dbTrnP_ != 0);
    // A call with any argument is refused.
    if (!prmArgsP->args_.empty())
        return Refuse(prmArgsP, L"IsThereAnyWarning");
    prmArgsP->predicateP_ = new PDPred_IsThereWarning;
}

const DXExtPredicateCallback theAddAssistantMessageCallback = CreateAddAssistantMessage;
const DXExtPredicateCallback theInvokeWindowCallback = CreateInvokeWindow;
const DXExtPredicateCallback theIsThereAnyWarningCallback = CreateIsThereAnyWarning;
