#pragma once

// Class identities by name. A ProgID is looked up first among the in-process components, then under
// HKEY_CLASSES_ROOT: a ProgID key whose "CurVer" names the current version's ProgID is followed there
// (a version-independent ProgID), otherwise its "CLSID" subkey gives the class. A damaged registry
// file gives REGDB_E_READREGDB with the file's path and line as the thread's error information.

#include "com/Guid.h"

#include <string>

// CO_E_CLASSSTRING for a ProgID that names no class.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid);
// The class key's "ProgID" (or the in-process component's); REGDB_E_CLASSNOTREG when it has none.
HRESULT ProgIDFromCLSID(const CLSID& clsid, std::wstring* progId);
