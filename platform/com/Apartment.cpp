/*
 * Tracks, per thread, how many CoInitializeEx calls are still open and which model the first one
 * chose, and, per process, whether CoInitializeSecurity has run. IsComInitialized reads the count
 * that CoInitializeEx raises and CoUninitialize lowers.
 */
#include "com/Apartment.h"

#include "com/MessageQueue.h"

#include <atomic>

namespace
{

struct ThreadState
{
    unsigned count = 0;
    uint32_t model = 0;
};

thread_local ThreadState threadState;
std::atomic<bool> securityInitialized{false};

} // namespace

HRESULT CoInitializeEx(void*, uint32_t model)
{
    if (model != COINIT_MULTITHREADED && model != COINIT_APARTMENTTHREADED)
    {
        return E_INVALIDARG;
    }
    // A nested call must repeat the first model: MULTITHREADED followed by APARTMENTTHREADED gives
    // RPC_E_CHANGED_MODE and leaves the count as it was.
    if (threadState.count > 0)
    {
        if (threadState.model != model)
        {
            return RPC_E_CHANGED_MODE;
        }
        ++threadState.count;
        return S_FALSE;
    }
    EnsureThreadQueue();
    threadState.model = model;
    threadState.count = 1;
    return S_OK;
}

void CoUninitialize()
{
    // An unmatched call does nothing, so the count never wraps below zero.
    if (threadState.count > 0)
    {
        --threadState.count;
    }
}

bool IsComInitialized()
{
    return threadState.count > 0;
}

HRESULT CoInitializeSecurity(void* securityDescriptor, int32_t authServiceCount, void* authServices, void*,
                             uint32_t authnLevel, uint32_t impLevel, void* authList, uint32_t capabilities,
                             void*)
{
    if (securityDescriptor != nullptr || authServices != nullptr || authList != nullptr ||
        capabilities != EOAC_NONE || (authServiceCount != RPC_C_AUTHN_DEFAULT && authServiceCount != 0) ||
        authnLevel > RPC_C_AUTHN_LEVEL_PKT_PRIVACY || impLevel > RPC_C_IMP_LEVEL_IDENTIFY)
    {
        return E_INVALIDARG;
    }
    // exchange returns the earlier value, so only the first valid call in the process gets S_OK.
    // The arguments are checked first, so a refused call does not use up that one success.
    if (securityInitialized.exchange(true))
    {
        return RPC_E_TOO_LATE;
    }
    return S_OK;
}
