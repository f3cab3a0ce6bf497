#pragma once
#include "halcyn/HCString.h"

class HCDirectory
{
public:
    // Creates the folder and any missing parents; true when it exists afterwards.
    static bool Create(const HCString& prmPath);
    static bool IsPathExists(const HCString& prmPath);
};
