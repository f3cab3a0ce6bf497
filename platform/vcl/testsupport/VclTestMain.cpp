// GoogleTest main for the layer's and the client's tests: the toolkit runs on its offscreen
// platform, and PLANDECK_HOME points at a folder of this process that is removed at the end.
#include "vcl/rtl/PlatformNotices.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string home = (std::filesystem::temp_directory_path() / "plandeck-client-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        return 2;
    }
    setenv("PLANDECK_HOME", home.c_str(), 1);
    FilterPlatformNotices();
    int result = 0;
    {
        QGuiApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
