/*
 * Wraps std::filesystem for HCString paths given as UTF-8. Errors land in a local error_code and
 * read as false, and Create judges success by is_directory afterwards.
 */
#include "halcyn/HCDirectory.h"

#include <filesystem>
#include <system_error>

bool HCDirectory::Create(const HCString& prmPath)
{
    std::error_code ec;
    std::filesystem::path p(prmPath.ToUtf8());
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
}

bool HCDirectory::IsPathExists(const HCString& prmPath)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(prmPath.ToUtf8()), ec);
}
