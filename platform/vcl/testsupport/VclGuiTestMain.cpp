// GoogleTest main for window tests: the application runs on the toolkit's offscreen platform with
// one 1280x1024 screen, and PLANDECK_HOME points at a folder of this process that is removed at the
// end.
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/PlatformNotices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string home = (std::filesystem::temp_directory_path() / "plandeck-gui-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        return 2;
    }
    setenv("PLANDECK_HOME", home.c_str(), 1);
    const std::string config = home + "/offscreen.json";
    {
        std::ofstream out(config);
        out << R"({"screens": [{"name": "screen0", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
            << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    const std::string platform = "offscreen:configfile=" + config;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    FilterPlatformNotices();
    int result = 0;
    {
        TApplication application(argc, argv);
        application.Title = L"Plandeck tests";
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
