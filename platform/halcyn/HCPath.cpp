/*
 * Handles paths as wide text with '/' as separator. It also answers two queries about the process:
 * its working folder, and the folder of its executable taken from /proc/self/exe. Either query
 * returns empty on failure.
 */
#include "halcyn/HCPath.h"

#include <filesystem>
#include <system_error>

HCString HCPath::Combine(const HCString& prmFolder, const HCString& prmName)
{
    if (prmFolder.empty())
        return prmName;
    HCString out(prmFolder);
    // Adds a separator only when the folder lacks one: "a" and "a/" both combine with "b" into
    // "a/b".
    if (out[out.length() - 1] != separator)
        out += separator;
    return out + prmName;
}

HCString HCPath::GetDirectory(const HCString& prmPath)
{
    std::size_t at = prmPath.str().find_last_of(separator);
    if (at == std::wstring::npos)
        return HCString();
    // A slash only at the start keeps the root: "/x" gives "/", while "a/b/c" gives "a/b".
    if (at == 0)
        return HCString(L"/");
    return prmPath.SubStr(0, at);
}

HCString HCPath::GetFileName(const HCString& prmPath)
{
    std::size_t at = prmPath.str().find_last_of(separator);
    return at == std::wstring::npos ? prmPath : prmPath.SubStr(at + 1);
}

HCString HCPath::GetCurrentDirectory()
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? HCString() : HCString::FromUtf8(p.string());
}

HCString HCPath::GetProgramDirectory()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? HCString() : HCString::FromUtf8(p.parent_path().string());
}
