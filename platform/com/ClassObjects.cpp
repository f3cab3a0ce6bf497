/*
 * Keeps each registered class object, with the remote server started for it, in a process-wide map
 * keyed by cookie. The server is started before the map's lock is taken. Revocation takes the
 * entry out under the lock, then stops the server and releases the object outside it.
 */
#include "com/ClassObjects.h"

#include "com/Apartment.h"
#include "com/ComPtr.h"
#include "com/MessageQueue.h"
#include "com/RemoteServer.h"

#include <map>
#include <memory>
#include <mutex>

namespace
{

struct Registration
{
    CLSID clsid;
    ComPtr<IUnknown> classObject;
    std::unique_ptr<RemoteServer> server;
};

struct Registrations
{
    std::mutex mutex;
    uint32_t lastCookie = 0;
    std::map<uint32_t, Registration> byCookie;
};

Registrations& TheRegistrations()
{
    // Never freed, so it is never destroyed at process exit while another thread may still use it.
    static auto* registrations = new Registrations();
    return *registrations;
}

} // namespace

HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* classObject, uint32_t context, uint32_t flags,
                              uint32_t* cookie)
{
    if (classObject == nullptr || cookie == nullptr)
    {
        return E_INVALIDARG;
    }
    *cookie = 0;
    // Only multiple-use registration is accepted, with REGCLS_AGILE as the one optional extra
    // flag. A context without the local-server bit is refused.
    if ((context & CLSCTX_LOCAL_SERVER) == 0 || (flags & ~REGCLS_AGILE) != REGCLS_MULTIPLEUSE)
    {
        return E_INVALIDARG;
    }
    if (!IsComInitialized())
    {
        return CO_E_NOTINITIALIZED;
    }
    Registration registration{clsid, ComPtr<IUnknown>(classObject), nullptr};
    const HRESULT hr = RemoteServer::Start(clsid, classObject, GetCurrentThreadId(),
                                           (flags & REGCLS_AGILE) != 0, &registration.server);
    if (FAILED(hr))
    {
        return hr;
    }
    Registrations& registrations = TheRegistrations();
    const std::lock_guard<std::mutex> lock(registrations.mutex);
    *cookie = ++registrations.lastCookie;
    registrations.byCookie.emplace(*cookie, std::move(registration));
    return S_OK;
}

HRESULT CoRevokeClassObject(uint32_t cookie)
{
    Registration revoked;
    {
        Registrations& registrations = TheRegistrations();
        const std::lock_guard<std::mutex> lock(registrations.mutex);
        const auto found = registrations.byCookie.find(cookie);
        if (found == registrations.byCookie.end())
        {
            return E_INVALIDARG;
        }
        // The entry is moved out so that its teardown runs after the lock is released.
        revoked = std::move(found->second);
        registrations.byCookie.erase(found);
    }
    revoked.server.reset(); // stop serving before the class object goes
    revoked.classObject.Reset();
    return S_OK;
}

IUnknown* FindRegisteredClassObject(const CLSID& clsid)
{
    Registrations& registrations = TheRegistrations();
    const std::lock_guard<std::mutex> lock(registrations.mutex);
    // The map is ordered by cookie, so when one class has two registrations, the earlier one is
    // found.
    for (const auto& [cookie, registration] : registrations.byCookie)
    {
        if (registration.clsid == clsid)
        {
            IUnknown* found = registration.classObject.get();
            // The caller receives its own reference and must release it.
            found->AddRef();
            return found;
        }
    }
    return nullptr;
}
