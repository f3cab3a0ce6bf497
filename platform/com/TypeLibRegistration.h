#pragma once

// Type-library registration: the library under HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<version> and each of
// its interfaces under Interface\{IID} (name as default value, "TypeLib" subkey with the LIBID and
// version), so that an interface can be looked up by its IID.

#include "com/Guid.h"

#include <string>
#include <vector>

struct TypeLibInterface
{
    IID iid;
    std::wstring name;
};

struct TypeLibDescription
{
    GUID libid;
    std::wstring name;
    std::wstring version = L"1.0";
    std::vector<TypeLibInterface> interfaces;
};

HRESULT RegisterTypeLib(const TypeLibDescription& library);
// Removes the version's key (and the library key once no version is left) and every interface whose
// registration names this library.
HRESULT UnRegisterTypeLib(const GUID& libid, const std::wstring& version);
// The registered name of an interface and its library; REGDB_E_IIDNOTREG when it is not registered.
HRESULT LookupInterface(const IID& iid, std::wstring* name, GUID* libid);
