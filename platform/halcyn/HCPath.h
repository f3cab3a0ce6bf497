#pragma once
// Paths as texts with the platform's separator.
#include "halcyn/HCString.h"

class HCPath
{
public:
    static constexpr wchar_t separator = L'/';

    static HCString Combine(const HCString& prmFolder, const HCString& prmName);
    // The folder part without a trailing separator; empty when the path has none.
    static HCString GetDirectory(const HCString& prmPath);
    static HCString GetFileName(const HCString& prmPath);
    static HCString GetCurrentDirectory();
    // The folder of the running program.
    static HCString GetProgramDirectory();
};
