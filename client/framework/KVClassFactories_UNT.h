#pragma once
// The class objects of the client's eight automation classes: each creation makes a new object in
// the GUI thread.
#include "com/Guid.h"
#include "com/HResult.h"

#include <vector>

struct IClassFactory;

struct TKVClassEntry
{
    const CLSID* Class;
    const wchar_t* Name; // the coclass name, also the ProgID's second part
    IClassFactory* Factory;
};

// The eight classes with their factories (made at the first use, kept until the program ends).
const std::vector<TKVClassEntry>& ClientClasses();

// A new object of one of the classes, as interface `Interface`; REGDB_E_CLASSNOTREG for another class.
HRESULT CreateClientObject(const CLSID& Class, const IID& Interface, void** Object);
