/*
 * Hands every creation request the one COstrelManager of the process. The first CreateInstance
 * makes it under a process-wide section and keeps its first reference; each later call only
 * queries the existing object for the asked interface.
 */
#include "program/OstrelManagerSingleton.h"

#include "program/OstrelManager.h"

OstrelManagerSingleton::OstrelManagerSingleton()
    : ClassFactory([](const IID&, void**) { return E_UNEXPECTED; })
{
}

HCCriticalSection& OstrelManagerSingleton::Section()
{
    static HCCriticalSection section;
    return section;
}

COstrelManager*& OstrelManagerSingleton::Manager()
{
    static COstrelManager* manager = nullptr;
    return manager;
}

HRESULT OstrelManagerSingleton::CreateInstance(IUnknown* prmOuter, const IID& prmIid, void** prmPpv)
{
    if (prmPpv == nullptr)
    {
        return E_POINTER;
    }
    *prmPpv = nullptr;
    HCCriticalSection::Lock lock(Section());
    COstrelManager*& manager = Manager();
    if (manager == nullptr)
    {
        // Aggregation is checked only while the manager is still to be made; an existing manager
        // is handed out whatever the outer object.
        if (prmOuter != nullptr && prmIid != IID_IUnknown)
        {
            return CLASS_E_NOAGGREGATION;
        }
        // The new object's first reference is the factory's own.
        manager = new COstrelManager();
    }
    return manager->QueryInterface(prmIid, prmPpv);
}
