/*
 * Builds the list of creatable components and registers a class factory for each one under its
 * ProgID and its CLSID. The list holds one entry per manager profile, followed by the fixed
 * criteria, converter and helper classes. Each factory first asks ErpFaults whether creating that
 * ProgID is refused, and only then calls the entry's creator. ErpComponentList builds the same
 * list again, so registration and the reported list share one order: profiles first, then the
 * fixed entries as written.
 */
#include "erp/ErpComponents.h"

#include "com/ClassFactory.h"
#include "com/ComponentTable.h"
#include "erp/DateConverter.h"
#include "erp/ErpFaults.h"
#include "erp/ErpManager.h"
#include "erp/HelpInfo.h"
#include "erp/NetListIn.h"
#include "erp/NetListOut.h"
#include "erp/NetListSelectionCriteria.h"
#include "erp/TovaniMetaInfo.h"

#include <functional>

namespace
{

using Creator = std::function<HRESULT(const IID& iid, void** ppv)>;

// One registrable class: its ProgID, its CLSID as braced text that ClsidOf parses later, and the
// function that creates an instance for a requested interface.
struct Component
{
    std::wstring progId;
    std::string clsid;
    Creator create;
};

// Wraps CreateComObject for a type built without arguments, so the fixed entries share the Creator
// signature with the manager entries.
template <class T> Creator Make()
{
    return [](const IID& iid, void** ppv) { return CreateComObject<T>(iid, ppv); };
}

std::vector<Component> Components()
{
    std::vector<Component> components;
    // Each manager profile becomes its own component, and its creator passes that profile to the
    // ErpManager constructor.
    for (const ErpManagerProfile& profile : ErpManagerProfiles())
    {
        const ErpManagerProfile* s = &profile;
        components.push_back({profile.progId, profile.clsid, [s](const IID& iid, void** ppv) {
                                  return CreateComObject<ErpManager>(iid, ppv, *s);
                              }});
    }
    components.push_back({L"NetListSelectionCriteria.NetListSelectionCriteria",
                          "{B1041082-7AB4-4714-BEA3-273188CF8B51}", Make<NetListSelectionCriteria>()});
    components.push_back({L"NetListSelectionCriteria.NetListPeriod", "{AC224715-63C0-4050-B706-9E0CE2996F16}",
                          Make<NetListPeriod>()});
    components.push_back(
        {L"NetListSelectionCriteria.NetListIn", "{5CFA1414-285F-4D17-8F92-0139A504C3DE}", Make<NetListIn>()});
    components.push_back({L"NetListSelectionCriteria.NetListParameter",
                          "{8156D8E5-F670-4606-B539-CA407E636882}", Make<NetListParameter>()});
    components.push_back({L"NetListSelectionCriteria.NetListOut", "{F26804FF-0CB2-4576-A758-9105FB94318A}",
                          Make<NetListOut>()});
    components.push_back(
        {L"PDHelper.DateConverter", "{86D2945E-EDD6-490C-96CE-5F7F69DCA204}", Make<DateConverter>()});
    components.push_back(
        {L"PDHelper.TovaniMetaInfo", "{9B62C46B-F985-48F9-AE26-5661D9D383C8}", Make<TovaniMetaInfo>()});
    components.push_back({L"PDHelper.HelpInfo", "{1A1B99F6-C7EC-4804-87D8-DF0B3360BA7B}", Make<HelpInfo>()});
    return components;
}

// The CLSID starts as GUID_NULL before GuidFromString writes the parsed text into it.
CLSID ClsidOf(const std::string& text)
{
    CLSID clsid = GUID_NULL;
    GuidFromString(text, &clsid);
    return clsid;
}

} // namespace

void RegisterErpComponents()
{
    for (Component& component : Components())
    {
        // The ProgID and creator are copied or moved out of the entry because the list returned by
        // Components() lives only as long as the loop, while the factory lambda that captures them
        // lives on.
        const std::wstring progId = component.progId;
        Creator create = std::move(component.create);
        const ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(new ClassFactory(
            [progId, create](const IID& iid, void** ppv) -> HRESULT
            {
                // The fault check runs on every creation, not once at registration, so a refusal
                // set after registration still takes effect.
                if (ErpFaults::CreationRefused(progId))
                {
                    // The out pointer is cleared before the failure is returned, as COM expects of
                    // a failed creation.
                    if (ppv != nullptr)
                    {
                        *ppv = nullptr;
                    }
                    SetErrorDetails(
                        {GUID_NULL, progId, progId + L": creation refused by a test fault", {}, 0});
                    return E_FAIL;
                }
                return create(iid, ppv);
            }));
        // One factory serves both names: lookups by this CLSID and by this ProgID reach the same
        // creator.
        RegisterInProcClass(ClsidOf(component.clsid), progId, factory.get());
    }
}

// Builds a fresh component list, whose creators are made and then dropped; only each ProgID and
// its parsed CLSID are kept.
std::vector<ErpComponentInfo> ErpComponentList()
{
    std::vector<ErpComponentInfo> list;
    for (const Component& component : Components())
    {
        list.push_back({component.progId, ClsidOf(component.clsid)});
    }
    return list;
}
