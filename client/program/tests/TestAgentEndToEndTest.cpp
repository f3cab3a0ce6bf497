// The test agent from outside: the driver program against a client started with "/TestAgent" on
// the demo server, as a test tool or a person at a terminal uses it.
#include "testsupport/ClientProgram.h"
#include "testsupport/DemoServer.h"
#include "testsupport/StoppedServer.h"

#include "com/Apartment.h"
#include "com/tests/FreePort.h"
#include "program/tests/ServerFixture.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
// What a user sees at once: the agent's answer while the assistant's question waits (a driver's
// start, its request and the list; without the agent's answer the list waited for minutes), and a
// second client's board. A sanitizer slows the client and the server several times over (the list
// up to 7 s, the second board 3.3 s under the thread sanitizer on a loaded machine).
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
constexpr std::chrono::seconds theAtOnceBound{15};
#else
constexpr std::chrono::seconds theAtOnceBound{2};
#endif

ProcessResult Driver(const std::vector<std::string>& prmArgs)
{
    return RunProgram(KVTESTDRIVER_PROGRAM, prmArgs);
}

std::string FirstLine(const std::string& prmText)
{
    return prmText.substr(0, prmText.find('\n'));
}

// The lines of a text, or the tab-separated columns of a line.
std::vector<std::string> Split(const std::string& prmText, char prmSeparator)
{
    std::vector<std::string> parts;
    std::istringstream in(prmText);
    for (std::string part; std::getline(in, part, prmSeparator);)
    {
        parts.push_back(part);
    }
    return parts;
}
// The columns of the driver's list line of a window or control: the first by that name, or the
// visible window of that class; empty when there is none.
std::vector<std::string> ListLine(const std::string& prmList, const std::string& prmName)
{
    for (const std::string& line : Split(prmList, '\n'))
    {
        const std::vector<std::string> columns = Split(line, '\t');
        if (columns.size() >= 11 && columns[0] != "menu" && columns[0] != "popup" &&
            (columns[3] == prmName || (columns[1] == "0" && columns[2] == prmName && columns[5] == "1")))
        {
            return columns;
        }
    }
    return {};
}

int Column(const std::vector<std::string>& prmLine, std::size_t prmIndex)
{
    return prmLine.size() > prmIndex ? std::stoi(prmLine[prmIndex]) : -1;
}

// A number the driver reads from a window ("get <window> Left").
int Read(const std::string& prmControl, const std::string& prmProperty)
{
    const std::string text = FirstLine(Driver({"get", prmControl, prmProperty}).out);
    return text.empty() ? -1 : std::stoi(text);
}

// The centre of a grid's cell, of record n (from 1) and column #c, as the driver's arguments; empty
// when the grid does not show it.
std::vector<std::string> CellCentre(const std::string& prmGrid, int prmRecord, int prmColumn)
{
    const std::vector<std::string> cell =
        Split(FirstLine(Driver({"get", prmGrid,
                                "CellRect;#" + std::to_string(prmRecord) + ";#" + std::to_string(prmColumn)})
                            .out),
              ';');
    if (cell.size() < 4)
    {
        return {};
    }
    return {std::to_string((std::stoi(cell[0]) + std::stoi(cell[2])) / 2),
            std::to_string((std::stoi(cell[1]) + std::stoi(cell[3])) / 2)};
}

// The centre "X Y" of a card on a pane of the Cell Leader Board, from its table.
std::pair<int, int> CardCentre(const std::string& prmPane, const std::string& prmKanban,
                               const std::string& prmSeq)
{
    const std::string table = Driver({"tablecontent", "TKVCellLeaderBoardForm/" + prmPane, "cards.txt"}).out;
    for (const std::string& line : Split(table, '\n'))
    {
        const std::vector<std::string> card = Split(line, '\t');
        if (card.size() >= 3 && card[0] == prmKanban && card[1] == prmSeq)
        {
            return {std::stoi(card[card.size() - 3]), std::stoi(card[card.size() - 2])};
        }
    }
    return {-1, -1};
}

// The element of one kanban in the server's own Cell Leader Board document of the demo day, told by
// a part of it; empty when there is none.
std::string ServerKanban(const std::string& prmKey)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string element;
    {
        const String document =
            Ostrel_TLB::CoOstrelManager::Create().GenerateCLB(L"ASM-1", EncodeDate(2027, 3, 17));
        const std::string text = StringToUtf8(document);
        const std::size_t at = text.find(prmKey);
        const std::size_t start = at == std::string::npos ? at : text.rfind('<', at);
        element = at == std::string::npos ? std::string() : text.substr(start, text.find('>', at) - start);
    }
    CoUninitialize();
    return element;
}

// One attribute's value in an element; empty when the element has none.
std::string Attribute(const std::string& prmElement, const std::string& prmName)
{
    const std::string key = " " + prmName + "=\"";
    const std::size_t at = prmElement.find(key);
    return at == std::string::npos
               ? std::string()
               : prmElement.substr(at + key.size(), prmElement.find('"', at + key.size()) - at - key.size());
}
} // namespace

// A client started with the test agent on a board of the demo plant, on a back end; the test
// begins once the board's window shows.
class AgentClientTest : public ::testing::Test
{
protected:
    AgentClientTest(DemoBackend prmBackend, const std::vector<std::string>& prmStart, std::string prmWindow)
        : installation(prmBackend),
          client((unsetenv("XDG_RUNTIME_DIR"), installation), // the endpoint goes under the temporary home
                 Arguments(prmStart), FreePort()),
          window_(std::move(prmWindow))
    {
    }

    void SetUp() override
    {
        ASSERT_GT(client.Pid(), 0);
        const ProcessResult waited = Driver({"wait", window_, "20"});
        ASSERT_EQ(waited.exitCode, 0) << waited.err << client.Log();
    }

    // The command line of a client of the demo user with every access, then the board's start.
    static std::vector<std::string> Arguments(const std::vector<std::string>& prmStart)
    {
        std::vector<std::string> arguments = {"/TestAgent", "-Hostname:", "-User:demo", "-Access:111"};
        arguments.insert(arguments.end(), prmStart.begin(), prmStart.end());
        return arguments;
    }

    DemoServer installation;
    ClientProgram client;

private:
    std::string window_;
};

// The Cell Leader Board of the demo cell and day.
const std::vector<std::string> theCellLeaderStart = {"-Start:1", "-Cell:ASM-1", "-Date:17032027"};

class TestAgentEndToEnd : public AgentClientTest
{
protected:
    explicit TestAgentEndToEnd(DemoBackend prmBackend = DemoBackend::OleDb)
        : AgentClientTest(prmBackend, theCellLeaderStart, "TKVCellLeaderBoardForm")
    {
    }

    // A second client on the board of cell ASM-2, once that board shows; nullptr when it does not.
    std::unique_ptr<ClientProgram> OtherClient()
    {
        auto other = std::make_unique<ClientProgram>(
            installation, Arguments({"-Start:1", "-Cell:ASM-2", "-Date:17032027"}), FreePort());
        const ProcessResult waited =
            other->Pid() > 0
                ? Driver({"--pid", std::to_string(other->Pid()), "wait", "TKVCellLeaderBoardForm", "20"})
                : ProcessResult{-1, "", "not started"};
        if (waited.exitCode != 0)
        {
            ADD_FAILURE() << waited.err << other->Log();
            return nullptr;
        }
        return other;
    }
};

namespace
{
std::string BackEndName(const ::testing::TestParamInfo<DemoBackend>& prmInfo)
{
    return prmInfo.param == DemoBackend::OleDb ? "OleDb" : "Erp";
}
} // namespace

TEST_F(TestAgentEndToEnd, TheDriverListsReadsResizesAndPhotographsTheRunningClient)
{
    // A killed client leaves its endpoint behind; the driver still finds the one running client.
    WriteFile(installation.Home() + "/run/FormTstSrvr3_7ffffffe", "");
    const ProcessResult listed = Driver({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("\tTKVClientForm\tKVClientForm\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tTFormTstSrvr2\tFormTstSrvr2\tFormTstSrvr3_"), std::string::npos)
        << listed.out;

    // The main strip's board buttons show their names as hints.
    bool sawButton = false;
    for (int i = 0; i < 12 && !sawButton; ++i)
    {
        const ProcessResult hint =
            Driver({"get", "TKVClientForm", "CONTROL[" + std::to_string(i) + "].Hint"});
        sawButton = FirstLine(hint.out) == "Cell Leader Board";
    }
    EXPECT_TRUE(sawButton);

    const ProcessResult resized = Driver({"set", "TKVCellLeaderBoardForm", "Width", "640"});
    EXPECT_EQ(FirstLine(resized.out), "Succeeded") << resized.err;
    const ProcessResult width = Driver({"get", "TKVCellLeaderBoardForm", "Width"});
    EXPECT_EQ(FirstLine(width.out), "640");
    EXPECT_NE(width.err.find("result 1 flag 1"), std::string::npos) << width.err;

    const ProcessResult missing = Driver({"get", "TKVCellLeaderBoardForm", "NoSuch"});
    EXPECT_NE(missing.err.find("flag 0"), std::string::npos) << missing.err;

    const std::string picture = std::string(PLANDECK_ARTIFACTS_DIR) + "/test_agent_board.png";
    std::filesystem::create_directories(PLANDECK_ARTIFACTS_DIR);
    std::filesystem::remove(picture);
    const ProcessResult snapshot = Driver({"snapshot", "TKVCellLeaderBoardForm", picture});
    EXPECT_EQ(snapshot.exitCode, 0) << snapshot.err;
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(ReadFile(picture).substr(1, 3), "PNG");
    std::cout << listed.out;
}

// The demo plant's cell ASM-1 on 2027/03/17: line 1 works on L-BRK100/3, line 2 has L-BRK100/4 and
// the sales order's OT-5101A/1 (the late L-BRK100/5 waits among the available kanbans).
TEST_F(TestAgentEndToEnd, TheCellLeaderBoardShowsTheDemoCellsSequence)
{
    const ProcessResult caption = Driver({"get", "TKVCellLeaderBoardForm/ProductionCellBtn", "Caption"});
    EXPECT_EQ(FirstLine(caption.out), "...") << caption.err;
    const ProcessResult hint = Driver({"get", "TKVCellLeaderBoardForm/ProductionCellBtn", "Hint"});
    EXPECT_EQ(FirstLine(hint.out), "Change current production cell") << hint.err;

    const ProcessResult table =
        Driver({"tablecontent", "TKVCellLeaderBoardForm/KVSequencing", "sequencing.txt"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::vector<std::string> lines = Split(table.out, '\n');
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> header = Split(lines.front(), '\t');
    ASSERT_EQ(header.size(), 12u) << lines.front();
    EXPECT_EQ(header[0], "Kanban ID");
    EXPECT_EQ(header[9], "X");
    // Each line is a column of cards: the cards of one X, top to bottom, are that line's sequence.
    std::map<int, std::map<int, std::string>> byLine;
    std::set<std::string> cards;
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        const std::vector<std::string> card = Split(lines[i], '\t');
        ASSERT_EQ(card.size(), 12u) << lines[i];
        cards.insert(card[0] + "/" + card[1] + " " + card[2] + " " + card[5]);
        byLine[std::stoi(card[9])][std::stoi(card[10])] += card[0] + "/" + card[1] + ";";
    }
    EXPECT_EQ(cards, (std::set<std::string>{"L-BRK100/3 BRK-100 40", "L-BRK100/4 BRK-100 40",
                                            "OT-5101A/1 BRK-120 40"}))
        << table.out;
    std::vector<std::string> sequence;
    for (const auto& [x, line] : byLine)
    {
        sequence.emplace_back();
        for (const auto& [y, card] : line)
        {
            sequence.back() += card;
        }
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"L-BRK100/3;", "L-BRK100/4;OT-5101A/1;"})) << table.out;

    const ProcessResult current =
        Driver({"get", "TKVCellLeaderBoardForm/KVSequencing", "CurrentLineKanbanList"});
    EXPECT_EQ(current.exitCode, 0) << current.err;
    EXPECT_EQ(FirstLine(current.out), "L-BRK100/3;") << current.err;

    const ProcessResult outside = Driver({"tablecontent", "TKVCellLeaderBoardForm/KVSequencing", "../x"});
    EXPECT_NE(outside.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(installation.Home() + "/x"));
}

// Several drivers at once, against one client and against two clients, each with its own
// question: every answer is the one its own driver asked for.
TEST_F(TestAgentEndToEnd, ConcurrentDriversGetOnlyTheirOwnAnswers)
{
    const std::unique_ptr<ClientProgram> other = OtherClient();
    ASSERT_TRUE(other);
    const std::string mine = std::to_string(client.Pid());
    const std::string theirs = std::to_string(other->Pid());

    struct Question
    {
        std::vector<std::string> Args;
        std::string Expected;
    };
    std::vector<Question> questions = {
        {{"--pid", mine, "get", "TKVClientForm", "Caption"}, ""},
        {{"--pid", mine, "get", "TKVCellLeaderBoardForm/ProductionCellEdit", "Text"}, "ASM-1"},
        {{"--pid", mine, "get", "TKVCellLeaderBoardForm/ProductionCellBtn", "Hint"},
         "Change current production cell"},
        {{"--pid", theirs, "get", "TKVCellLeaderBoardForm/ProductionCellEdit", "Text"}, "ASM-2"},
    };
    // The main window's caption, asked alone first.
    const ProcessResult caption = Driver(questions[0].Args);
    ASSERT_EQ(caption.exitCode, 0) << caption.err;
    questions[0].Expected = FirstLine(caption.out);
    ASSERT_NE(questions[0].Expected, "Cell Leader Board");

    constexpr int rounds = 15;
    std::vector<std::vector<std::string>> wrong(questions.size());
    std::vector<std::thread> drivers;
    for (std::size_t q = 0; q < questions.size(); ++q)
    {
        drivers.emplace_back(
            [&, q]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    const ProcessResult answer = Driver(questions[q].Args);
                    if (FirstLine(answer.out) != questions[q].Expected ||
                        answer.err.find("result 1 flag 1") == std::string::npos)
                    {
                        wrong[q].push_back(FirstLine(answer.out) + " | " + answer.err);
                    }
                }
            });
    }
    for (std::thread& driver : drivers)
    {
        driver.join();
    }
    for (std::size_t q = 0; q < questions.size(); ++q)
    {
        EXPECT_TRUE(wrong[q].empty())
            << questions[q].Args[3] << " " << questions[q].Args[4] << ": " << wrong[q].size() << " wrong of "
            << rounds << ", first: " << (wrong[q].empty() ? "" : wrong[q].front());
    }
}

// A client that does not answer holds only its own drivers: with the first client stopped and a
// driver of it waiting for its answer, a driver of the second client is answered at once. Once
// the first client goes on, its driver gets its answer too.
// A second client of the installation serves its automation classes on a port of its own beside the
// first one's and waits for none of the first one's: its board answers its driver as soon as the
// first one's did, and each client answers its own driver.
TEST_F(TestAgentEndToEnd, ASecondClientShowsItsBoardAtOnceAndBothAreDrivable)
{
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<ClientProgram> other = OtherClient();
    ASSERT_TRUE(other);
    const auto shown = std::chrono::steady_clock::now() - start;
    EXPECT_LT(shown, theAtOnceBound) << std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()
                                     << " ms\n"
                                     << other->Log();
    EXPECT_EQ(other->Log().find("cannot lock"), std::string::npos) << other->Log();
    for (const auto& [pid, cell] : {std::pair{client.Pid(), "ASM-1"}, std::pair{other->Pid(), "ASM-2"}})
    {
        const ProcessResult answered = Driver(
            {"--pid", std::to_string(pid), "get", "TKVCellLeaderBoardForm/ProductionCellEdit", "Text"});
        EXPECT_EQ(answered.exitCode, 0) << answered.err;
        EXPECT_EQ(FirstLine(answered.out), cell);
    }
}

TEST_F(TestAgentEndToEnd, AStoppedClientHoldsNoDriverOfAnotherClient)
{
    const std::unique_ptr<ClientProgram> other = OtherClient();
    ASSERT_TRUE(other);
    const std::string theirs = std::to_string(other->Pid());
    const std::vector<std::string> question = {"get", "TKVCellLeaderBoardForm/ProductionCellEdit", "Text"};

    // Stopped for the rest of the test, however it ends.
    struct Stopped
    {
        int Pid;
        ~Stopped() { kill(Pid, SIGCONT); }
    } stopped{client.Pid()};
    ASSERT_EQ(kill(client.Pid(), SIGSTOP), 0);
    const TempFolder output;
    const std::string waitingOut = output.Path() + "/waiting";
    const int out = open(waitingOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> mine = {"--pid", std::to_string(client.Pid())};
    mine.insert(mine.end(), question.begin(), question.end());
    const int waiting = StartProgram(KVTESTDRIVER_PROGRAM, mine, out);
    close(out);
    // The stopped client's driver holds its block while it waits for the answer.
    const std::string block = AgentProtocol::SharedMemoryNameFor(static_cast<std::uint32_t>(client.Pid()));
    const auto held = [&block]
    {
        const int fd = shm_open(block.c_str(), O_RDWR, 0);
        if (fd < 0)
        {
            return false;
        }
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
        return locked;
    };
    bool taken = false;
    for (int i = 0; i < 2000 && !(taken = held()); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(taken) << "the driver of the stopped client never took its block";

    const std::string answeredOut = output.Path() + "/answered";
    const int answeredFd = open(answeredOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> others = {"--pid", theirs};
    others.insert(others.end(), question.begin(), question.end());
    const int answering = StartProgram(KVTESTDRIVER_PROGRAM, others, answeredFd);
    close(answeredFd);
    EXPECT_EQ(WaitProgram(answering, std::chrono::seconds(30)), 0) << ReadFile(answeredOut);
    EXPECT_EQ(FirstLine(ReadFile(answeredOut)), "ASM-2");
    int status = 0;
    EXPECT_EQ(waitpid(waiting, &status, WNOHANG), 0) << "the stopped client's driver still waits";

    kill(client.Pid(), SIGCONT);
    EXPECT_EQ(WaitProgram(waiting, std::chrono::seconds(30)), 0) << ReadFile(waitingOut);
    EXPECT_EQ(FirstLine(ReadFile(waitingOut)), "ASM-1");
}

// Numbers that are no point of the control: each refused, naming the argument and what it may be,
// with nothing sent (the 16-bit wrap of 65624, -65462 was once the card at 88, 74).
TEST_F(TestAgentEndToEnd, ArgumentsThatAreNoPointOfTheControlAreRefusedByName)
{
    const std::string sequencing = "TKVCellLeaderBoardForm/KVSequencing";
    const std::string list = Driver({"list"}).out;
    const std::string width = std::to_string(Column(ListLine(list, "KVSequencing"), 9) - 1);
    const std::string height = std::to_string(Column(ListLine(list, "KVSequencing"), 10) - 1);
    const std::string explorerWidth = std::to_string(Column(ListLine(list, "KVAvailableExplorer"), 9) - 1);
    ASSERT_NE(width, "-2") << list;
    const std::string within = sequencing + " (x from 0 to " + width + ")";
    struct Case
    {
        std::vector<std::string> Args;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"click", sequencing, "2147483647", "2147483647"}, "x of click, 2147483647, is outside " + within},
        {{"popup", sequencing, "65624", "-65462", "View Kanban Details..."},
         "x of popup, 65624, is outside " + within},
        {{"popup", sequencing, "88", "-65462", "View Kanban Details..."},
         "y of popup, -65462, is outside " + sequencing + " (y from 0 to " + height + ")"},
        {{"dblclick", sequencing, "-1", "5"}, "x of dblclick, -1, is outside " + within},
        {{"click", sequencing, "12a", "5"}, "x of click is not a number: \"12a\""},
        {{"click", sequencing, "5", ""}, "y of click is not a number: \"\""},
        {{"drag", sequencing, "178", "74", "3"}, "missing y2 for drag"},
        {{"drag", sequencing, "178", "74", "TKVCellLeaderBoardForm/KVAvailableExplorer",
          "99999999999999999999", "5"},
         "x2 of drag, 99999999999999999999, is outside TKVCellLeaderBoardForm/KVAvailableExplorer (x2 from 0 "
         "to " +
             explorerWidth + ")"},
        {{"get", "TKVCellLeaderBoardForm/CONTROL[99999999999]", "Name"},
         "no control CONTROL[99999999999] in TKVCellLeaderBoardForm/CONTROL[99999999999]"},
        {{"wait", "TKVCellLeaderBoardForm", "soon"},
         "seconds of wait is not a number of seconds from 0 to 86400: \"soon\""},
        {{"--pid", "12x", "list"}, "--pid is not a process id: \"12x\""},
    };
    for (const Case& refused : cases)
    {
        const ProcessResult answer = Driver(refused.Args);
        EXPECT_EQ(answer.exitCode, 2) << refused.Error;
        EXPECT_EQ(answer.err, "KVTestDriver: " + refused.Error + "\n");
    }
    EXPECT_TRUE(ListLine(Driver({"list"}).out, "TKVKanbanDetailBoardForm").empty())
        << "no popup chose a card";
    EXPECT_NE(ServerKanban("KanbanId=\"L-BRK100\" SeqNo=\"4\"").find("FlowLine=\"2\""), std::string::npos)
        << "no drag moved a card";
}

// The Kanban Detail board opens over the Cell Leader Board's right part: a press there would reach
// the detail board, so click, double click, popup and drag at such a point are refused naming it,
// and the card stays where the server has it.
TEST_F(TestAgentEndToEnd, APointUnderAnotherWindowIsRefusedNamingThatWindow)
{
    const std::string sequencing = "TKVCellLeaderBoardForm/KVSequencing";
    const auto [x3, y3] = CardCentre("KVSequencing", "L-BRK100", "3");
    ASSERT_GE(x3, 0);
    ASSERT_EQ(Driver({"click", sequencing, std::to_string(x3), std::to_string(y3)}).exitCode, 0);
    ASSERT_EQ(Driver({"popup", sequencing, std::to_string(x3), std::to_string(y3), "View Kanban Details..."})
                  .exitCode,
              0);
    const std::string detail = FirstLine(Driver({"wait", "TKVKanbanDetailBoardForm", "20"}).out);
    ASSERT_FALSE(detail.empty());

    // A point of the sequencing control well inside the detail board (the frames and the menu bar
    // lie within the margins).
    const std::vector<std::string> pane = ListLine(Driver({"list"}).out, "KVSequencing");
    const int left = Read("TKVCellLeaderBoardForm", "Left") + Column(pane, 7);
    const int top = Read("TKVCellLeaderBoardForm", "Top") + Column(pane, 8);
    const int x = Read("TKVKanbanDetailBoardForm", "Left") + 20 - left;
    const int y = Read("TKVKanbanDetailBoardForm", "Top") + 60 - top;
    ASSERT_TRUE(x >= 0 && x < Column(pane, 9) && y >= 0 && y < Column(pane, 10)) << x << ", " << y;
    const auto [x4, y4] = CardCentre("KVSequencing", "L-BRK100", "4");
    ASSERT_LT(left + x4 + 10, Read("TKVKanbanDetailBoardForm", "Left"))
        << "L-BRK100/4 shows beside the detail board";

    const std::string under =
        "lies under the window TKVKanbanDetailBoardForm \"Kanban Detail Board\" (handle " + detail + ")";
    const std::string at = std::to_string(x);
    const std::string down = std::to_string(y);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"click", sequencing, at, down},
          {"dblclick", sequencing, at, down},
          {"popup", sequencing, at, down, "View Kanban Details..."},
          {"drag", sequencing, std::to_string(x4), std::to_string(y4), at, down}})
    {
        const ProcessResult answer = Driver(command);
        EXPECT_EQ(answer.exitCode, 2) << command[0];
        EXPECT_EQ(answer.err,
                  "KVTestDriver: The point " + at + ", " + down + " of KVSequencing " + under + "\n")
            << command[0];
    }
    EXPECT_NE(ServerKanban("KanbanId=\"L-BRK100\" SeqNo=\"4\"").find("FlowLine=\"2\""), std::string::npos)
        << "the refused drag dropped nothing";
    EXPECT_TRUE(ListLine(Driver({"list"}).out, "TKVCompletedQtyDlg").empty())
        << "no drop asked for a quantity";

    // A click where the board shows brings it to the front, as the user's click does.
    EXPECT_EQ(Driver({"click", sequencing, std::to_string(x4), std::to_string(y4)}).exitCode, 0);
    const ProcessResult again = Driver({"click", sequencing, at, down});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// A box asks "Do you want to complete partially?" with Yes and No: it waits in the list, holds the
// board back, and the driver answers No.
TEST_F(TestAgentEndToEnd, AMessageBoxWaitsInTheListUntilTheDriverPressesOneOfItsButtons)
{
    const std::string sequencing = "TKVCellLeaderBoardForm/KVSequencing";
    const auto [x3, y3] = CardCentre("KVSequencing", "L-BRK100", "3");
    ASSERT_GE(x3, 0);
    const std::string at = std::to_string(x3);
    const std::string down = std::to_string(y3);
    ASSERT_EQ(Driver({"click", sequencing, at, down}).exitCode, 0);
    ASSERT_EQ(Driver({"popup", sequencing, at, down, "Complete Kanban"}).exitCode, 0);
    ASSERT_EQ(Driver({"wait", "TKVCompletedQtyDlg", "20"}).exitCode, 0);
    ASSERT_EQ(Driver({"key", "TKVCompletedQtyDlg/QuantityEdit", "Ctrl+A", "5"}).exitCode, 0);
    ASSERT_EQ(Driver({"click", "TKVCompletedQtyDlg/YesBtn"}).exitCode, 0);

    const std::string box = FirstLine(Driver({"wait", "TMessageForm", "20"}).out);
    ASSERT_FALSE(box.empty()) << client.Log();
    std::vector<std::string> shown;
    for (const std::string& line : Split(Driver({"list"}).out, '\n'))
    {
        const std::vector<std::string> columns = Split(line, '\t');
        if (columns.size() >= 11 && (columns[0] == box || columns[1] == box))
        {
            shown.push_back(columns[2] + " " + columns[3] + " " + columns[4]);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"TMessageForm MessageForm Confirm",
                                               "TLabel Message Do you want to complete partially?",
                                               "TButton Yes &Yes", "TButton No &No"}));
    const ProcessResult held = Driver({"click", sequencing, at, down});
    EXPECT_EQ(held.exitCode, 2);
    EXPECT_EQ(
        held.err,
        "KVTestDriver: The window of KVSequencing waits for the window TMessageForm \"Confirm\" (handle " +
            box + "), which is modal\n");

    EXPECT_EQ(Driver({"click", "TMessageForm/No"}).exitCode, 0);
    // The box went; the server's answer to the completion may ask for an OK of its own.
    const std::vector<std::string> next = ListLine(Driver({"list"}).out, "TMessageForm");
    if (!next.empty())
    {
        EXPECT_NE(next[0], box);
        EXPECT_EQ(Driver({"click", "TMessageForm/OK"}).exitCode, 0);
    }
    EXPECT_TRUE(ListLine(Driver({"list"}).out, "TMessageForm").empty());
    EXPECT_NE(client.Log().find("Message box [Confirm]: Do you want to complete partially?"),
              std::string::npos)
        << "an unattended run still writes its boxes out";
}

namespace
{
const std::string theCellLeader = "TKVCellLeaderBoardForm";

// Another cell leader's client moves a kanban of the demo day to a line, after this board loaded.
void AnotherLeaderMoves(const std::string& prmKanban, const std::string& prmSeq, const std::string& prmLine)
{
    const std::string header =
        Split(RunProgram(OSTRELCALL_PROGRAM, {"GenerateCLB", "ASM-1", "2027/03/17"}).out, '\n').at(1);
    const ProcessResult moved =
        RunProgram(OSTRELCALL_PROGRAM, {"ScheduleKanban", "ASM-1", "2027/03/17", prmKanban, prmSeq, prmLine,
                                        "3", Attribute(header, "TimeStamp")});
    ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
}

// A card dragged from one pane of the Cell Leader Board to a point of another.
ProcessResult DragCard(const std::string& prmFrom, const std::string& prmKanban, const std::string& prmSeq,
                       const std::string& prmTo, int prmX, int prmY)
{
    const auto [x, y] = CardCentre(prmFrom, prmKanban, prmSeq);
    if (x < 0)
    {
        return {-1, "", prmKanban + "/" + prmSeq + " is not in " + prmFrom};
    }
    return Driver({"drag", theCellLeader + "/" + prmFrom, std::to_string(x), std::to_string(y),
                   theCellLeader + "/" + prmTo, std::to_string(prmX), std::to_string(prmY)});
}

// What the message box the client shows says, answered with OK; empty when none shows.
std::string Told()
{
    if (Driver({"wait", "TMessageForm", "20"}).exitCode != 0)
    {
        return std::string();
    }
    std::string said = Driver({"get", "TMessageForm/Message", "Caption"}).out;
    said.erase(said.find_last_not_of('\n') + 1);
    Driver({"click", "TMessageForm/OK"});
    return said;
}

const std::string theBoardChanged = "Error: This record has been modified by another user. Please refresh.";
} // namespace

// A drop of two changes on a board that another leader's change made stale.
struct ChangedBoardDrop
{
    const char* Name;
    std::vector<std::string> Moved; // the kanban, sequence and line another leader moves it to
    std::string Pane;               // where the dragged card is
    std::string Kanban;
    std::string Seq;
    std::vector<std::string> Below; // the card of the sequencing pane it is dropped below, and how far
    std::string Quantity;           // reported in the completed-quantity dialog; empty when none is asked
    std::map<std::string, std::string> Holds; // the dragged kanban's attributes on the server afterwards
    std::string Stays;                        // the pane that shows the card once reloaded
    std::vector<std::string> Beside;          // a kanban on the line the other leader's move went to

    friend void PrintTo(const ChangedBoardDrop& prmDrop, std::ostream* prmOut) { *prmOut << prmDrop.Name; }
};

namespace
{
// A number compares as a number: the back ends write 15 and 15.000000000000000 alike.
bool SameValue(const std::string& prmActual, const std::string& prmExpected)
{
    char* end = nullptr;
    const double expected = std::strtod(prmExpected.c_str(), &end);
    return *end == '\0' && !prmExpected.empty() ? !prmActual.empty() && std::stod(prmActual) == expected
                                                : prmActual == prmExpected;
}
} // namespace

class TestAgentChangedBoardDrop
    : public TestAgentEndToEnd,
      public ::testing::WithParamInterface<std::tuple<DemoBackend, ChangedBoardDrop>>
{
protected:
    TestAgentChangedBoardDrop() : TestAgentEndToEnd(std::get<0>(GetParam())) {}
};

// Another leader moves a kanban after this board loaded; this board, not reloaded, then has a card
// dropped with two changes, of which the server would take the first and refuse the second: a held
// L-BRK110/6 onto line 1 (a release and a placement) after L-BRK100/3 went to line 2, and L-BRK100/3
// onto line 2 with 5 reported (a report and a placement) after L-BRK100/4 went to line 1. Told the
// board changed, the server holds the kanban as before (still held under its remark; the 5 not
// booked, so that reporting again books them once), and the board shows what the server holds.
TEST_P(TestAgentChangedBoardDrop, IsRefusedWithNothingMade)
{
    const ChangedBoardDrop& drop = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(AnotherLeaderMoves(drop.Moved[0], drop.Moved[1], drop.Moved[2]));
    const auto [x, y] = CardCentre("KVSequencing", drop.Below[0], drop.Below[1]);
    ASSERT_GE(x, 0);
    const ProcessResult dragged =
        DragCard(drop.Pane, drop.Kanban, drop.Seq, "KVSequencing", x, y + std::stoi(drop.Below[2]));
    ASSERT_EQ(dragged.exitCode, 0) << dragged.err;
    if (!drop.Quantity.empty())
    {
        ASSERT_EQ(Driver({"wait", "TKVCompletedQtyDlg", "20"}).exitCode, 0) << client.Log();
        ASSERT_EQ(Driver({"key", "TKVCompletedQtyDlg/QuantityEdit", "Ctrl+A", drop.Quantity}).exitCode, 0);
        ASSERT_EQ(Driver({"click", "TKVCompletedQtyDlg/YesBtn"}).exitCode, 0);
    }
    EXPECT_EQ(Told(), theBoardChanged) << client.Log();

    const std::string element = ServerKanban("KanbanId=\"" + drop.Kanban + "\" SeqNo=\"" + drop.Seq + "\"");
    for (const auto& [name, value] : drop.Holds)
    {
        EXPECT_PRED2(SameValue, Attribute(element, name), value) << name << " of " << element;
    }
    // Reloaded: the card where the server holds it, the other leader's move shown.
    EXPECT_GE(CardCentre(drop.Stays, drop.Kanban, drop.Seq).first, 0);
    EXPECT_EQ(CardCentre("KVSequencing", drop.Moved[0], drop.Moved[1]).first,
              CardCentre("KVSequencing", drop.Beside[0], drop.Beside[1]).first);
}

INSTANTIATE_TEST_SUITE_P(
    BackEnds, TestAgentChangedBoardDrop,
    ::testing::Combine(
        ::testing::Values(DemoBackend::OleDb, DemoBackend::BusinessObjects),
        ::testing::Values(ChangedBoardDrop{"Release",
                                           {"L-BRK100", "3", "2"},
                                           "KVOnHoldExplorer",
                                           "L-BRK110",
                                           "6",
                                           {"L-BRK100", "3", "60"},
                                           "",
                                           {{"OnHold", "1"}, {"ReasonCode", "MAT"}, {"FlowLine", "0"}},
                                           "KVOnHoldExplorer",
                                           {"L-BRK100", "4"}},
                          ChangedBoardDrop{"Report",
                                           {"L-BRK100", "4", "1"},
                                           "KVSequencing",
                                           "L-BRK100",
                                           "3",
                                           {"L-BRK100", "4", "120"},
                                           "5",
                                           {{"RemainingQuantity", "15"}, {"FlowLine", "1"}},
                                           "KVSequencing",
                                           {"L-BRK100", "3"}})),
    [](const ::testing::TestParamInfo<std::tuple<DemoBackend, ChangedBoardDrop>>& prmInfo)
    {
        return std::string(std::get<1>(prmInfo.param).Name) + "On" +
               (std::get<0>(prmInfo.param) == DemoBackend::OleDb ? "OleDb" : "Erp");
    });

// The server stops answering while a drop from the available kanbans onto line 1 waits for it: the
// driver reaches the wait window within its time and presses Cancel, the board stays as it was,
// and once the server goes on, Refresh shows what it holds.
TEST_F(TestAgentEndToEnd, TheWaitWindowOfADropToAStoppedServerIsDrivenAndItsCancelLeavesTheBoard)
{
    const std::string before = Driver({"tablecontent", theCellLeader + "/KVSequencing", "before.txt"}).out;
    const auto [x3, y3] = CardCentre("KVSequencing", "L-BRK100", "3");
    ASSERT_GE(x3, 0);
    const ProcessResult dragged =
        DragCard("KVAvailableExplorer", "L-BRK100", "5", "KVSequencing", x3, y3 + 60);
    ASSERT_EQ(dragged.exitCode, 0) << dragged.err;
    ASSERT_EQ(Driver({"wait", "TKVCompletedQtyDlg", "20"}).exitCode, 0) << client.Log();
    {
        StoppedServer stopped;
        ASSERT_EQ(Driver({"click", "TKVCompletedQtyDlg/OKBtn"}).exitCode, 0); // Drag
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult shown = Driver({"wait", "TKVServerWaitForm", "20"});
        const auto waited = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(shown.exitCode, 0) << shown.err << client.Log();
        EXPECT_LT(waited, std::chrono::milliseconds(500) + theAtOnceBound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
        EXPECT_EQ(FirstLine(Driver({"get", "TKVServerWaitForm/MessageLabel", "Caption"}).out)
                      .rfind("Waiting for Ostrel on ", 0),
                  0u);
        ASSERT_EQ(Driver({"click", "TKVServerWaitForm/CancelBtn"}).exitCode, 0);
        EXPECT_EQ(Told().rfind("You gave up waiting for Ostrel on ", 0), 0u) << client.Log();
        EXPECT_EQ(Driver({"tablecontent", theCellLeader + "/KVSequencing", "after.txt"}).out, before)
            << "the board as it was";
        EXPECT_GE(CardCentre("KVAvailableExplorer", "L-BRK100", "5").first, 0);
    }
    ASSERT_EQ(Driver({"click", theCellLeader + "/ToolBarPanel/RefreshBtn"}).exitCode, 0);
    // Made or not, the board shows what the server holds.
    const bool made = Attribute(ServerKanban("KanbanId=\"L-BRK100\" SeqNo=\"5\""), "FlowLine") == "1";
    EXPECT_EQ(CardCentre("KVSequencing", "L-BRK100", "5").first >= 0, made);
    EXPECT_EQ(CardCentre("KVAvailableExplorer", "L-BRK100", "5").first < 0, made);
    EXPECT_TRUE(ListLine(Driver({"list"}).out, "TMessageForm").empty());
}

// The Kanban Detail Board of a replenishment kanban shows every text whole in its boxes.
TEST_F(TestAgentEndToEnd, TheDetailBoardsBoxesShowTheirWholeTexts)
{
    const auto [x3, y3] = CardCentre("KVSequencing", "L-BRK100", "3");
    ASSERT_GE(x3, 0);
    const std::string sequencing = theCellLeader + "/KVSequencing";
    ASSERT_EQ(Driver({"click", sequencing, std::to_string(x3), std::to_string(y3)}).exitCode, 0);
    ASSERT_EQ(Driver({"popup", sequencing, std::to_string(x3), std::to_string(y3), "View Kanban Details..."})
                  .exitCode,
              0);
    const std::string detail = FirstLine(Driver({"wait", "TKVKanbanDetailBoardForm", "20"}).out);
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(FirstLine(Driver({"get", "TKVKanbanDetailBoardForm/TypeEdit", "Text"}).out),
              "Production  - Replenishment");
    int edits = 0;
    for (const std::string& line : Split(Driver({"list"}).out, '\n'))
    {
        const std::vector<std::string> columns = Split(line, '\t');
        if (columns.size() >= 11 && columns[1] == detail && columns[2] == "TEdit" && columns[5] == "1")
        {
            ++edits;
            EXPECT_LE(Read(columns[0], "TextWidth"), Read(columns[0], "Width"))
                << columns[3] << " cuts " << FirstLine(Driver({"get", columns[0], "Text"}).out);
        }
    }
    EXPECT_EQ(edits, 15) << "a production kanban shows all but the supplier's two";
}

namespace
{
// The attribute of one kanban in the server's own Production Leveling Board document of the demo
// cell over 30 days from 2027/03/17; empty when the kanban or the attribute is missing.
std::string LevelingAttribute(const std::string& prmKanban, const std::string& prmSeq,
                              const std::string& prmAttribute)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string element;
    {
        const String document =
            Ostrel_TLB::CoOstrelManager::Create().GeneratePLB(L"ASM-1", EncodeDate(2027, 3, 17), 30);
        const std::string text = StringToUtf8(document);
        const std::size_t at = text.find("KanbanId=\"" + prmKanban + "\" SeqNo=\"" + prmSeq + "\"");
        element = at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
    }
    CoUninitialize();
    return Attribute(element, prmAttribute);
}
} // namespace

// A client started on the Production Leveling Board of the demo cell over 30 days, on each back end.
class TestAgentLevelingBoard : public AgentClientTest
{
protected:
    explicit TestAgentLevelingBoard(DemoBackend prmBackend = DemoBackend::OleDb)
        : AgentClientTest(prmBackend, {"-Start:3", "-Cell:ASM-1", "-Date:17032027", "-Horizon:30"},
                          "TKVProductionLevelingBoardForm")
    {
    }
};

// The same on each back end.
class TestAgentLevelingEndToEnd : public TestAgentLevelingBoard,
                                  public ::testing::WithParamInterface<DemoBackend>
{
protected:
    TestAgentLevelingEndToEnd() : TestAgentLevelingBoard(GetParam()) {}
};

// A day's bar of the chart and the grid's list of the kanbans under it.
struct LevelingDay
{
    int X = -1;
    int Y = -1;
    std::vector<std::string> Rows;
};

class LevelingBoardThroughTheDriver
{
public:
    // The bars of each kind from the board date on, one column a day.
    LevelingBoardThroughTheDriver()
    {
        for (const std::string& line : Split(Driver({"tablecontent", Chart, "bars.txt"}).out, '\n'))
        {
            const std::vector<std::string> bar = Split(line, '\t');
            if (bar.size() == 8 && bar[5] != "X")
            {
                bars_[bar[3]].emplace_back(std::stoi(bar[5]), std::stoi(bar[6]));
            }
        }
        for (auto& [kind, ofKind] : bars_)
        {
            std::sort(ofKind.begin(), ofKind.end());
        }
    }

    // The bar of a day (0: the board date) that lists the kanban in the grid once clicked, one-time
    // bars first; X -1 when none does.
    LevelingDay DayOf(int prmColumn, const std::string& prmKanban, const std::string& prmSeq) const
    {
        for (const char* kind : {"1", "0"})
        {
            const auto found = bars_.find(kind);
            if (found == bars_.end() || static_cast<int>(found->second.size()) <= prmColumn)
            {
                continue;
            }
            LevelingDay day;
            std::tie(day.X, day.Y) = found->second[static_cast<std::size_t>(prmColumn)];
            Driver({"click", Chart, std::to_string(day.X), std::to_string(day.Y)});
            day.Rows = Split(Driver({"tablecontent", Grid, "grid.txt"}).out, '\n');
            if (RowOf(day, prmKanban, prmSeq) > 0)
            {
                return day;
            }
        }
        return {};
    }

    // The grid row (from 1) of the kanban, 0 when it is not there.
    static int RowOf(const LevelingDay& prmDay, const std::string& prmKanban, const std::string& prmSeq)
    {
        for (std::size_t i = 1; i < prmDay.Rows.size(); ++i)
        {
            const std::vector<std::string> cells = Split(prmDay.Rows[i], '\t');
            if (cells.size() > 2 && cells[1] == prmKanban && cells[2] == prmSeq)
            {
                return static_cast<int>(i);
            }
        }
        return 0;
    }

    // The kanban's grid row under the day's bar of one column clicked, then dragged onto the chart
    // at another column; the day it was dragged from, X -1 when no bar lists it.
    LevelingDay Drag(const std::string& prmKanban, const std::string& prmSeq, int prmFrom, int prmTo) const
    {
        const LevelingDay from = DayOf(prmFrom, prmKanban, prmSeq);
        const std::vector<std::string> cell = CellCentre(Grid, RowOf(from, prmKanban, prmSeq), 1);
        if (from.X < 0 || cell.empty())
        {
            ADD_FAILURE() << prmKanban << "/" << prmSeq << " is not in the grid of its day";
            return {};
        }
        // A click selects the row and shows its move bar; a drag from it then moves the kanban.
        EXPECT_EQ(Driver({"click", Grid, cell[0], cell[1]}).exitCode, 0);
        const ProcessResult dragged = Driver(
            {"drag", Grid, cell[0], cell[1], Chart, std::to_string(ColumnX(prmTo)), std::to_string(from.Y)});
        EXPECT_EQ(dragged.exitCode, 0) << dragged.err;
        return from;
    }

    // The line balance of the first row chosen, as the user does, in the line-balance dialog of
    // the board date's bar.
    void ChooseLineBalance(const std::string& prmBalance) const
    {
        ASSERT_GE(DayOf(0, "L-BRK100", "3").X, 0) << "the board date's bar chosen";
        ASSERT_EQ(Driver({"menu", Board, "File|Change line balance..."}).exitCode, 0);
        ASSERT_EQ(Driver({"wait", "TKVSelectLineBalanceDLG", "20"}).exitCode, 0);
        const std::string grid = "TKVSelectLineBalanceDLG/LineBalanceDBGrid";
        const std::vector<std::string> cell = CellCentre(grid, 1, 1);
        ASSERT_EQ(cell.size(), 2u);
        ASSERT_EQ(Driver({"click", grid, cell[0], cell[1]}).exitCode, 0);
        ASSERT_EQ(FirstLine(Driver({"get", grid, "CellData;#1;#1"}).out), prmBalance);
        ASSERT_EQ(Driver({"click", "TKVSelectLineBalanceDLG/OKBtn"}).exitCode, 0);
    }

    // The line balance the server has in force on the board date for L-BRK100/3, a kanban of the
    // day (without a kanban it marks none); "none" when none is.
    static std::string SelectedLineBalance()
    {
        const std::string balances =
            RunProgram(OSTRELCALL_PROGRAM, {"GetLineBalances", "ASM-1", "L-BRK100", "3", "2027/03/17"}).out;
        const std::size_t at = balances.find("IsSelected=\"1\"");
        return at == std::string::npos ? std::string("none")
                                       : Attribute(balances.substr(balances.rfind('<', at)), "LineBalanceId");
    }

    // The X of a day's column on the chart.
    int ColumnX(int prmColumn) const
    {
        const std::vector<std::pair<int, int>>& ofKind = bars_.at("0");
        return ofKind[0].first + (ofKind[1].first - ofKind[0].first) * prmColumn;
    }

    inline static const std::string Board = "TKVProductionLevelingBoardForm";
    inline static const std::string Chart = Board + "/KVBarTree";
    inline static const std::string Grid = Board + "/OneTimeKanbanDBGrid";

private:
    std::map<std::string, std::vector<std::pair<int, int>>> bars_;
};

// A kanban's grid row dragged onto another day's column: the scheduler assistant's question shows
// as a balloon that the driver lists at once and answers, through the balloon's adapter or with a
// click, and the server and the board have the kanban where the answer put it. L-BRK110/3
// (2027/03/18, due 2027/03/19) may not leave its dates, so the one answer is not to move it;
// L-BRK100/6 (2027/03/19, empty) fits on the board date only past its capacity, and "Continue"
// moves it there.
TEST_P(TestAgentLevelingEndToEnd, TheAssistantsQuestionDuringADragIsListedAndAnsweredThroughTheDriver)
{
    struct Case
    {
        std::string Kanban;
        std::string Seq;
        int From; // columns: 0 is the board date
        int To;
        std::string Question; // the balloon's message
        std::string Warning;  // what its warning starts with
        std::string Answer;   // the label the answer starts with
        std::string Response; // its value when the adapter answers, empty for a click
        int Stays;            // the column the kanban is on afterwards
        std::string Date;     // the server's scheduled date afterwards
        std::string Said;     // the client's message at the end
    };
    const std::vector<Case> cases = {
        {"L-BRK110", "3", 1, 5, "Unable to move the kanban L-BRK110:3 to  2027/03/22.",
         "The kanban L-BRK110:3 is being scheduled (2027/03/22) outside the period", "Do not move", "3", 1,
         "2027/03/18", "Error: Kanban cannot be moved.\r\nL-BRK110:3"},
        {"L-BRK100", "6", 2, 0, "The kanban L-BRK100:6 is being scheduled on (2027/03/17).",
         "The kanban L-BRK100:6 is being scheduled on  2027/03/17 where there is not enough capacity",
         "Continue", "", 0, "2027/03/17", "Date sucessfully changed."},
    };
    for (const Case& move : cases)
    {
        SCOPED_TRACE(move.Kanban + "/" + move.Seq);
        ASSERT_GE(LevelingBoardThroughTheDriver().Drag(move.Kanban, move.Seq, move.From, move.To).X, 0);

        const auto start = std::chrono::steady_clock::now();
        std::string list = Driver({"list"}).out;
        EXPECT_LT(std::chrono::steady_clock::now() - start, theAtOnceBound);
        EXPECT_EQ(ListLine(list, "TKVSchedulerAssistantForm").size(), 11u) << list << client.Log();

        // Each question answered as the user clicks the answer button beside its label, until the
        // client says how the drop ended; a few rounds at most.
        int answered = 0;
        std::string said;
        for (int round = 0; round < 4; ++round)
        {
            if (!ListLine(list, "TMessageForm").empty())
            {
                said = Driver({"get", "TMessageForm/Message", "Caption"}).out;
                said.erase(said.find_last_not_of('\n') + 1);
                EXPECT_EQ(Driver({"click", "TMessageForm/OK"}).exitCode, 0);
                break;
            }
            ASSERT_FALSE(ListLine(list, "TKVSchedulerAssistantForm").empty()) << list << client.Log();
            std::string place;
            std::string button;
            std::vector<std::vector<std::string>> lines;
            for (const std::string& line : Split(list, '\n'))
            {
                lines.push_back(Split(line, '\t'));
                if (lines.back().size() < 11)
                {
                    lines.pop_back();
                }
            }
            for (const std::vector<std::string>& columns : lines)
            {
                if (columns[2] == "TLabel" && columns[4].rfind(move.Answer, 0) == 0)
                {
                    place = columns[1] + " " + columns[8];
                }
            }
            for (const std::vector<std::string>& columns : lines)
            {
                if (columns[2] == "TBitBtn" && columns[1] + " " + columns[8] == place)
                {
                    button = columns[0];
                }
            }
            ASSERT_FALSE(button.empty()) << "an answer \"" << move.Answer << "\": " << list;
            if (answered == 0)
            {
                const std::string warnings = ListLine(list, "WarningScrollBox")[0];
                std::string warning;
                for (const std::vector<std::string>& columns : lines)
                {
                    warning = columns[1] == warnings && columns[2] == "TMemo" ? columns[0] : warning;
                }
                EXPECT_EQ(FirstLine(Driver({"get", "TKVSchedulerAssistantForm/RequestMemo", "Text"}).out),
                          move.Question);
                EXPECT_EQ(FirstLine(Driver({"get", warning, "Text"}).out).substr(0, move.Warning.size()),
                          move.Warning);
            }
            // Clicked as the user does, or written through the balloon's adapter.
            const ProcessResult chosen =
                move.Response.empty()
                    ? Driver({"click", button})
                    : Driver({"set", "TKVSchedulerAssistantForm", "Response", move.Response});
            ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
            ++answered;
            list = Driver({"list"}).out;
        }
        EXPECT_GT(answered, 0);
        EXPECT_EQ(said, move.Said) << client.Log();
        EXPECT_EQ(LevelingAttribute(move.Kanban, move.Seq, "ScheduledDate"), move.Date);
        // The board reloaded: the kanban is in the grid of its day.
        EXPECT_GT(LevelingBoardThroughTheDriver::RowOf(
                      LevelingBoardThroughTheDriver().DayOf(move.Stays, move.Kanban, move.Seq), move.Kanban,
                      move.Seq),
                  0);
    }
    EXPECT_EQ(client.Log().find("No answer was given"), std::string::npos) << client.Log();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TestAgentLevelingEndToEnd,
                         ::testing::Values(DemoBackend::OleDb, DemoBackend::BusinessObjects), BackEndName);

// The server ends and another client starts it again while the board shows the lost server's
// document: a move of L-BRK120/3 from 24 to 23 Mar and a choice of the line balance A1 for the
// board date, each on such a board, change nothing on the server started again, say nothing of a
// success, and the board then shows what that server holds.
TEST_P(TestAgentLevelingEndToEnd, AChangeOnTheBoardOfAServerStartedAgainChangesNothing)
{
    struct Case
    {
        std::string Name;
        std::function<void()> Change;       // through the driver, as the user makes it
        std::function<std::string()> Holds; // what the server holds of it
        std::string Before;                 // what it held before
    };
    const std::string board = LevelingBoardThroughTheDriver::Board;
    const std::vector<Case> cases = {
        {"move",
         [&]
         {
             // 24 Mar to 23 Mar.
             ASSERT_GE(LevelingBoardThroughTheDriver().Drag("L-BRK120", "3", 7, 6).X, 0);
         },
         [] { return LevelingAttribute("L-BRK120", "3", "ScheduledDate"); }, "2027/03/24"},
        {"line balance", [] { LevelingBoardThroughTheDriver().ChooseLineBalance("A1"); },
         [] { return LevelingBoardThroughTheDriver::SelectedLineBalance(); }, "A2"},
    };
    for (const Case& change : cases)
    {
        SCOPED_TRACE(change.Name);
        ASSERT_EQ(change.Holds(), change.Before);
        ASSERT_NO_THROW(DemoServer::StartAgain());
        ASSERT_NO_FATAL_FAILURE(change.Change());
        const std::string list = Driver({"list"}).out;
        EXPECT_TRUE(ListLine(list, "TMessageForm").empty())
            << Driver({"get", "TMessageForm/Message", "Caption"}).out << client.Log();
        EXPECT_TRUE(ListLine(list, "TKVSchedulerAssistantForm").empty()) << "nothing was asked";
        EXPECT_EQ(change.Holds(), change.Before);
        // Loaded again: the status bar no longer asks for a refresh.
        const std::string status = FirstLine(Driver({"get", board + "/StatusBar/CONTROL[6]", "Caption"}).out);
        EXPECT_NE(status.find("started again"), std::string::npos) << status;
        EXPECT_EQ(status.find("Refresh"), std::string::npos) << status;
    }
}

// Another leader moves L-BRK100/4 after the board loaded; the user then picks A1 in the
// line-balance dialog. The choice is refused for the change the board does not show, and the board
// reloads: the same choice made again goes through.
TEST_P(TestAgentLevelingEndToEnd, ALineBalanceChoiceRefusedForAChangedBoardReloadsIt)
{
    ASSERT_EQ(LevelingBoardThroughTheDriver::SelectedLineBalance(), "A2");
    ASSERT_NO_FATAL_FAILURE(AnotherLeaderMoves("L-BRK100", "4", "1"));
    ASSERT_NO_FATAL_FAILURE(LevelingBoardThroughTheDriver().ChooseLineBalance("A1"));
    EXPECT_EQ(Told(), theBoardChanged) << client.Log();
    EXPECT_EQ(LevelingBoardThroughTheDriver::SelectedLineBalance(), "A2");

    ASSERT_NO_FATAL_FAILURE(LevelingBoardThroughTheDriver().ChooseLineBalance("A1"));
    EXPECT_TRUE(ListLine(Driver({"list"}).out, "TMessageForm").empty())
        << Driver({"get", "TMessageForm/Message", "Caption"}).out << client.Log();
    EXPECT_EQ(LevelingBoardThroughTheDriver::SelectedLineBalance(), "A1");
}

// A main-menu item is listed visible and enabled exactly when the driver's menu may choose it:
// "Change line balance..." with no day chosen, and again with the board date's bar chosen; "Random
// Kanban Select", enabled under the hidden "Tests", is listed not visible.
TEST_F(TestAgentLevelingBoard, TheListShowsAMenuItemEnabledAsTheMenuChoosesIt)
{
    const std::string board = LevelingBoardThroughTheDriver::Board;
    const std::string item = "File|Change line balance...";
    const auto listed = [&](const std::string& prmItem)
    {
        const std::string handle = ListLine(Driver({"list"}).out, board).at(0);
        for (const std::string& line : Split(Driver({"list"}).out, '\n'))
        {
            const std::vector<std::string> columns = Split(line, '\t');
            if (columns.size() == 7 && columns[0] == "menu" && columns[1] == handle && columns[4] == prmItem)
            {
                return columns[5] + " " + columns[6];
            }
        }
        return std::string("missing");
    };
    const std::string hidden = "Tests|Random Kanban Select";
    EXPECT_EQ(listed(hidden), "0 1");
    const ProcessResult unreachable = Driver({"menu", board, hidden});
    EXPECT_NE(unreachable.exitCode, 0);
    EXPECT_NE(unreachable.err.find("No item \"Tests\""), std::string::npos) << unreachable.err;

    EXPECT_EQ(listed(item), "1 0");
    const ProcessResult refused = Driver({"menu", board, item});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("is disabled"), std::string::npos) << refused.err;

    ASSERT_GE(LevelingBoardThroughTheDriver().DayOf(0, "L-BRK100", "3").X, 0);
    EXPECT_EQ(listed(item), "1 1");
    ASSERT_EQ(Driver({"menu", board, item}).exitCode, 0);
    ASSERT_EQ(Driver({"wait", "TKVSelectLineBalanceDLG", "20"}).exitCode, 0);
    EXPECT_EQ(Driver({"click", "TKVSelectLineBalanceDLG/CancelBtn"}).exitCode, 0);
}

// Each board's legend, opened as the user opens it (Help, "Kanban Legend..."), as it opens, at
// 700 px and at 900 px: every text of the legend pane shows, within the pane that holds it.
struct LegendBoard
{
    const char* Name;
    std::vector<std::string> Start;
    std::string Window;
    int Texts; // the legend's texts

    friend void PrintTo(const LegendBoard& prmBoard, std::ostream* prmOut) { *prmOut << prmBoard.Name; }
};

class TestAgentLegends : public AgentClientTest, public ::testing::WithParamInterface<LegendBoard>
{
protected:
    TestAgentLegends() : AgentClientTest(DemoBackend::OleDb, GetParam().Start, GetParam().Window) {}
};

TEST_P(TestAgentLegends, EveryLegendTextFitsItsPaneAtEachWidth)
{
    const std::string window = GetParam().Window;
    ASSERT_EQ(Driver({"menu", window, "Help|Kanban Legend..."}).exitCode, 0);
    for (const int width : {0, 700, 900})
    {
        SCOPED_TRACE(width);
        if (width > 0)
        {
            ASSERT_EQ(FirstLine(Driver({"set", window, "Width", std::to_string(width)}).out), "Succeeded");
        }
        const std::string list = Driver({"list"}).out;
        const std::string handle = ListLine(list, window).at(0);
        // The window's controls by handle: parent, rectangle, visible.
        std::map<std::string, std::vector<std::string>> controls;
        std::set<std::string> ofWindow = {handle};
        for (const std::string& line : Split(list, '\n'))
        {
            const std::vector<std::string> columns = Split(line, '\t');
            if (columns.size() >= 11 && columns[0] != "menu" && columns[0] != "popup" &&
                ofWindow.count(columns[1]) > 0)
            {
                ofWindow.insert(columns[0]);
                controls[columns[0]] = columns;
            }
        }
        // The legend pane: the legend splitter's second pane.
        std::string splitter;
        std::string legend;
        for (const auto& [id, control] : controls)
        {
            splitter = control[3] == "LegendSplitter" ? id : splitter;
        }
        for (const auto& [id, control] : controls)
        {
            legend = control[1] == splitter && control[6] == "1" ? id : legend;
        }
        ASSERT_FALSE(legend.empty()) << list;
        // Whether a control lies in the legend pane, and whether it shows: it and all that hold it.
        const auto within = [&](std::string prmId, const std::string& prmAncestor)
        {
            for (auto found = controls.find(prmId); found != controls.end(); found = controls.find(prmId))
            {
                if (prmId == prmAncestor)
                {
                    return true;
                }
                prmId = found->second[1];
            }
            return false;
        };
        const auto shown = [&](std::string prmId)
        {
            for (auto found = controls.find(prmId); found != controls.end(); found = controls.find(prmId))
            {
                if (found->second[5] != "1")
                {
                    return false;
                }
                prmId = found->second[1];
            }
            return true;
        };
        const int legendRight = Column(controls.at(legend), 7) + Column(controls.at(legend), 9);
        int texts = 0;
        for (const auto& [id, label] : controls)
        {
            if (label[2] != "TLabel" || label[4].empty() || !within(id, legend))
            {
                continue;
            }
            ++texts;
            const std::vector<std::string>& pane = controls.at(label[1]);
            const int right = Column(label, 7) + Column(label, 9);
            EXPECT_TRUE(shown(id)) << label[3] << " \"" << label[4] << "\" is hidden";
            EXPECT_LE(right, std::min(Column(pane, 7) + Column(pane, 9), legendRight))
                << label[3] << " \"" << label[4] << "\" is cut by " << pane[3];
        }
        EXPECT_EQ(texts, GetParam().Texts);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, TestAgentLegends,
    ::testing::Values(LegendBoard{"CellLeader", theCellLeaderStart, "TKVCellLeaderBoardForm", 16},
                      LegendBoard{"KanbanStatus", {"-Start:2"}, "TKVKanbanStatusBoardForm", 16},
                      LegendBoard{"ProductionLeveling",
                                  {"-Start:3", "-Cell:ASM-1", "-Date:17032027", "-Horizon:30"},
                                  "TKVProductionLevelingBoardForm",
                                  11}),
    [](const ::testing::TestParamInfo<LegendBoard>& prmInfo) { return std::string(prmInfo.param.Name); });
