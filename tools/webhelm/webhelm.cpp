// Webhelm URL
//
// The help launcher the client starts for context help. It appends the address to
// $PLANDECK_HOME/help-requests.log, prints it, starts $PLANDECK_BROWSER with the address as its one
// argument when that is set (without a shell and without waiting), and exits 0. Without exactly one
// argument it says how it is used and exits 2.

#include "com/PlandeckHome.h"

#include <spawn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: Webhelm URL\n");
        return 2;
    }
    const std::string url = argv[1];
    try
    {
        std::ofstream log(std::filesystem::path(EnsurePlandeckHome()) / "help-requests.log", std::ios::app);
        log << url << '\n';
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "Webhelm: %s\n", error.what());
    }
    std::printf("%s\n", url.c_str());
    if (const char* browser = std::getenv("PLANDECK_BROWSER"); browser != nullptr && *browser != '\0')
    {
        char* arguments[] = {const_cast<char*>(browser), const_cast<char*>(url.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, browser, nullptr, nullptr, arguments, environ) != 0)
        {
            std::fprintf(stderr, "Webhelm: %s could not be started\n", browser);
        }
    }
    return 0;
}
