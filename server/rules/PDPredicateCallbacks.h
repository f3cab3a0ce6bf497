#pragma once
// The creation callbacks of the three rule predicates: the parser calls them for each use in a
// knowledge base. A use they do not accept is engine error 5503 with the predicate's name and the
// use's line and file; no predicate is created for it.
#include "deducta/DXExtPredicateCallbackArgs.h"

// One option and one or two texts: PDPred_AddWarning.
void CreateAddAssistantMessage(DXExtPredicateCallbackArgs* prmArgsP);
// Five arguments (database, status handle, text, question, out answer): PDPred_InvokeWindow.
void CreateInvokeWindow(DXExtPredicateCallbackArgs* prmArgsP);
// No argument: PDPred_IsThereWarning.
void CreateIsThereAnyWarning(DXExtPredicateCallbackArgs* prmArgsP);

// The callback objects, made with the program's static data.
extern const DXExtPredicateCallback theAddAssistantMessageCallback;
extern const DXExtPredicateCallback theInvokeWindowCallback;
extern const DXExtPredicateCallback theIsThereAnyWarningCallback;
