#pragma once
// Call stacks for the log: taken cheaply, turned into text only when written.
#include "halcyn/HCString.h"

#include <ostream>
#include <vector>

using HCStack = std::vector<void*>;

// Symbols (by prefix of their demangled name) that a dump leaves out: the stack machinery itself.
extern const std::vector<HCString> gblDefaultSymbolsToHideV;

HCStack GetCurrentStack();
// One frame a line, the separator between frames. With prmShowAddresses each frame carries its
// address; with prmShowModules the module it lies in.
void HCDumpStackToStream(std::wostream& prmStream, const HCStack& prmStack, const HCString& prmSeparator,
                         bool prmShowAddresses, bool prmShowModules,
                         const std::vector<HCString>& prmSymbolsToHide = gblDefaultSymbolsToHideV);
