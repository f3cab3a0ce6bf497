/*
 * Maps ProgIDs to class identities and back, asking the in-process component table first and
 * reading HKEY_CLASSES_ROOT only when it has no answer; each registry read runs inside
 * GuardRegistryRead.
 */
#include "com/ProgId.h"

#include "com/ComponentTable.h"
#include "com/RegistryFailure.h"

HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid)
{
    if (progId == nullptr || clsid == nullptr)
    {
        return E_INVALIDARG;
    }
    // An in-process component's ProgID wins over any registry entry of the same name.
    if (const std::optional<CLSID> found = FindInProcProgId(progId))
    {
        *clsid = *found;
        return S_OK;
    }
    return GuardRegistryRead(
        [&]
        {
            const RegistryTree classes = Registry::Load(HKEY_CLASSES_ROOT);
            std::wstring name = progId;
            // CurVer may lead to another version-independent name; a few steps are enough for any real chain
            // and stop a loop.
            for (int step = 0; step < 8 && !name.empty(); ++step)
            {
                const std::optional<std::wstring> current = classes.GetValue(name + L"\\CurVer", L"");
                // A missing or empty CurVer, or one naming the key itself, ends the chain at the
                // current name.
                if (!current || current->empty() || *current == name)
                {
                    break;
                }
                // A CurVer pointing at an absent key is ignored, so the CLSID of the last name
                // that exists is used.
                if (!classes.KeyExists(*current))
                {
                    break;
                }
                name = *current;
            }
            const std::optional<std::wstring> text = classes.GetValue(name + L"\\CLSID", L"");
            // Either no CLSID value or text that is not a GUID means the ProgID names no class.
            if (!text || !GuidFromString(*text, clsid))
            {
                return CO_E_CLASSSTRING;
            }
            return S_OK;
        });
}

HRESULT ProgIDFromCLSID(const CLSID& clsid, std::wstring* progId)
{
    if (progId == nullptr)
    {
        return E_INVALIDARG;
    }
    if (const std::optional<std::wstring> found = FindInProcClassProgId(clsid))
    {
        *progId = *found;
        return S_OK;
    }
    return GuardRegistryRead(
        [&]
        {
            const std::optional<std::wstring> found =
                Registry::GetValue(HKEY_CLASSES_ROOT, L"CLSID\\" + StringFromGUID(clsid) + L"\\ProgID", L"");
            if (!found || found->empty())
            {
                return REGDB_E_CLASSNOTREG;
            }
            *progId = *found;
            return S_OK;
        });
}
