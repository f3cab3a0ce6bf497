// The help launcher: the address logged, printed and handed to the browser as one argument.
#include "program/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

TEST(Webhelm, LogsPrintsAndHandsTheAddressToTheBrowser)
{
    TempFolder home;
    setenv("PLANDECK_HOME", home.Path().c_str(), 1);
    // The "browser" writes its arguments, one a line, so that the test sees how many came.
    const std::string browser = home.Path() + "/browser";
    WriteFile(browser, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$PLANDECK_HOME/browser.out\"\n");
    ASSERT_EQ(chmod(browser.c_str(), 0700), 0);
    setenv("PLANDECK_BROWSER", browser.c_str(), 1);
    const std::string url = "http://help/servlet?helpid=a%20b&userid=a%26b%22c; touch /tmp/x";
    const ProcessResult first = RunProgram(WEBHELM_PROGRAM, {url});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, url + "\n");
    unsetenv("PLANDECK_BROWSER");
    const ProcessResult second = RunProgram(WEBHELM_PROGRAM, {"http://second"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(ReadFile(home.Path() + "/help-requests.log"), url + "\nhttp://second\n");
    for (int i = 0; i < 100 && ReadFile(home.Path() + "/browser.out").empty(); ++i)
    {
        usleep(20000);
    }
    EXPECT_EQ(ReadFile(home.Path() + "/browser.out"), url + "\n");

    EXPECT_EQ(RunProgram(WEBHELM_PROGRAM, {}).exitCode, 2);
    unsetenv("PLANDECK_HOME");
}

} // namespace
