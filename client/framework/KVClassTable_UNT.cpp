/*
 * Keeps a pointer to the program's class table, not a copy, and looks classes up in it by linear
 * search. Creation goes to the first entry whose class id matches.
 */
#include "framework/KVClassTable_UNT.h"

#include "com/ClassFactory.h"

namespace
{
const std::vector<TKVClassEntry>*& Table()
{
    static const std::vector<TKVClassEntry>* table = nullptr;
    return table;
}
} // namespace

void SetClientClasses(const std::vector<TKVClassEntry>& Classes)
{
    Table() = &Classes;
}

HRESULT CreateClientObject(const CLSID& Class, const IID& Interface, void** Object)
{
    if (Table() != nullptr)
    {
        for (const TKVClassEntry& entry : *Table())
        {
            if (*entry.Class == Class)
            {
                return entry.Factory->CreateInstance(nullptr, Interface, Object);
            }
        }
    }
    return REGDB_E_CLASSNOTREG;
}
