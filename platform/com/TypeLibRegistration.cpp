/*
 * Writes, removes and reads the type-library keys under HKEY_CLASSES_ROOT. Each write is one
 * Registry::Edit run inside GuardRegistryWrite, whose result is returned; the lookup loads the
 * tree once inside GuardRegistryRead and answers from that copy.
 */
#include "com/TypeLibRegistration.h"

#include "com/RegistryFailure.h"

namespace
{

std::wstring InterfaceKey(const IID& iid)
{
    return L"Interface\\" + StringFromGUID(iid);
}

} // namespace

HRESULT RegisterTypeLib(const TypeLibDescription& library)
{
    return GuardRegistryWrite(
        [&]
        {
            Registry::Edit(HKEY_CLASSES_ROOT,
                           [&](RegistryTree& tree)
                           {
                               const std::wstring libid = StringFromGUID(library.libid);
                               tree.SetValue(L"TypeLib\\" + libid + L"\\" + library.version, L"",
                                             library.name);
                               for (const TypeLibInterface& entry : library.interfaces)
                               {
                                   const std::wstring key = InterfaceKey(entry.iid);
                                   // Removing the interface's key first drops subkeys and values
                                   // left by an earlier registration, for instance one naming
                                   // another library, so only this library's values remain.
                                   tree.DeleteTree(key);
                                   tree.SetValue(key, L"", entry.name);
                                   tree.SetValue(key + L"\\TypeLib", L"", libid);
                                   tree.SetValue(key + L"\\TypeLib", L"Version", library.version);
                               }
                           });
            return S_OK;
        });
}

HRESULT UnRegisterTypeLib(const GUID& libid, const std::wstring& version)
{
    return GuardRegistryWrite(
        [&]
        {
            Registry::Edit(HKEY_CLASSES_ROOT,
                           [&](RegistryTree& tree)
                           {
                               const std::wstring text = StringFromGUID(libid);
                               const std::wstring libraryKey = L"TypeLib\\" + text;
                               tree.DeleteTree(libraryKey + L"\\" + version);
                               // The library key goes only when it exists and no version key is
                               // left under it.
                               if (tree.KeyExists(libraryKey) && tree.SubKeys(libraryKey).empty())
                               {
                                   tree.DeleteTree(libraryKey);
                               }
                               // Interfaces are matched by the LIBID in their TypeLib value, not
                               // by version, so every interface naming this library goes, also
                               // those another registered version wrote; one whose value is
                               // missing or not a GUID stays.
                               for (const std::wstring& name : tree.SubKeys(L"Interface"))
                               {
                                   const std::wstring key = L"Interface\\" + name;
                                   GUID owner;
                                   const std::optional<std::wstring> registered =
                                       tree.GetValue(key + L"\\TypeLib", L"");
                                   if (registered && GuidFromString(*registered, &owner) && owner == libid)
                                   {
                                       tree.DeleteTree(key);
                                   }
                               }
                           });
            return S_OK;
        });
}

HRESULT LookupInterface(const IID& iid, std::wstring* name, GUID* libid)
{
    return GuardRegistryRead(
        [&]
        {
            const RegistryTree classes = Registry::Load(HKEY_CLASSES_ROOT);
            const std::wstring key = InterfaceKey(iid);
            const std::optional<std::wstring> registered = classes.GetValue(key, L"");
            if (!registered)
            {
                return REGDB_E_IIDNOTREG;
            }
            if (name != nullptr)
            {
                *name = *registered;
            }
            if (libid != nullptr)
            {
                const std::optional<std::wstring> library = classes.GetValue(key + L"\\TypeLib", L"");
                // A missing or unreadable TypeLib value still answers S_OK, with GUID_NULL as the
                // libid; only an unregistered interface fails.
                if (!library || !GuidFromString(*library, libid))
                {
                    *libid = GUID_NULL;
                }
            }
            return S_OK;
        });
}
