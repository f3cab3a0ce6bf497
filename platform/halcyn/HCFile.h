#pragma once
#include "halcyn/HCString.h"

class HCFile
{
public:
    static bool Exists(const HCString& prmPath);
    // True when the file is gone afterwards.
    static bool RemoveIfExists(const HCString& prmPath);
    // Fails (false) when the target exists or the source cannot be moved.
    static bool Rename(const HCString& prmFrom, const HCString& prmTo);
};
