#pragma once
// What the parser hands a creation callback for one use of an external predicate in a knowledge
// base. The callback puts the predicate it creates into the slot; an empty slot refuses the use,
// which then raises an engine error when a goal reaches it.
#include "deducta/DXName.h"
#include "halcyn/HCString.h"

#include <functional>
#include <vector>

class DXParser;
class DXPredicate;
class DXTransaction;

// One argument of the use: its name as written (the variable's name, or the term's text) and a
// second text (the term's text for a value written in place; empty for a variable).
struct DXCallArgument
{
    DXName name;
    HCString text;
};

struct DXExtPredicateCallbackArgs
{
    HCString predicateName_;
    std::vector<DXCallArgument> args_;
    // The option list, when the first argument is written as a list (it is then not an argument).
    std::vector<HCString> options_;
    DXTransaction* dbTrnP_ = nullptr;
    // Its Filename() and LineNumber() give the use's place.
    DXParser* parserP_ = nullptr;
    // The slot for the created predicate; the parser owns it from then on.
    DXPredicate* predicateP_ = nullptr;
};

using DXExtPredicateCallback = std::function<void(DXExtPredicateCallbackArgs*)>;

// Whether predicates check their inputs (bound) and outputs (unbound) as they run. On by default.
extern bool enableDynamicErrorCheck;
