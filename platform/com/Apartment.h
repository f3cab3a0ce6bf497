#pragma once

// Per-thread initialisation of the layer, and the process's security settings.
//
// A thread calls CoInitializeEx before it creates or registers objects and CoUninitialize as often
// when it is done. Both models are accepted and recorded; they change nothing about calls, because
// the layer never marshals between threads of one process: an in-process object is called directly on
// the caller's thread and guards itself. Only calls that arrive over the network are queued, to the
// thread that registered the class object.

#include "com/HResult.h"

#include <cstdint>

constexpr uint32_t COINIT_MULTITHREADED = 0x0;
constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;

// S_OK for the thread's first call, S_FALSE for later ones, RPC_E_CHANGED_MODE when the model differs
// from the thread's first one. Also gives the thread its message queue.
HRESULT CoInitializeEx(void* reserved, uint32_t model);
inline HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
void CoUninitialize();
// True between the thread's first CoInitializeEx and its last CoUninitialize.
bool IsComInitialized();

constexpr uint32_t RPC_C_AUTHN_LEVEL_DEFAULT = 0;
constexpr uint32_t RPC_C_AUTHN_LEVEL_NONE = 1;
constexpr uint32_t RPC_C_AUTHN_LEVEL_CONNECT = 2;
constexpr uint32_t RPC_C_AUTHN_LEVEL_PKT_PRIVACY = 6;
constexpr uint32_t RPC_C_IMP_LEVEL_DEFAULT = 0;
constexpr uint32_t RPC_C_IMP_LEVEL_ANONYMOUS = 1;
constexpr uint32_t RPC_C_IMP_LEVEL_IDENTIFY = 2;
constexpr uint32_t RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr int32_t RPC_C_AUTHN_DEFAULT = -1;
constexpr uint32_t EOAC_NONE = 0;

// Once per process. Every connection is authenticated whatever is asked (challenge and response over
// the installation key) and a caller can be identified, never impersonated, so the call accepts the
// levels up to RPC_C_AUTHN_LEVEL_PKT_PRIVACY and up to RPC_C_IMP_LEVEL_IDENTIFY and refuses
// impersonation (E_INVALIDARG). An access list, authentication services and capabilities are not
// supported (E_INVALIDARG when given). A second call answers RPC_E_TOO_LATE.
HRESULT CoInitializeSecurity(void* securityDescriptor, int32_t authServiceCount, void* authServices,
                             void* reserved1, uint32_t authnLevel, uint32_t impLevel, void* authList,
                             uint32_t capabilities, void* reserved3);
