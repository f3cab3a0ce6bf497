// The test agent from outside: the driver program against a client started with "/TestAgent" on
// the demo server, as a test tool or a person at a terminal uses it.
#include "support/ClientProgram.h"
#include "support/DemoServer.h"

#include "ServerFixture.h"
#include "com/tests/FreePort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Runs the driver program with these arguments and returns its exit code and both output streams;
// every driver call in the tests goes through here.
ProcessResult Driver(const std::vector<std::string>& prmArgs)
{
    return RunProgram(KVTESTDRIVER_PROGRAM, prmArgs);
}

// This is the text up to the first newline. With no newline, find gives npos and the whole text is
// returned, so a one-line answer comes back unchanged.
std::string FirstLine(const std::string& prmText)
{
    return prmText.substr(0, prmText.find('\n'));
}

// The lines of a text, or the tab-separated columns of a line.
std::vector<std::string> Split(const std::string& prmText, char prmSeparator)
{
    // Parts come in order. getline yields no empty part after a trailing separator, so a, newline,
    // b, newline gives two lines, and an empty text gives none.
    std::vector<std::string> parts;
    std::istringstream in(prmText);
    for (std::string part; std::getline(in, part, prmSeparator);)
    {
        parts.push_back(part);
    }
    return parts;
}
} // namespace

class TestAgentEndToEnd : public ::testing::Test
{
protected:
    // installation is declared before client, so the demo server's home and environment exist when
    // the client starts, and the client ends before they are torn down. The comma expression
    // clears XDG_RUNTIME_DIR first.
    TestAgentEndToEnd()
        : client((unsetenv("XDG_RUNTIME_DIR"), installation), // the endpoint goes under the temporary home
                 {"/TestAgent", "-Hostname:", "-User:demo", "-Access:111", "-Start:1", "-Cell:ASM-1",
                  "-Date:17032027"},
                 FreePort())
    {
    }

    void SetUp() override
    {
        ASSERT_GT(client.Pid(), 0);
        // Each test starts only once the client shows its board form; a failure prints the
        // driver's error and the client's log.
        const ProcessResult waited = Driver({"wait", "TKVCellLeaderBoardForm", "20"});
        ASSERT_EQ(waited.exitCode, 0) << waited.err << client.Log();
    }

    DemoServer installation;
    ClientProgram client;
};

TEST_F(TestAgentEndToEnd, TheDriverListsReadsResizesAndPhotographsTheRunningClient)
{
    // A killed client leaves its endpoint behind; the driver still finds the one running client.
    WriteFile(installation.Home() + "/run/FormTstSrvr3_7ffffffe", "");
    const ProcessResult listed = Driver({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // Listing rows are tab-separated; the main window's class and name must appear as adjacent
    // columns.
    EXPECT_NE(listed.out.find("\tTKVClientForm\tKVClientForm\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tTFormTstSrvr2\tFormTstSrvr2\tFormTstSrvr3_"), std::string::npos)
        << listed.out;

    // The main strip's board buttons show their names as hints.
    bool sawButton = false;
    // The button's index in the strip isn't fixed, so up to twelve controls are read and the loop
    // stops at the first with the board's hint.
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
    // A read that worked reports result 1 flag 1 on the driver's error stream; the unknown
    // property below must report flag 0 instead.
    EXPECT_NE(width.err.find("result 1 flag 1"), std::string::npos) << width.err;

    const ProcessResult missing = Driver({"get", "TKVCellLeaderBoardForm", "NoSuch"});
    EXPECT_NE(missing.err.find("flag 0"), std::string::npos) << missing.err;

    const std::string picture = std::string(PLANDECK_ARTIFACTS_DIR) + "/test_agent_board.png";
    std::filesystem::create_directories(PLANDECK_ARTIFACTS_DIR);
    // Removing an older picture first means the existence check proves this run wrote it.
    std::filesystem::remove(picture);
    const ProcessResult snapshot = Driver({"snapshot", "TKVCellLeaderBoardForm", picture});
    EXPECT_EQ(snapshot.exitCode, 0) << snapshot.err;
    ASSERT_TRUE(std::filesystem::exists(picture));
    // A PNG file starts with one byte followed by the letters PNG, so characters 1 to 3 identify
    // the format.
    EXPECT_EQ(ReadFile(picture).substr(1, 3), "PNG");
    // The listing goes to standard output for a person reading the test run.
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

    // The control's content comes back on standard output as tab-separated rows, a header first,
    // then one row per card.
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
    // Each card is recorded as id/sequence, item and quantity (columns 0, 1, 2 and 5) and compared
    // as a set, so row order doesn't matter.
    std::set<std::string> cards;
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        const std::vector<std::string> card = Split(lines[i], '\t');
        ASSERT_EQ(card.size(), 12u) << lines[i];
        cards.insert(card[0] + "/" + card[1] + " " + card[2] + " " + card[5]);
        // Column 9 picks the line and column 10 the position. Both maps sort by number, so X 1
        // comes before X 2, and within one X the lower position comes first whatever the row
        // order. stoi throws on a non-number.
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
    // The current line's list uses the same id/sequence-with-semicolon form as the sequence built
    // above.
    EXPECT_EQ(FirstLine(current.out), "L-BRK100/3;") << current.err;

    // A file name that climbs out with .. must fail and leave no file x in the home folder.
    const ProcessResult outside = Driver({"tablecontent", "TKVCellLeaderBoardForm/KVSequencing", "../x"});
    EXPECT_NE(outside.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(installation.Home() + "/x"));
}

// Several drivers at once, against one client and against two clients, each with its own
// question: every answer is the one its own driver asked for.
TEST_F(TestAgentEndToEnd, ConcurrentDriversGetOnlyTheirOwnAnswers)
{
    // A second client on the same installation, with its own free port and another cell, so its
    // answers differ from the first client's.
    ClientProgram other(installation,
                        {"/TestAgent", "-Hostname:", "-User:demo", "-Access:111", "-Start:1", "-Cell:ASM-2",
                         "-Date:17032027"},
                        FreePort());
    ASSERT_GT(other.Pid(), 0);
    const std::string mine = std::to_string(client.Pid());
    const std::string theirs = std::to_string(other.Pid());
    // --pid aims the driver at one client; here it waits for the second client's board.
    const ProcessResult waited = Driver({"--pid", theirs, "wait", "TKVCellLeaderBoardForm", "20"});
    ASSERT_EQ(waited.exitCode, 0) << waited.err << other.Log();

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
    // The caption read alone becomes the expected answer for every later round, and it must not be
    // the board's own name.
    ASSERT_NE(questions[0].Expected, "Cell Leader Board");

    constexpr int rounds = 15;
    // Each thread appends only to its own wrong[q], so the threads write no shared state and need
    // no lock.
    std::vector<std::vector<std::string>> wrong(questions.size());
    std::vector<std::thread> drivers;
    for (std::size_t q = 0; q < questions.size(); ++q)
    {
        // q is copied into each thread and the rest is taken by reference. The join below keeps
        // questions and wrong alive while the threads run: four threads of 15 rounds make 60
        // driver runs in all.
        drivers.emplace_back(
            [&, q]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    const ProcessResult answer = Driver(questions[q].Args);
                    // An answer is wrong when its first line differs or its error stream lacks the
                    // success marker.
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
        // Args[3] and Args[4] are the form and the property, after --pid, the pid and get.
        EXPECT_TRUE(wrong[q].empty())
            << questions[q].Args[3] << " " << questions[q].Args[4] << ": " << wrong[q].size() << " wrong of "
            << rounds << ", first: " << (wrong[q].empty() ? "" : wrong[q].front());
    }
}
