#pragma once

// Runs a registry lookup of the layer and turns a failure of the store (a damaged or unreadable hive)
// into REGDB_E_READREGDB (REGDB_E_WRITEREGDB for changes), with the store's message, which names the
// file and line, as the thread's error information.

#include "base/Utf.h"
#include "com/ErrorInfo.h"
#include "com/Registry.h"

template <class Lookup> HRESULT GuardRegistry(HRESULT failure, Lookup&& lookup)
{
    try
    {
        return lookup();
    }
    catch (const RegistryError& e)
    {
        ErrorDetails details;
        details.description = Utf8ToWide(e.what());
        SetErrorDetails(details);
        return failure;
    }
}

template <class Lookup> HRESULT GuardRegistryRead(Lookup&& lookup)
{
    return GuardRegistry(REGDB_E_READREGDB, std::forward<Lookup>(lookup));
}

template <class Change> HRESULT GuardRegistryWrite(Change&& change)
{
    return GuardRegistry(REGDB_E_WRITEREGDB, std::forward<Change>(change));
}
