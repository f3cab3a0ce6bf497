/*
 * Keeps the registry of live automation objects: a vector of raw pointers, created on the first
 * registration.
 */
#include "framework/KVObjectManager_UNT.h"

#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

TKVComObjectList* GComObjects = nullptr;

void RegisterComObject(TKVAutoObject* Object)
{
    if (GComObjects == nullptr)
    {
        GComObjects = new TKVComObjectList();
    }
    GComObjects->push_back(Object);
}

void UnregisterComObject(TKVAutoObject* Object)
{
    if (GComObjects == nullptr)
    {
        throw Exception(L"Internal Error, unassigned GComObjects on destruction");
    }
    // The search runs from the end, so an object registered twice loses only its later entry.
    // std::next(last).base() is the forward iterator to the same element.
    const auto last = std::find(GComObjects->rbegin(), GComObjects->rend(), Object);
    if (last != GComObjects->rend())
    {
        GComObjects->erase(std::next(last).base());
    }
}

void FreeComObjects()
{
    delete GComObjects;
    GComObjects = nullptr;
}
