#pragma once
// The platform's registry class over the store of platform/com: a root key, one open key at a time,
// and string values. The store has no HKEY_LOCAL_MACHINE hive: keys there never open.
#include "com/Registry.h"
#include "vcl/rtl/SysExceptions.h"

inline constexpr RegistryHive HKEY_LOCAL_MACHINE = static_cast<RegistryHive>(0x7FFF);

class ERegistryException : public Exception
{
    VCL_CLASS(ERegistryException, Exception)
    using Exception::Exception;
};

class TRegistry : public TObject
{
    VCL_CLASS(TRegistry, TObject)

    TRegistry() = default;

    RegistryHive RootKey = HKEY_CURRENT_USER;

    // A path beginning with "\" starts at the root, any other below the open key. With prmCanCreate
    // a missing key is created. False when the key is missing, or cannot be created or read.
    bool OpenKey(const String& prmKey, bool prmCanCreate);
    void CloseKey()
    {
        currentPath_.clear();
        open_ = false;
    }
    bool KeyExists(const String& prmKey) const;
    const String& CurrentPath() const { return currentPath_; }

    bool ValueExists(const String& prmName) const;
    // "" for a missing value. ERegistryException when no key is open or the store fails.
    String ReadString(const String& prmName) const;
    void WriteString(const String& prmName, const String& prmValue);
    bool DeleteValue(const String& prmName);

private:
    String FullPath(const String& prmKey) const;
    void CheckOpen() const;
    bool HasHive() const;

    String currentPath_;
    bool open_ = false;
};
