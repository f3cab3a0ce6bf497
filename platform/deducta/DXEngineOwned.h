#pragma once
// Around one call of ours into the rule engine that never calls back into our code: what the
// engine allocates meanwhile is its own (the text buffers of its threads, its big numbers, what it
// sets up as it starts), which it keeps out of the leak checker's sight until the process ends, so
// the leak checker is told to leave it out. Everything our own code allocates, a function a goal
// calls included, is checked as ever. Nothing in builds without the address sanitizer.
#if defined(PLANDECK_SANITIZE_ADDRESS)
#include <sanitizer/lsan_interface.h>
#endif

class DXEngineOwned
{
public:
    // Not trivial in any build, so that a scope holding one is no unused variable.
    DXEngineOwned() {}
    ~DXEngineOwned() {}
    DXEngineOwned(const DXEngineOwned&) = delete;
    DXEngineOwned& operator=(const DXEngineOwned&) = delete;

private:
#if defined(PLANDECK_SANITIZE_ADDRESS)
    __lsan::ScopedDisabler disabler_;
#endif
};
