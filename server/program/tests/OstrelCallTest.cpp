// The command-line caller against the real server: arguments from text, out values and documents
// on standard output, failures on standard error.

#include "program/tests/ServerFixture.h"

#include "com/Bstr.h"
#include "com/InstallationKey.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

ProcessResult Call(const std::vector<std::string>& prmArgs)
{
    return RunProgram(OSTRELCALL_PROGRAM, prmArgs);
}

TEST_F(ServerTest, OstrelCallStartsTheServerAndCallsItByName)
{
    Register();
    UseDemoPlant();

    const ProcessResult before = Call({"GetClientRefreshRate"});
    EXPECT_EQ(before.exitCode, 1);
    EXPECT_EQ(before.out, "");
    EXPECT_EQ(before.err, "HRESULT 0x800C0125\nNo plant is loaded: InitDbConnection has not succeeded.\n")
        << "no connection yet";

    const ProcessResult connected = Call({"InitDbConnection", "ann", "", "bench-1", ""});
    ASSERT_EQ(connected.exitCode, 0) << connected.err;
    EXPECT_EQ(connected.out, "");
    EXPECT_EQ(Call({"GetPDDate"}).out, "prmCurrentDateP=2027/03/17\n");
    EXPECT_EQ(Call({"GetClientRefreshRate"}).out, "prmRefreshRate=2\n");
    EXPECT_EQ(Call({"GetHelpInfo", "ann"}).out, "prmHelpServer=\nprmUserLang=\nprmPVRC=\n");

    const ProcessResult users = Call({"GetUserList"});
    ASSERT_EQ(users.exitCode, 0);
    EXPECT_TRUE(std::regex_match(
        users.out, std::regex("<\\?xml version=\"1.0\" encoding=\"ISO-8859-1\"\\?>\r\n"
                              "<ClientData>\r\n"
                              "\t<User Id=\"ann\" System=\"bench-1\" Date=\"[0-9/ :]{19}\"/>\r\n"
                              "</ClientData>\r\n")))
        << users.out;

    // Arguments of every kind reach the frame: a date as text, integers, a time stamp.
    EXPECT_EQ(Call({"GenerateCLB", "", "2027/03/17"}).err,
              "HRESULT 0x80070057\nThe parameter is incorrect.\n");
    const ProcessResult board = Call({"GenerateCLB", "ASM-1", "2027/03/17"});
    EXPECT_EQ(board.exitCode, 0) << board.err;
    EXPECT_EQ(board.out.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CLBData TimeStamp=\"", 0),
              0u)
        << board.out;
    const ProcessResult hold = Call({"HoldKanban", "L-BRK110", "0x6", "MAT", "-1", "2027/03/17 08:30:00"});
    EXPECT_EQ(hold.exitCode, 0) << hold.err;
    EXPECT_TRUE(std::regex_search(hold.out, std::regex("prmTimeStamp=[0-9/ :]{19}(\\.[0-9]{3})?\n")) &&
                hold.out.find("prmDuration=0\nprmTimeUnit=20\n") != std::string::npos)
        << hold.out;

    const ProcessResult killed = Call({"KillServer"});
    EXPECT_EQ(killed.exitCode, 0) << killed.err;
    EXPECT_EQ(Call({"GetClientRefreshRate"}).err,
              "HRESULT 0x800C0125\nNo plant is loaded: InitDbConnection has not succeeded.\n")
        << "the old server answered";
    Activate(); // ends the server the last call started
}

TEST_F(ServerTest, OstrelCallRefusesACommandLineThatNamesNoCall)
{
    struct Case
    {
        std::initializer_list<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "no method given"},
        {{"--host"}, "--host needs a host name"},
        {{"GetPdDate"}, "the server has no method GetPdDate"},
        {{"GetPDDate", "extra"}, "GetPDDate takes 0 arguments:"},
        {{"CloseDbConnection", "ann"}, "CloseDbConnection takes 2 arguments: prmUser prmLocation"},
        {{"GenerateCLB", "ASM-1", "17.03.2027"},
         "the argument for prmDate is not a date yyyy/mm/dd or a time stamp yyyy/mm/dd hh:mm:ss"},
        {{"GenerateKDB", "K", "1.5"}, "the argument for prmSeqNo is not an integer"},
        {{"GenerateKDB", "K", "99999999999"}, "the argument for prmSeqNo is not an integer"},
        {{"CompleteKanban", "K", "1", "x", "2027/03/17"}, "the argument for prmQuantity is not a real"},
    };
    for (const Case& c : cases)
    {
        const ProcessResult result = Call(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind(std::string("ostrelcall: ") + c.message + "\n", 0), 0u) << result.err;
    }
    EXPECT_TRUE(servers_.empty());
}

// The board stamp of a document printed by the caller.
std::string DocumentStamp(const ProcessResult& prmResult)
{
    std::smatch match;
    EXPECT_TRUE(
        std::regex_search(prmResult.out, match, std::regex("TimeStamp=\"([0-9/ :]{19}\\.[0-9]{3})\"")))
        << prmResult.out << prmResult.err;
    return match.size() > 1 ? match[1].str() : std::string();
}

// Waits into the next whole second of the wall clock.
void NextSecond()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto next = std::chrono::duration_cast<std::chrono::seconds>(now) + std::chrono::seconds(1);
    std::this_thread::sleep_for(next - now + std::chrono::milliseconds(5));
}

// The in-out stamp a change printed.
std::string HandedBack(const ProcessResult& prmResult)
{
    std::smatch match;
    EXPECT_TRUE(std::regex_search(prmResult.out, match, std::regex("prmTimeStamp=([0-9/ :.]+)\n")))
        << prmResult.out << prmResult.err;
    return match.size() > 1 ? match[1].str() : std::string();
}

// Board Y shows the plant; board Z, fresh, changes a kanban; Y changes another one and is
// accepted, but the stamp it gets back must not let it undo Z's change that it never showed.
TEST_F(ServerTest, NoBoardUndoesAChangeItNeverShowedThroughTheStampItWasHandedBack)
{
    Register();
    UseDemoPlant();
    const ProcessResult connected = Call({"InitDbConnection", "ann", "", "bench-1", ""});
    ASSERT_EQ(connected.exitCode, 0) << connected.err;
    struct Case
    {
        const char* what;
        std::vector<std::string> theirs, mine, undoesTheirs;
        const char* refused; // what the refusal names
    };
    const Case cases[] = {
        {"holds",
         {"HoldKanban", "L-BRK110", "5", "MAT", "1"},
         {"HoldKanban", "L-BRK120", "3", "MAT", "1"},
         {"HoldKanban", "L-BRK110", "5", "", "0"},
         "L-BRK110"},
        {"schedules",
         {"ScheduleKanban", "ASM-1", "2027/03/17", "L-BRK100", "4", "1", "3"},
         {"ScheduleKanban", "ASM-1", "2027/03/18", "L-BRK110", "3", "2", "5"},
         {"ScheduleKanban", "ASM-1", "2027/03/17", "L-BRK100", "4", "2", "1"},
         "ASM-1 2027/03/17"},
    };
    // A change with the stamp its board sends last.
    auto change = [](std::vector<std::string> prmArgs, const std::string& prmStamp)
    {
        prmArgs.push_back(prmStamp);
        return RunProgram(OSTRELCALL_PROGRAM, prmArgs);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A document shows every change of the seconds before its own.
        NextSecond();
        const std::string y = DocumentStamp(Call({"GenerateKSB", "1", "15", "", "0"}));
        NextSecond();
        const std::string z = DocumentStamp(Call({"GenerateKSB", "1", "15", "", "0"}));
        const ProcessResult theirs = change(c.theirs, z);
        ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
        const ProcessResult mine = change(c.mine, y);
        ASSERT_EQ(mine.exitCode, 0) << mine.err;
        const std::string handedBack = HandedBack(mine);
        EXPECT_EQ(handedBack, y) << "a stamp later than a change the board never showed";
        const ProcessResult undo = change(c.undoesTheirs, handedBack);
        EXPECT_EQ(undo.exitCode, 1);
        EXPECT_EQ(undo.err, std::string("HRESULT 0x800C010D\n") + c.refused + "\n");
    }

    // A board that alone changes the plant goes on from each stamp it gets back, milliseconds and
    // all, as the caller prints and reads them.
    NextSecond();
    std::string stamp = DocumentStamp(Call({"GenerateCLB", "ASM-1", "2027/03/17"}));
    const std::vector<std::string> changes[] = {
        {"HoldKanban", "OT-5101A", "1", "MAT", "1"},
        {"HoldKanban", "OT-5101A", "1", "", "0"},
        {"ScheduleKanban", "ASM-1", "2027/03/17", "OT-5101A", "1", "1", "4"},
        {"ScheduleKanban", "ASM-1", "2027/03/17", "OT-5101A", "1", "2", "2"},
        {"HoldKanban", "OT-5101A", "1", "MAT", "1"},
    };
    for (const std::vector<std::string>& changeArgs : changes)
    {
        const ProcessResult result = change(changeArgs, stamp);
        ASSERT_EQ(result.exitCode, 0) << changeArgs[0] << " " << result.err;
        const std::string next = HandedBack(result);
        EXPECT_NE(next, stamp);
        stamp = next;
    }
    EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9/]{10} [0-9:]{8}(\\.[0-9]{3})?"))) << stamp;
    ASSERT_EQ(Call({"KillServer"}).exitCode, 0);
    Activate();
}

// Runs ostrelcall with its output and errors read through a pipe, as `x=$(ostrelcall ...)` does: what
// it wrote, once the pipe has ended, or nothing when the pipe is still open after the time.
std::optional<std::string> CallThroughPipe(std::initializer_list<std::string> prmArgs,
                                           std::chrono::seconds prmWait)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        return std::nullopt;
    }
    int pid = -1;
    int failed = 0;
    try
    {
        pid = StartProgram(OSTRELCALL_PROGRAM, prmArgs, ends[1]);
    }
    catch (const std::runtime_error&)
    {
        failed = 1;
    }
    close(ends[1]);
    std::string output;
    bool ended = failed != 0;
    for (const auto end = std::chrono::steady_clock::now() + prmWait;
         !ended && std::chrono::steady_clock::now() < end;)
    {
        pollfd entry{ends[0], POLLIN, 0};
        if (poll(&entry, 1, 100) > 0)
        {
            char chunk[512];
            const ssize_t n = read(ends[0], chunk, sizeof chunk);
            ended = n <= 0;
            output.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        }
    }
    close(ends[0]);
    if (failed == 0)
    {
        WaitProgram(pid, prmWait);
    }
    return ended && failed == 0 ? std::optional<std::string>(output) : std::nullopt;
}

TEST_F(ServerTest, TheFirstCallOfAFreshInstallationReturnsWithItsOutputCaptured)
{
    Register();
    UseDemoPlant();
    const std::optional<std::string> output = CallThroughPipe({"GetPDDate"}, 15s);
    Activate(); // the manager keeps the server the call started: the test ends it
    ASSERT_TRUE(output.has_value()) << "the caller's output stayed open while the server ran";
    EXPECT_FALSE(output->empty());
}

TEST_F(ServerTest, OstrelCallReportsAKeyTheServerRefused)
{
    Register();
    UseDemoPlant();
    ASSERT_TRUE(Activate()); // a server with the installation's key
    const std::string key = ReadFile(InstallationKeyFile());
    WriteFile(InstallationKeyFile(), std::string(key.size(), 'k'));
    const ProcessResult result = Call({"GetPDDate"});
    WriteFile(InstallationKeyFile(), key);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "HRESULT 0x80070005\nthe server refused this installation's key (installation folder " +
                  Home() + ")\n");
}

TEST_F(ServerTest, OstrelCallReportsAServerThatCannotBeReached)
{
    // Nothing registered: there is no server to start.
    const ProcessResult result = Call({"GetPDDate"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("HRESULT 0x80040154\n", 0), 0u) << result.err;
}

} // namespace
