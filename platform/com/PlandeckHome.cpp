#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::string PlandeckHome()
{
    if (const char* home = std::getenv("PLANDECK_HOME"); home != nullptr && *home != '\0')
    {
        return home;
    }
    const char* base = ".";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    {
        base = home;
    }
    else if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr)
    {
        base = entry->pw_dir;
    }
    std::string path(base);
    path.append("/.plandeck");
    return path;
}

std::string EnsurePlandeckHome()
{
    const std::string home = PlandeckHome();
    // Create every missing parent, then the folder itself; only the folder is made owner-only.
    for (size_t slash = home.find('/', 1); slash != std::string::npos; slash = home.find('/', slash + 1))
    {
        const std::string parent = home.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
        {
            throw std::runtime_error("cannot create " + parent + ": " + std::strerror(errno));
        }
    }
    if (mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
    {
        throw std::runtime_error("cannot create " + home + ": " + std::strerror(errno));
    }
    return home;
}
