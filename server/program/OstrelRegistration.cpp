/*
 * Writes and removes the server's COM registration under HKEY_CLASSES_ROOT. Register first loads
 * the hive and ensures the installation key. In one Registry::Edit it then writes the AppID, the
 * versioned and version-independent ProgIDs and a rebuilt class key, and after that registers the
 * type library. Unregister deletes the same trees and unregisters the library. Both run inside
 * Guarded, which turns a thrown error into an HRESULT and a line on stderr.
 */
#include "program/OstrelRegistration.h"

#include "interface/IOstrelManager.h"

#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/Registry.h"
#include "com/TypeLibRegistration.h"
#include "com/Utf.h"

#include <cstdio>
#include <exception>

namespace
{

constexpr wchar_t kClassName[] = L"OstrelManager Class";

std::wstring ClassKey()
{
    return L"CLSID\\" + StringFromGUID(CLSID_OstrelManager);
}

std::wstring AppIdKey()
{
    return L"AppID\\" + StringFromGUID(APPID_Ostrel);
}

// A registry store that cannot be read or written is a registration failure, never a crash.
template <class F> HRESULT Guarded(F prmChange)
{
    try
    {
        return prmChange();
    }
    catch (const RegistryError& e)
    {
        std::fprintf(stderr, "Ostrel: %s\n", e.what());
        // Any registry error reports as the registry-write failure code, even when it came from
        // reading or loading; only the stderr line keeps its detail.
        return REGDB_E_WRITEREGDB;
    }
    catch (const std::exception& e)
    {
        // Names the file and the reason, such as an installation key that others may read.
        std::fprintf(stderr, "Ostrel: %s\n", e.what());
        return E_FAIL;
    }
}

} // namespace

HRESULT OstrelRegistration::Register(const std::string& prmProgram, uint16_t prmPort)
{
    return Guarded(
        [&]
        {
            // A classes hive or a folder that another user may have written, and an unusable key, fail
            // the registration before anything is written.
            Registry::Load(HKEY_CLASSES_ROOT);
            EnsureInstallationKey();
            const std::wstring clsid = StringFromGUID(CLSID_OstrelManager);
            const std::wstring appId = StringFromGUID(APPID_Ostrel);
            const std::wstring libId = StringFromGUID(LIBID_OstrelLib);
            Registry::Edit(
                HKEY_CLASSES_ROOT,
                [&](RegistryTree& classes)
                {
                    classes.SetValue(AppIdKey(), L"", L"Ostrel");
                    // The AppID value under the executable's name ties the running process image
                    // to the same AppID entry as the class.
                    classes.SetValue(L"AppID\\Ostrel.EXE", L"AppID", appId);
                    classes.SetValue(kOstrelProgId, L"", kClassName);
                    classes.SetValue(std::wstring(kOstrelProgId) + L"\\CLSID", L"", clsid);
                    classes.SetValue(kOstrelVersionIndependentProgId, L"", kClassName);
                    classes.SetValue(std::wstring(kOstrelVersionIndependentProgId) + L"\\CLSID", L"", clsid);
                    // CurVer leads a client that names the version-independent ProgID to the
                    // versioned one.
                    classes.SetValue(std::wstring(kOstrelVersionIndependentProgId) + L"\\CurVer", L"",
                                     kOstrelProgId);
                    // The class key is deleted before it is rewritten, so no subkey of an earlier
                    // registration survives beside the new values.
                    classes.DeleteTree(ClassKey());
                    classes.SetValue(ClassKey(), L"", kClassName);
                    classes.SetValue(ClassKey(), L"AppID", appId);
                    classes.SetValue(ClassKey() + L"\\ProgID", L"", kOstrelProgId);
                    classes.SetValue(ClassKey() + L"\\VersionIndependentProgID", L"",
                                     kOstrelVersionIndependentProgId);
                    // An empty Programmable key marks the class as an automation object; the key
                    // carries no value.
                    classes.CreateKey(ClassKey() + L"\\Programmable");
                    classes.SetValue(ClassKey() + L"\\TypeLib", L"", libId);
                    // The program path comes in as UTF-8 and is widened here because the registry
                    // tree takes wide strings.
                    WriteLocalServer(classes, CLSID_OstrelManager, Utf8ToWide(prmProgram), prmPort);
                });
            // The type library is registered only after the edit returned; an exception from Load,
            // the installation key or Edit reaches Guarded before this line, so the library stays
            // unregistered.
            const HRESULT hr = RegisterTypeLib(
                {LIBID_OstrelLib, L"OstrelLib", L"1.0", {{IOstrelManager::Iid, L"IOstrelManager"}}});
            return hr;
        });
}

HRESULT OstrelRegistration::Unregister()
{
    return Guarded(
        [&]
        {
            Registry::Edit(HKEY_CLASSES_ROOT,
                           [&](RegistryTree& classes)
                           {
                               classes.DeleteTree(AppIdKey());
                               classes.DeleteTree(L"AppID\\Ostrel.EXE");
                               classes.DeleteTree(kOstrelProgId);
                               classes.DeleteTree(kOstrelVersionIndependentProgId);
                               classes.DeleteTree(ClassKey());
                           });
            // Unregister's result is the type library's; the key deletions above report failure
            // only by throwing.
            return UnRegisterTypeLib(LIBID_OstrelLib, L"1.0");
        });
}
