#pragma once
// The source files the rule engine reads as code: a knowledge base and every file it includes,
// consults or loads. Each is read only from a place that nobody but this user or root could have
// written (HCOwnFile), from the very file that was checked, never through a link; a refused file
// is named with the reason.
#include "halcyn/HCString.h"

#include <string>

class DXSourceFile
{
public:
    // The file's bytes and its absolute path without links; false with the reason otherwise, and
    // `prmMissing` true when there is no file at the path (nothing was refused).
    static bool Read(const HCString& prmPath, const std::string& prmWhat, std::string& prmBytes,
                     HCString& prmResolved, HCString& prmReason, bool& prmMissing);

    // Makes the engine open every source file it loads through Read ("dx_checked_source/2").
    static void RegisterForeignPredicates();
};
