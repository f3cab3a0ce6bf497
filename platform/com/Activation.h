#pragma once

// Creating objects: in this process, or in a server process on this host or another.
//
// CoCreateInstanceEx on this host ("127.0.0.1" when no host is named; also "localhost", "::1" and the
// host's own name) takes, in this order: an in-process component, a class object this process
// registered, and then the registered local server (LocalServer32). When no process serves that class
// yet, the first client starts its program (posix_spawn: no shell, the caller's environment and working
// directory, the argument "-Embedding") under a lock file, so that two clients never start two servers,
// and waits, bounded, until its class object answers. The program is detached from its caller: standard
// input and output are /dev/null, standard error is appended to <installation>/<program>.stderr.log, and
// it has a session of its own. Every later activation reaches the same process. A server of this
// installation that holds its serving lock but lets nobody in (it closes every connection before it
// has let it in) is ending: it is waited for, as long as a start may take, and the next one is
// started once it has gone; it is never doubled.
// On another host the server must be running already; it is reached on the class's registered port, or
// the default port.

#include "com/ClassObjects.h"
#include "com/ComPtr.h"
#include "com/Proxy.h"

#include <string>

struct COSERVERINFO
{
    uint32_t dwReserved1;
    const wchar_t* pwszName; // host name or address; null or empty for this host
    void* pAuthInfo;         // must be null: connections are always authenticated with the key
    uint32_t dwReserved2;
};

struct MULTI_QI
{
    const IID* pIID;
    IUnknown* pItf;
    HRESULT hr;
};

constexpr HRESULT CO_S_NOTALLINTERFACES = 0x00080012;

// One object, the interfaces asked for in `results`. An interface of a remote object needs its proxy
// (RegisterProxy). S_OK when every interface came, CO_S_NOTALLINTERFACES when some, else the first
// failure. Codes: CO_E_NOTINITIALIZED, CLASS_E_NOAGGREGATION, REGDB_E_CLASSNOTREG (no component and no
// LocalServer32), CO_E_SERVER_EXEC_FAILURE (the server did not start or did not answer in time),
// RPC_S_SERVER_UNAVAILABLE_HR (no server on the other host, or one here that does not let us in),
// E_ACCESSDENIED (authentication failed). A server that cannot be reached or refuses the key leaves
// error information that names its host and port, or the installation.
HRESULT CoCreateInstanceEx(const CLSID& clsid, IUnknown* outer, uint32_t context, COSERVERINFO* server,
                           uint32_t count, MULTI_QI* results);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** ppv);
// The class object of an in-process component or of a class this process registered.
HRESULT CoGetClassObject(const CLSID& clsid, uint32_t context, COSERVERINFO* server, const IID& iid,
                         void** ppv);

using ProxyCreator = HRESULT (*)(std::shared_ptr<RemoteObject> remote, const IID& iid, void** ppv);
void RegisterProxyCreator(const IID& iid, ProxyCreator creator);

// Makes P the proxy of its interface for every later activation.
template <class P> void RegisterProxy()
{
    RegisterProxyCreator(P::Interface::Iid,
                         [](std::shared_ptr<RemoteObject> remote, const IID& iid, void** ppv)
                         { return CreateComObject<P>(iid, ppv, std::move(remote)); });
}

// The client's way to reach a server's object: the class on `host` ("" for this host), as interface I
// through proxy P.
template <class I, class P>
HRESULT CreateRemote(const CLSID& clsid, const std::wstring& host, ComPtr<I>* object)
{
    RegisterProxy<P>();
    COSERVERINFO server{0, host.c_str(), nullptr, 0};
    MULTI_QI result{&I::Iid, nullptr, S_OK};
    const HRESULT hr = CoCreateInstanceEx(clsid, nullptr, CLSCTX_SERVER, &server, 1, &result);
    if (FAILED(hr))
    {
        return hr;
    }
    if (FAILED(result.hr))
    {
        return result.hr;
    }
    object->Attach(static_cast<I*>(result.pItf));
    return S_OK;
}

// Puts an object into its running state. Objects of this layer run from their creation, so this only
// checks the pointer: E_INVALIDARG for none, S_OK otherwise.
HRESULT OleRun(IUnknown* object);
