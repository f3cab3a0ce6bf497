/*
 * Reads and writes a class's LocalServer32 entry. WriteLocalServer puts the program path as the
 * key's default value and the port, as decimal text, under Port in a tree the caller holds.
 * FindLocalServer reads both back from HKEY_CLASSES_ROOT and parses the port strictly.
 * ServingLockFile builds a lock path under the installation's home from the class and the port.
 */
#include "com/LocalServerRegistration.h"

#include "com/PlandeckHome.h"
#include "com/RegistryFailure.h"

namespace
{

std::wstring LocalServerKey(const CLSID& clsid)
{
    // Gives CLSID\<guid text>\LocalServer32 relative to HKEY_CLASSES_ROOT; the writer and the
    // reader both use this key.
    return L"CLSID\\" + StringFromGUID(clsid) + L"\\LocalServer32";
}

bool ParsePort(const std::wstring& text, uint16_t* port)
{
    // Five characters at most keeps the value below 100000, so the unsigned sum cannot overflow
    // before the range check.
    if (text.empty() || text.size() > 5)
    {
        return false;
    }
    unsigned value = 0;
    for (const wchar_t c : text)
    {
        // Only ASCII digits pass, so a sign, a space or a hex prefix fails. Leading zeros are
        // accepted: "080" gives 80.
        if (c < L'0' || c > L'9')
        {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    // Refuses 0 and anything from 65536 to 99999, so "65536" fails here.
    if (value == 0 || value > 65535)
    {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

void WriteLocalServer(RegistryTree& classes, const CLSID& clsid, const std::wstring& program, uint16_t port)
{
    const std::wstring key = LocalServerKey(clsid);
    classes.SetValue(key, L"", program);
    classes.SetValue(key, L"Port", std::to_wstring(port));
}

HRESULT FindLocalServer(const CLSID& clsid, LocalServerEntry* entry)
{
    return GuardRegistryRead(
        [&]
        {
            const RegistryTree classes = Registry::Load(HKEY_CLASSES_ROOT);
            const std::wstring key = LocalServerKey(clsid);
            const std::optional<std::wstring> program = classes.GetValue(key, L"");
            if (!program || program->empty())
            {
                // An empty default value counts as unregistered, the same as a missing one.
                return REGDB_E_CLASSNOTREG;
            }
            entry->program = WideToUtf8(*program);
            entry->port = kDefaultComPort;
            // Without a Port value the default set above stands. A Port value that is present but
            // invalid is an error, not a fallback, and the message names the hive file, the key
            // and the text.
            if (const std::optional<std::wstring> port = classes.GetValue(key, L"Port"))
            {
                if (!ParsePort(*port, &entry->port))
                {
                    throw RegistryError(Registry::HiveFile(HKEY_CLASSES_ROOT) + ": " + WideToUtf8(key) +
                                        ": port \"" + WideToUtf8(*port) +
                                        "\" is not a number from 1 to 65535");
                }
            }
            return S_OK;
        });
}

std::string ServingLockFile(const CLSID& clsid, uint16_t port)
{
    // For port 47113 this gives <home>/serving-<guid text>-47113.lock.
    return PlandeckHome() + "/serving-" + GuidToString(clsid) + "-" + std::to_string(port) + ".lock";
}
