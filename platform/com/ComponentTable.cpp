/*
 * Keeps one process-wide map from CLSID to its ProgID and class factory behind one mutex;
 * registering, revoking and every lookup take that mutex, and lookups hand back a new reference or
 * a copy.
 */
#include "com/ComponentTable.h"

#include "com/AsciiCase.h"

#include <map>
#include <mutex>

namespace
{

struct Entry
{
    std::wstring progId;
    ComPtr<IClassFactory> factory;
};

struct Table
{
    std::mutex mutex;
    std::map<CLSID, Entry> classes;
};

Table& TheTable()
{
    // Never deleted, so lookups made during static teardown still find the table.
    static Table* table = new Table();
    return *table;
}

} // namespace

HRESULT RegisterInProcClass(const CLSID& clsid, std::wstring_view progId, IClassFactory* factory)
{
    if (factory == nullptr)
    {
        return E_POINTER;
    }
    Table& table = TheTable();
    // The entry, and its reference on the factory, is built before locking; assigning replaces any
    // earlier entry for the CLSID and releases that entry's factory.
    Entry entry{std::wstring(progId), ComPtr<IClassFactory>(factory)};
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.classes[clsid] = std::move(entry);
    return S_OK;
}

bool RevokeInProcClass(const CLSID& clsid)
{
    Table& table = TheTable();
    ComPtr<IClassFactory> released; // released outside the lock
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.classes.find(clsid);
    if (found == table.classes.end())
    {
        return false;
    }
    released = std::move(found->second.factory);
    table.classes.erase(found);
    return true;
}

ComPtr<IClassFactory> FindInProcClass(const CLSID& clsid)
{
    Table& table = TheTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.classes.find(clsid);
    // Copying the ComPtr takes a reference under the lock, so the factory stays alive even if the
    // class is revoked right after.
    return found == table.classes.end() ? ComPtr<IClassFactory>() : found->second.factory;
}

std::optional<CLSID> FindInProcProgId(std::wstring_view progId)
{
    Table& table = TheTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // A scan in CLSID order: the first entry whose ProgID matches, ignoring ASCII case, wins;
    // entries without a ProgID never match.
    for (const auto& [clsid, entry] : table.classes)
    {
        if (!entry.progId.empty() && EqualsIgnoringAsciiCase<wchar_t>(entry.progId, progId))
        {
            return clsid;
        }
    }
    return std::nullopt;
}

std::optional<std::wstring> FindInProcClassProgId(const CLSID& clsid)
{
    Table& table = TheTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.classes.find(clsid);
    if (found == table.classes.end() || found->second.progId.empty())
    {
        return std::nullopt;
    }
    return found->second.progId;
}
