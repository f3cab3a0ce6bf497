/*
 * Wraps the store's registry calls in one-open-key-at-a-time state: OpenKey resolves a path and
 * remembers it, and each value call works on that remembered path once CheckOpen passes. Store
 * errors become false for OpenKey and the existence checks, and ERegistryException for reading,
 * writing and deleting.
 */
#include "vcl/registry/TRegistry.h"

String TRegistry::FullPath(const String& prmKey) const
{
    // With no key open the current path is empty, so "Software" resolves to "\Software"; with "\A"
    // open it resolves to "\A\Software".
    if (!prmKey.empty() && prmKey.front() == L'\\')
    {
        return prmKey;
    }
    return currentPath_ + L"\\" + prmKey;
}

bool TRegistry::HasHive() const
{
    // Only these two roots exist in the store, so any other RootKey makes OpenKey and KeyExists
    // return false.
    return RootKey == HKEY_CURRENT_USER || RootKey == HKEY_CLASSES_ROOT;
}

bool TRegistry::OpenKey(const String& prmKey, bool prmCanCreate)
{
    if (!HasHive())
    {
        return false;
    }
    const String path = FullPath(prmKey);
    try
    {
        if (!Registry::KeyExists(RootKey, path))
        {
            if (!prmCanCreate)
            {
                return false;
            }
            Registry::CreateKey(RootKey, path);
        }
    }
    catch (const std::exception&)
    {
        // An unreadable hive, or a folder where nothing can be written.
        return false;
    }
    // The open key changes only on success; a failed OpenKey leaves the previous key open.
    currentPath_ = path;
    open_ = true;
    return true;
}

bool TRegistry::KeyExists(const String& prmKey) const
{
    try
    {
        return HasHive() && Registry::KeyExists(RootKey, FullPath(prmKey));
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void TRegistry::CheckOpen() const
{
    if (!open_)
    {
        throw ERegistryException(L"No registry key is open");
    }
}

bool TRegistry::ValueExists(const String& prmName) const
{
    CheckOpen();
    try
    {
        // A store error reads as a missing value here, whereas ReadString throws.
        return Registry::GetValue(RootKey, currentPath_, prmName).has_value();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

String TRegistry::ReadString(const String& prmName) const
{
    CheckOpen();
    try
    {
        return Registry::GetValue(RootKey, currentPath_, prmName).value_or(String());
    }
    catch (const std::exception& e)
    {
        // The store's message is converted from UTF-8 and kept in the exception text.
        throw ERegistryException(L"Failed to get data for '" + prmName + L"': " + Utf8ToString(e.what()));
    }
}

void TRegistry::WriteString(const String& prmName, const String& prmValue)
{
    CheckOpen();
    try
    {
        Registry::SetValue(RootKey, currentPath_, prmName, prmValue);
    }
    catch (const std::exception& e)
    {
        throw ERegistryException(L"Failed to set data for '" + prmName + L"': " + Utf8ToString(e.what()));
    }
}

bool TRegistry::DeleteValue(const String& prmName)
{
    CheckOpen();
    try
    {
        return Registry::DeleteValue(RootKey, currentPath_, prmName);
    }
    catch (const std::exception& e)
    {
        throw ERegistryException(L"Failed to delete '" + prmName + L"': " + Utf8ToString(e.what()));
    }
}
