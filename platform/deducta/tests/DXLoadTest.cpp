// Loading knowledge bases: the configured file, refusals with their place logged, and a retry
// that takes the corrected file without a restart.
#include "DXTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Each test works in a fresh temporary folder that has a rules subfolder and an Ostrel.ini naming
// the Broken base. TearDown deletes the folder.
class DXLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so afterwards the array holds the new folder's
        // name.
        char pattern[] = "/tmp/deducta-load-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::system(("mkdir -p " + folder_ + "/rules").c_str());
        Write("Ostrel.ini", "[KnowledgeBases]\nBroken=rules/broken.pl\n");
        // The result is not kept; the sample base only has to be loaded before the Broken base is
        // tried.
        SampleParser(transaction_);
    }
    void TearDown() override { std::system(("rm -rf " + folder_).c_str()); }

    void Write(const std::string& prmName, const std::string& prmText)
    {
        std::ofstream(folder_ + "/" + prmName) << prmText;
    }
    // Each call asks for the Broken base again through the configuration file.
    DXParser* Load() { return DXAccessParser(&transaction_, L"Broken").GetParser(Config(), false); }
    HCString Config() const { return HCString::FromUtf8(folder_ + "/Ostrel.ini"); }
    HCString KbFile() const { return HCString::FromUtf8(folder_ + "/rules/broken.pl"); }

    std::string folder_;
    DXTransaction transaction_;
};

TEST_F(DXLoadTest, RefusedUntilCorrectedThenAcceptedWithoutRestart)
{
    DXLogCapture log;
    // The relative path in the ini is resolved against the ini's own folder.
    EXPECT_EQ(DXAccessParser::FindFile(Config(), L"Broken"), KbFile());
    // broken.pl does not exist yet, so the first refusal is the "not found" one.
    EXPECT_EQ(Load(), nullptr);
    EXPECT_TRUE(log.Has(DX_LOAD_FAILED, L"knowledge base Broken not found: " + KbFile()));

    struct Step
    {
        const char* text;
        int code;
        HCString logged;
    } steps[] = {
        {"good(1).\n\nbad(X) :- X = .\n", DX_SYNTAX_ERROR,
         L"): Syntax error: Unbalanced operator at " + KbFile() + L" line 3"},
        {"good(1).\n:- fail.\n", DX_SYNTAX_ERROR,
         L"Goal (directive) failed: kb_Broken:fail at " + KbFile() + L" line 2"},
        {"good(1).\nmove(X) :- 'EchoInr'(X, _).\n", DX_LOAD_FAILED,
         L"call of the undefined predicate 'EchoInr'/2 at " + KbFile() + L" line 2"},
    };
    for (const Step& step : steps)
    {
        Write("rules/broken.pl", step.text);
        EXPECT_EQ(Load(), nullptr) << step.text;
        EXPECT_TRUE(log.Has(step.code, step.logged)) << step.text;
        EXPECT_TRUE(log.Has(DX_LOAD_FAILED, L"knowledge base Broken refused")) << step.text;
        // Nothing of a refused base stays behind.
        DXGoalOutcome probe = RunGoal(transaction_, SampleParser(transaction_), L"kb_Broken:good(X)");
        // Asked through the sample parser, kb_Broken:good(X) must raise instead of answering 1,
        // which shows that good/1 of the refused file is gone.
        EXPECT_TRUE(probe.exception) << step.text;
    }

    // The corrected file calls EchoInt, which gives 41 back as B.
    Write("rules/broken.pl", "good(1).\nmove(X, Y) :- 'EchoInt'(X, Y).\n");
    DXParser* parserP = Load();
    ASSERT_NE(parserP, nullptr);
    EXPECT_EQ(RunGoal(transaction_, parserP, L"good(A), move(41, B)", {L"A", L"B"}).outputs,
              (std::vector<HCString>{L"1", L"41"}));
    // Loaded once: a later change of the file is not read again.
    Write("rules/broken.pl", "good(2).\n");
    // The same parser pointer comes back, and good(A) still answers 1 rather than 2.
    EXPECT_EQ(Load(), parserP);
    EXPECT_EQ(RunGoal(transaction_, parserP, L"good(A)", {L"A"}).outputs, (std::vector<HCString>{L"1"}));
}

// Another user may write a shared folder: a base is read from exactly the file named (never an
// "X.pl" beside an "X"), and what it includes, consults or loads from such a folder, or through a
// link, is refused and named, so none of it runs.
TEST_F(DXLoadTest, WhatABaseLoadsComesOnlyFromPlacesNobodyElseCouldHaveWritten)
{
    // The marker file appears only if intruding code runs, so its absence shows that none of it
    // was loaded.
    const std::string marker = folder_ + "/ran";
    const std::string intruding = ":- open('" + marker + "', write, S), close(S).\n";
    // Mode 1777 makes the folder writable by every user, with the sticky bit, which is the
    // condition the loader must refuse.
    std::system(("mkdir -p " + folder_ + "/shared && chmod 1777 " + folder_ + "/shared").c_str());
    Write("shared/helper.pl", intruding);
    Write("rules/helper.pl", "helped(1).\n");
    Write("rules/linked.pl", "helped(1).\n");
    // link.pl is a symbolic link to a harmless file in the base's own folder, and it is refused
    // all the same.
    std::system(("ln -s linked.pl " + folder_ + "/rules/link.pl").c_str());

    Write("Ostrel.ini", "[KnowledgeBases]\nIncluding=rules/including.pl\nExact=rules/exact\n");
    const auto including = [&]
    { return DXAccessParser(&transaction_, L"Including").GetParser(Config(), false); };
    Write("rules/exact", "good(1).\n");
    // The file named exact has no extension; exact.pl beside it holds the intruding directive and
    // must not be read instead of it or as well as it.
    Write("rules/exact.pl", intruding);
    DXParser* parserP = DXAccessParser(&transaction_, L"Exact").GetParser(Config(), false);
    ASSERT_NE(parserP, nullptr);
    EXPECT_EQ(RunGoal(transaction_, parserP, L"good(A)", {L"A"}).outputs, (std::vector<HCString>{L"1"}));
    EXPECT_FALSE(std::ifstream(marker).good()) << "the .pl beside the named file was loaded";

    const HCString shared = HCString::FromUtf8(folder_ + "/shared/helper.pl");
    const HCString link = HCString::FromUtf8(folder_ + "/rules/link.pl");
    struct Case
    {
        std::string directive;
        HCString named;
        const wchar_t* reason;
    } cases[] = {
        {":- include('../shared/helper').", shared, L"may be written by others; refused"},
        {":- consult('../shared/helper').", shared, L"may be written by others; refused"},
        {":- ensure_loaded('../shared/helper').", shared, L"may be written by others; refused"},
        {":- [link].", link, L"is a symbolic link; refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.directive);
        DXLogCapture log;
        // The directive comes before good(1), and the whole base is refused although its clause is
        // sound.
        Write("rules/including.pl", c.directive + "\ngood(1).\n");
        EXPECT_EQ(including(), nullptr);
        EXPECT_TRUE(log.Has(DX_LOAD_FAILED, L"knowledge base Including refused"));
        // A single log entry that holds both the file's name and the reason is enough; the order
        // of the entries is not relied on.
        bool named = false;
        for (const DXLogEntry& entry : log.Entries())
        {
            const std::wstring& text = entry.text.str();
            named = named || (text.find(c.named.str()) != std::wstring::npos &&
                              text.find(c.reason) != std::wstring::npos);
        }
        EXPECT_TRUE(named) << "the refusal does not name " << c.named.ToUtf8();
        EXPECT_FALSE(std::ifstream(marker).good());
    }
    // What a base loads from its own folder loads.
    Write("rules/including.pl", ":- include(helper).\ngood(1).\n");
    EXPECT_NE(including(), nullptr);
}
} // namespace
