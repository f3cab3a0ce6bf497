/*
 * Creates objects through the stored creator, and ties the server module's lock count to
 * LockServer and to references beyond the first.
 */
#include "com/ClassFactory.h"

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** ppv)
{
    if (ppv == nullptr)
    {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (outer != nullptr)
    {
        return CLASS_E_NOAGGREGATION;
    }
    return creator_(iid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock)
{
    if (lock)
    {
        ServerModule::Instance().Lock();
    }
    else
    {
        ServerModule::Instance().Unlock();
    }
    return S_OK;
}

uint32_t ClassFactory::AddRef()
{
    const uint32_t count = ComObject::AddRef();
    // A count of 2 is the first reference beyond the registration's own, so only the step from 1
    // to 2 locks the module.
    if (count == 2)
    {
        ServerModule::Instance().Lock();
    }
    return count;
}

uint32_t ClassFactory::Release()
{
    // Only the last Release deletes, and this one does not touch the object after it.
    const uint32_t count = ComObject::Release();
    // Mirrors AddRef: only the step from 2 to 1 unlocks.
    if (count == 1)
    {
        ServerModule::Instance().Unlock();
    }
    return count;
}
