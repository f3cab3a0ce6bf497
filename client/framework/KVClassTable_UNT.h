#pragma once
// The table of the client's automation classes, by which the framework makes the objects it needs
// (the main window's application object, the boards it opens) from a class id alone. The boards
// stand above the framework, so the framework cannot name their classes: the program, which knows
// them all, fills the table at its start, and so does a test that opens boards.
#include "com/ComPtr.h"
#include "com/Guid.h"
#include "com/HResult.h"

#include <vector>

struct IClassFactory;

struct TKVClassEntry
{
    const CLSID* Class;
    const wchar_t* Name;           // the coclass name, also the ProgID's second part
    ComPtr<IClassFactory> Factory; // the table's reference, given back with the table
};

// Makes these the classes CreateClientObject knows; the table must outlive every object made.
void SetClientClasses(const std::vector<TKVClassEntry>& Classes);

// A new object of one of the classes, as interface `Interface`; REGDB_E_CLASSNOTREG for a class
// the table does not hold (and for every class before the table is set).
HRESULT CreateClientObject(const CLSID& Class, const IID& Interface, void** Object);
