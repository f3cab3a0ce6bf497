#pragma once

// 128-bit identifiers of classes and interfaces, and their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include "com/HResult.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

using CLSID = GUID;
using IID = GUID;

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

constexpr bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a == b;
}

// Reads the braced registry form (hex digits in either case). Anything else leaves *guid unchanged and
// answers false.
bool GuidFromString(std::wstring_view text, GUID* guid);
bool GuidFromString(std::string_view text, GUID* guid);

// S_OK, CO_E_CLASSSTRING for a text that is not a braced GUID, E_POINTER for a null out pointer.
HRESULT CLSIDFromString(const std::wstring& text, CLSID* clsid);

// The braced registry form, upper-case.
std::wstring StringFromGUID(const GUID& guid);
std::string GuidToString(const GUID& guid);
