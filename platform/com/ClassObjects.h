#pragma once

// Class objects a local server registers for its clients. Registering one starts serving the class
// over TCP on its registered port; every call that arrives runs on the registering thread (the main
// thread, which must run a message loop), and so does every creation unless the class is registered
// REGCLS_AGILE. In the same process CoCreateInstance reaches a registered class object directly.

#include "com/Unknown.h"

#include <cstdint>

constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;
constexpr uint32_t CLSCTX_REMOTE_SERVER = 0x10;
constexpr uint32_t CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr uint32_t CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

constexpr uint32_t REGCLS_SINGLEUSE = 0;
constexpr uint32_t REGCLS_MULTIPLEUSE = 1;
// The class object's CreateInstance may run on any thread (it guards what it shares itself): a
// client's creation then runs on its connection's thread and waits for no other client's call.
constexpr uint32_t REGCLS_AGILE = 0x10;

// Only CLSCTX_LOCAL_SERVER with REGCLS_MULTIPLEUSE (and REGCLS_AGILE) is supported (E_INVALIDARG
// otherwise): one class object serves every client. The registration holds one reference on `classObject`.
// Fails with CO_E_NOTINITIALIZED on a thread without CoInitializeEx, RPC_S_DUPLICATE_ENDPOINT_HR when another
// process serves the port, E_ACCESSDENIED without a usable installation key (logged).
HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* classObject, uint32_t context, uint32_t flags,
                              uint32_t* cookie);
// Stops serving (open connections are closed) and releases the registration's reference. Call it on
// the registering thread.
HRESULT CoRevokeClassObject(uint32_t cookie);

// The class object this process registered for `clsid`, with a reference for the caller; null if none.
IUnknown* FindRegisteredClassObject(const CLSID& clsid);
