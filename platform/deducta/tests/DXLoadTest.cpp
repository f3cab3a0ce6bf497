// Loading knowledge bases: the configured file, refusals with their place logged, and a retry
// that takes the corrected file without a restart.
#include "DXTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
class DXLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/deducta-load-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::system(("mkdir -p " + folder_ + "/rules").c_str());
        Write("Ostrel.ini", "[KnowledgeBases]\nBroken=rules/broken.pl\n");
        SampleParser(transaction_);
    }
    void TearDown() override { std::system(("rm -rf " + folder_).c_str()); }

    void Write(const std::string& prmName, const std::string& prmText)
    {
        std::ofstream(folder_ + "/" + prmName) << prmText;
    }
    DXParser* Load() { return DXAccessParser(&transaction_, L"Broken").GetParser(Config(), false); }
    HCString Config() const { return HCString::FromUtf8(folder_ + "/Ostrel.ini"); }
    HCString KbFile() const { return HCString::FromUtf8(folder_ + "/rules/broken.pl"); }

    std::string folder_;
    DXTransaction transaction_;
};

TEST_F(DXLoadTest, RefusedUntilCorrectedThenAcceptedWithoutRestart)
{
    DXLogCapture log;
    EXPECT_EQ(DXAccessParser::FindFile(Config(), L"Broken"), KbFile());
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
        EXPECT_TRUE(probe.exception) << step.text;
    }

    Write("rules/broken.pl", "good(1).\nmove(X, Y) :- 'EchoInt'(X, Y).\n");
    DXParser* parserP = Load();
    ASSERT_NE(parserP, nullptr);
    EXPECT_EQ(RunGoal(transaction_, parserP, L"good(A), move(41, B)", {L"A", L"B"}).outputs,
              (std::vector<HCString>{L"1", L"41"}));
    // Loaded once: a later change of the file is not read again.
    Write("rules/broken.pl", "good(2).\n");
    EXPECT_EQ(Load(), parserP);
    EXPECT_EQ(RunGoal(transaction_, parserP, L"good(A)", {L"A"}).outputs, (std::vector<HCString>{L"1"}));
}
} // namespace
