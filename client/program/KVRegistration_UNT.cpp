/*
 * Writes and removes the class-store entries of the classes listed by ClientClasses, registers the
 * type library, and serves or revokes their class objects in this process. Registration rebuilds
 * each class key inside one Registry::Edit, then registers the type library; a type library
 * failure throws EOleSysError through Check. ServeClientClasses keeps each registration cookie in
 * a process-wide list, which StopServingClientClasses revokes and empties, so the two calls come
 * as a pair.
 */
#include "program/KVRegistration_UNT.h"

#include "framework/KVClient_TLB.h"
#include "program/KVClassFactories_UNT.h"

#include "com/ClassFactory.h"
#include "com/ClassObjects.h"
#include "com/LocalServerRegistration.h"
#include "com/Registry.h"
#include "com/TypeLibRegistration.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/SysExceptions.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The switch a parameter names: its text after "-" or "/", upper-cased; empty for no switch.
String SwitchName(const String& prmParameter)
{
    // A prefix alone, such as "-", gives an empty name, which matches no switch. "-regserver"
    // gives "REGSERVER".
    if (prmParameter.size() < 2 || (prmParameter[0] != L'-' && prmParameter[0] != L'/'))
    {
        return String();
    }
    return UpperCase(prmParameter.substr(1));
}

bool HasSwitch(const wchar_t* prmName)
{
    // The scan starts at 1 because ParamStr(0) is the program itself. A switch matches in any
    // position.
    for (int i = 1; i <= ParamCount(); ++i)
    {
        if (SwitchName(ParamStr(i)) == prmName)
        {
            return true;
        }
    }
    return false;
}

String ClassKey(const TKVClassEntry& prmEntry)
{
    // This is the key RegisterClientClasses rebuilds and UnregisterClientClasses deletes.
    return L"CLSID\\" + StringFromGUID(*prmEntry.Class);
}

String ProgId(const TKVClassEntry& prmEntry)
{
    // For example, "KVCellLeader" gives "KVClient.KVCellLeader". That is a key of its own and also
    // the ProgID value under the class key.
    return String(L"KVClient.") + prmEntry.Name;
}

void Check(HRESULT prmResult)
{
    if (FAILED(prmResult))
    {
        // The same message serves both registering and unregistering the type library.
        throw EOleSysError(L"The client's type library could not be registered", prmResult);
    }
}
} // namespace

std::uint16_t ClientComPort()
{
    const char* text = std::getenv("KVCLIENT_PORT");
    // An unset or empty variable falls back to the default.
    if (text != nullptr && *text != '\0')
    {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        // The end pointer must reach the terminator, so "80x" is rejected. "0" and "70000" are out
        // of range. All of these return 47114.
        if (*end == '\0' && port > 0 && port < 65536)
        {
            return static_cast<std::uint16_t>(port);
        }
    }
    return KVClientComPort;
}

TKVRegistrationSwitch RegistrationSwitch()
{
    // When both switches are given, unregistering wins.
    if (HasSwitch(L"UNREGSERVER"))
    {
        return rsUnregister;
    }
    return HasSwitch(L"REGSERVER") ? rsRegister : rsNone;
}

bool IsAutomationStart()
{
    return HasSwitch(L"AUTOMATION") || HasSwitch(L"EMBEDDING");
}

void RegisterClientClasses(const String& Program)
{
    const String libId = StringFromGUID(LIBID_KVClient);
    Registry::Edit(RegistryHive::ClassesRoot,
                   [&](RegistryTree& classes)
                   {
                       for (const TKVClassEntry& entry : ClientClasses())
                       {
                           const String key = ClassKey(entry);
                           // Deleting the key first drops values left by an earlier registration,
                           // so the key holds only what follows.
                           classes.DeleteTree(key);
                           classes.SetValue(key, L"", entry.Name);
                           classes.SetValue(key + L"\\ProgID", L"", ProgId(entry));
                           classes.SetValue(key + L"\\TypeLib", L"", libId);
                           classes.SetValue(key + L"\\ThreadingModel", L"", L"Apartment");
                           classes.SetValue(ProgId(entry), L"", entry.Name);
                           classes.SetValue(ProgId(entry) + L"\\CLSID", L"", StringFromGUID(*entry.Class));
                           // The registration is rerun at each start, so a changed KVCLIENT_PORT
                           // or program path takes effect then.
                           WriteLocalServer(classes, *entry.Class, Program, ClientComPort());
                       }
                   });
    // This runs after the registry edit. A failure here throws with the class keys already
    // written.
    Check(RegisterTypeLib({LIBID_KVClient,
                           L"KVClient",
                           L"1.0",
                           {{IKVBase::Iid, L"IKVBase"},
                            {IKVData::Iid, L"IKVData"},
                            {IKVKanbanDetail::Iid, L"IKVKanbanDetail"},
                            {IKVKanbanDependencies::Iid, L"IKVKanbanDependencies"},
                            {IKVKanbanStatus::Iid, L"IKVKanbanStatus"},
                            {IKVProductionLeveling::Iid, L"IKVProductionLeveling"},
                            {IKVCellLeader::Iid, L"IKVCellLeader"},
                            {IKVPlandeck::Iid, L"IKVPlandeck"}}}));
}

void UnregisterClientClasses()
{
    Registry::Edit(RegistryHive::ClassesRoot,
                   [&](RegistryTree& classes)
                   {
                       for (const TKVClassEntry& entry : ClientClasses())
                       {
                           classes.DeleteTree(ClassKey(entry));
                           classes.DeleteTree(ProgId(entry));
                       }
                   });
    Check(UnRegisterTypeLib(LIBID_KVClient, L"1.0"));
}

namespace
{
std::vector<uint32_t>& ServedCookies()
{
    // Holds the cookies of the served classes, in registration order.
    static std::vector<uint32_t> cookies;
    return cookies;
}
} // namespace

bool ServeClientClasses()
{
    bool all = true;
    for (const TKVClassEntry& entry : ClientClasses())
    {
        uint32_t cookie = 0;
        // REGCLS_MULTIPLEUSE lets one class object answer every activation of its class.
        const HRESULT hr = CoRegisterClassObject(*entry.Class, entry.Factory.get(), CLSCTX_LOCAL_SERVER,
                                                 REGCLS_MULTIPLEUSE, &cookie);
        if (FAILED(hr))
        {
            // One cause stops them all (no installation key, the port taken): said once.
            std::fprintf(stderr, "KVClient: the automation classes are not served (0x%08X at %s)\n",
                         static_cast<unsigned>(hr), StringToUtf8(entry.Name).c_str());
            all = false;
            // Serving stops at the first failure. Classes already served stay served, and their
            // cookies are kept for StopServingClientClasses. Later classes are not tried.
            break;
        }
        ServedCookies().push_back(cookie);
    }
    return all;
}

void StopServingClientClasses()
{
    for (const uint32_t cookie : ServedCookies())
    {
        CoRevokeClassObject(cookie);
    }
    // Clearing the list makes a second call do nothing and lets a later ServeClientClasses start
    // again from an empty list.
    ServedCookies().clear();
}
