#pragma once

// The registry store: the hives HKEY_CLASSES_ROOT and HKEY_CURRENT_USER, one file each under the
// installation folder (PlandeckHome.h), in the text form of RegistryTree.h.
//
// Reads take a snapshot of the file; they need no lock because a file is only ever replaced whole.
// Every change runs under an exclusive lock on the hive's lock file, reads the file again under that
// lock, applies the change and replaces the file atomically (temporary file, rename). So two processes
// that write at the same time never lose each other's keys, and a reader never sees half a file.
// A damaged file throws RegistryError with its path and line, for reads and changes alike; it is never
// overwritten. The classes hive names the programs that activation starts: it is read and changed only
// when the installation folder and its file belong to this user, group and others may not write them
// and the file is no symbolic link; else RegistryError names the folder or the file and the reason.

#include "com/RegistryTree.h"

#include <functional>

enum class RegistryHive
{
    ClassesRoot,
    CurrentUser,
};

inline constexpr RegistryHive HKEY_CLASSES_ROOT = RegistryHive::ClassesRoot;
inline constexpr RegistryHive HKEY_CURRENT_USER = RegistryHive::CurrentUser;

namespace Registry
{

// The hive's file: <home>/HKEY_CLASSES_ROOT.reg or <home>/HKEY_CURRENT_USER.reg.
std::string HiveFile(RegistryHive hive);

// The hive as it is on disk now (empty when the file does not exist yet).
RegistryTree Load(RegistryHive hive);

// Applies `change` to the current content under the hive's lock and writes the result as one atomic
// replacement (nothing is written when the change leaves the hive as it was). An exception thrown by
// `change` leaves the file untouched and propagates.
void Edit(RegistryHive hive, const std::function<void(RegistryTree&)>& change);

// Single reads and changes; each change is one Edit.
std::optional<std::wstring> GetValue(RegistryHive hive, std::wstring_view path, std::wstring_view name);
bool KeyExists(RegistryHive hive, std::wstring_view path);
std::vector<std::wstring> SubKeys(RegistryHive hive, std::wstring_view path);
std::vector<RegistryValue> Values(RegistryHive hive, std::wstring_view path);
void CreateKey(RegistryHive hive, std::wstring_view path);
void SetValue(RegistryHive hive, std::wstring_view path, std::wstring_view name, std::wstring_view data);
bool DeleteValue(RegistryHive hive, std::wstring_view path, std::wstring_view name);
bool DeleteTree(RegistryHive hive, std::wstring_view path);

} // namespace Registry
