#pragma once
// Calls of the engine's own Prolog code from C++, on the calling thread's engine.
#include <SWI-Prolog.h>

class DXPrologCall
{
public:
    // True when the predicate succeeds; an exception it raises is printed as a failure.
    static bool Call(const char* prmModule, const char* prmName, int prmArity, term_t prmArgs);
};
