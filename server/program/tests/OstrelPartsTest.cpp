// The program's smaller parts: the command-line scan, the places of the configuration file, the
// log file's opening and the shape of the interface table.

#include "interface/IOstrelManager.h"
#include "program/OstrelCommandLine.h"
#include "program/OstrelConfiguration.h"
#include "program/OstrelLog.h"

#include "program/tests/ServerFixture.h"

#include "com/Utf.h"
#include "halcyn/HCOwnFile.h"
#include "halcyn/HCPath.h"

#include <filesystem>

namespace
{

// The cases show what counts as a switch: only the last word of the line, begun with a slash and
// matching RegServer or UnregServer whole in any case. A dash, a trailing blank, extra letters or
// a path such as "/tmp/RegServer" leaves the line to serve, while "/x /RegServer" still registers.
TEST(OstrelCommandLine, OnlyAWholeSwitchAtTheEndOfTheLineDecides)
{
    struct Case
    {
        const char* line;
        OstrelRunMode mode;
    };
    const Case cases[] = {
        {"", OstrelRunMode::Serve},
        {"-Embedding", OstrelRunMode::Serve},
        {"/RegServer", OstrelRunMode::Register},
        {"/regserver", OstrelRunMode::Register},
        {"-Embedding /REGSERVER", OstrelRunMode::Register},
        {"/UnregServer", OstrelRunMode::Unregister},
        {"/unREGserver", OstrelRunMode::Unregister},
        {"-RegServer", OstrelRunMode::Serve},
        {"/RegServer /x", OstrelRunMode::Serve},
        {"/RegServer ", OstrelRunMode::Serve},
        {"/RegServerX", OstrelRunMode::Serve},
        {"/tmp/RegServer", OstrelRunMode::Serve},
        {"/opt/plandeck/UnregServer", OstrelRunMode::Serve},
        {"/x /RegServer", OstrelRunMode::Register},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OstrelCommandLine::Scan(c.line), c.mode) << "\"" << c.line << "\"";
    }
    // Join drops argv[0] and puts one blank between the other arguments, so the program's own path
    // can never end up as the last word that Scan looks at.
    char program[] = "/usr/lib/plandeck/Ostrel";
    char first[] = "-Embedding";
    char second[] = "/RegServer";
    char* argv[] = {program, first, second};
    EXPECT_EQ(OstrelCommandLine::Join(3, argv), "-Embedding /RegServer")
        << "the program's path is no argument";
}

// Places gives three places in the order they are tried: the development folder, the working
// folder and the program's folder.
TEST(OstrelConfiguration, TheDevelopmentFolderIsTakenUnderDevDrive)
{
    const std::wstring tail = L"/products/PD_Server_200/PD_Server/Sources/Ostrel/";
    unsetenv("DEVDRIVE");
    std::vector<OstrelConfigurationPlace> places = OstrelConfiguration::Places();
    ASSERT_EQ(places.size(), 3u);
    // With DEVDRIVE unset the development tail hangs from the root; the working-folder place is
    // relative, with an empty folder.
    EXPECT_EQ(places[0].file.str(), tail + L"Ostrel.ini") << "unset: the file system's root";
    EXPECT_EQ(places[0].folder.str(), tail);
    EXPECT_EQ(places[1].file.str(), L"Ostrel.ini");
    EXPECT_EQ(places[1].folder.str(), L"");
    EXPECT_EQ(places[2].folder.str(), HCPath::GetProgramDirectory().str() + L"/");
    EXPECT_EQ(places[2].file.str(), places[2].folder.str() + L"Ostrel.ini");

    // A trailing slash on DEVDRIVE is not doubled: "/srv/dev/" yields "/srv/dev/products/...".
    setenv("DEVDRIVE", "/srv/dev/", 1);
    places = OstrelConfiguration::Places();
    EXPECT_EQ(places[0].file.str(), L"/srv/dev" + tail + L"Ostrel.ini");
    // Unset again so that later tests read the places without a development folder.
    unsetenv("DEVDRIVE");
}

TEST(OstrelLog, AnEarlierLogIsNeverLost)
{
    const TempFolder folder;
    const HCCheckedFile checked = HCOwnFile::OpenFolder(folder.Path(), "the folder of the log", false);
    ASSERT_TRUE(checked) << checked.reason;
    const std::string log = folder.Path() + "/PDLog.txt";
    const HCString time = L"2027.03.17.08.30.00";

    // Moved aside under the first free name.
    EXPECT_EQ(OstrelLog::MovedAsideName(checked, "PDLog.txt", time), "PDLog.txt.2027.03.17.08.30.00");
    WriteFile(log + ".2027.03.17.08.30.00", "one");
    WriteFile(log + ".2027.03.17.08.30.00.1", "two");
    // The bare time name and ".1" are taken, so the counter goes on to ".2".
    EXPECT_EQ(OstrelLog::MovedAsideName(checked, "PDLog.txt", time), "PDLog.txt.2027.03.17.08.30.00.2");

    WriteFile(log, "the earlier log\n");
    {
        HCFileStream stream;
        // Open moves the present log to the name it is given, then begins an empty one in its
        // place.
        ASSERT_TRUE(OstrelLog::Open(stream, checked, "PDLog.txt",
                                    OstrelLog::MovedAsideName(checked, "PDLog.txt", time)));
        stream << L"new\n";
    }
    EXPECT_EQ(ReadFile(log), "new\n");
    EXPECT_EQ(ReadFile(log + ".2027.03.17.08.30.00.2"), "the earlier log\n");

    // A log that cannot be moved is written on at its end.
    {
        HCFileStream stream;
        // The destination lies in a folder that does not exist, so the move fails; Open still
        // succeeds and appends to the log as it stands.
        ASSERT_TRUE(OstrelLog::Open(stream, checked, "PDLog.txt", "PDLog.txt.missing/folder"));
        stream << L"more\n";
    }
    EXPECT_EQ(ReadFile(log), "new\nmore\n");
}

TEST(IOstrelManagerTable, TheMethodsStandInDispatchIdOrder)
{
    // The board client calls through the virtual table: slot = dispatch id + 6.
    const std::vector<MethodInfo>& methods = IOstrelManager::Table().Methods();
    ASSERT_EQ(methods.size(), 39u);
    // The ids must run 1, 2, 3 and so on without a gap, and OstrelFrameKindOf must accept each of
    // them without throwing.
    for (std::size_t i = 0; i < methods.size(); ++i)
    {
        EXPECT_EQ(methods[i].id, static_cast<DISPID>(i + 1)) << WideToUtf8(methods[i].name);
        EXPECT_NO_THROW(OstrelFrameKindOf(methods[i].id));
    }
}

} // namespace
