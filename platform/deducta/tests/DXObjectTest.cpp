// Object values: class checks, out arguments, owned storage and printing.
#include "DXTestSupport.h"
#include "deducta/DXCPPFunctionNArg.h"
#include "deducta/DXCPPObjectHolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
class DXObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test runs against the same sample parser, with a fresh registry as Reg.
        parserP_ = SampleParser(transaction_);
        ASSERT_NE(parserP_, nullptr);
        // Values dropped by earlier tests go first, so that each test counts its own.
        Collect(transaction_, parserP_);
    }

    // Reg is bound only when the text names it, because binding a name the goal lacks throws. The
    // outputs vector is sized before any binding so that the addresses handed to the binds stay
    // valid.
    DXGoalOutcome Run(const HCString& prmText, const std::vector<HCString>& prmOutputs = {})
    {
        DXGoalOutcome outcome;
        try
        {
            DXAPIGoal goal(&transaction_, parserP_, prmText);
            DXCPPObjectHolder<SampleRegistry> registry(&registry_, false);
            const std::vector<HCString>& names = goal.GetVariableNames();
            if (std::find(names.begin(), names.end(), HCString(L"Reg")) != names.end())
                DXAPIBindGenericInputTerm(&goal, L"Reg", L"CPPObjectP", &registry);
            outcome.outputs.resize(prmOutputs.size());
            for (std::size_t i = 0; i < prmOutputs.size(); ++i)
                DXAPIBindGenericOutputTerm(&goal, prmOutputs[i], L"STRING", &outcome.outputs[i]);
            DXAPISolutionSet solutions = goal.Resolve();
            outcome.size = solutions.Size();
            // First writes the outputs; when there is no solution they stay empty.
            solutions.First();
        }
        catch (const DXAPIGoalException& e)
        {
            outcome.exception = e.Msg();
        }
        return outcome;
    }

    static void Collect(DXTransaction& prmTransaction, DXParser* prmParserP)
    {
        // The runtime may keep a reference to the atom it made last; a fresh atom takes its place.
        RunGoal(prmTransaction, prmParserP, L"garbage_collect, garbage_collect_atoms");
        // The atom collection in this second goal frees whatever the first run left as the
        // runtime's latest atom.
        RunGoal(prmTransaction, prmParserP, L"gensym(dx_test_, _), garbage_collect_atoms");
    }

    DXTransaction transaction_;
    DXParser* parserP_ = nullptr;
    SampleRegistry registry_;
};

TEST_F(DXObjectTest, BaseValueHoldingSubclassAnswersSubclassMethod)
{
    // Item.Find gives P1 as an Item value. Part.GetWeight still accepts it because the object is a
    // Part, and answers 2.5.
    DXGoalOutcome outcome = Run(
        L"'Item.Find'(Reg, \"P1\", I, _, true), 'Part.GetWeight'(I, W), 'Item.GetCode'(I, C)", {L"W", L"C"});
    ASSERT_FALSE(outcome.exception) << outcome.exception->ToUtf8();
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"2.5");
    EXPECT_EQ(outcome.outputs[1], L"P1");
}

TEST_F(DXObjectTest, ClassChecksRefuseForeignAndNullObjects)
{
    struct Case
    {
        const wchar_t* goal;
        const wchar_t* message;
    } cases[] = {
        // an item that is no part
        {L"'Item.Find'(Reg, \"I1\", I, _, true), 'Part.GetWeight'(I, _)",
         L"-2147467259||a Item is not a Part"},
        // an unrelated object
        {L"'CreateBin'(B), 'Item.GetCode'(B, _)", L"-2147467259||a Bin is not a Item"},
        {L"'Item.GetCode'(null, _)", L"-2147467259||null where a Item is needed"},
        {L"'Item.GetCode'(\"I1\", _)", L"-2147467259||the object of Item.GetCode: an object expected"},
    };
    // Each message must open with the code and the wording built from the type names as they
    // stand, for example "a Item".
    for (const Case& c : cases)
    {
        DXGoalOutcome outcome = Run(c.goal);
        ASSERT_TRUE(outcome.exception) << HCString(c.goal).ToUtf8();
        EXPECT_EQ(outcome.exception->Find(c.message), 0u) << outcome.exception->ToUtf8();
    }
}

TEST_F(DXObjectTest, SameObjectIsSameValue)
{
    // == compares object values: two lookups of I1 give the same term, while I1 and P1 differ.
    EXPECT_EQ(Run(L"'Item.Find'(Reg, \"I1\", A, _, true), 'Item.Find'(Reg, \"I1\", B, _, true), A == B").size,
              1);
    EXPECT_EQ(Run(L"'Item.Find'(Reg, \"I1\", A, _, true), 'Item.Find'(Reg, \"P1\", B, _, true), A == B").size,
              0);
    EXPECT_EQ(Run(L"'Item.Find'(Reg, \"P1\", A, _, true), 'Item.SameAs'(A, A, true)").size, 1);
    // A bound out argument is compared: the same item passes, another fails.
    EXPECT_EQ(Run(L"'Item.Find'(Reg, \"I1\", A, _, true), 'Item.Find'(Reg, \"I1\", A, _, true)").size, 1);
    // A's Item.Find argument is already bound, so the found item is compared with it; a different
    // item fails the goal instead of overwriting A.
    EXPECT_EQ(Run(L"'Item.Find'(Reg, \"I1\", A, _, true), 'Item.Find'(Reg, \"P1\", A, _, true)").size, 0);
}

TEST_F(DXObjectTest, OutArgumentsFilledOrCompared)
{
    // The four out arguments come back as ab, cde, 2 and true.
    DXGoalOutcome outcome = Run(L"'Split'(\"ab:cde\", H, T, C, R)", {L"H", L"T", L"C", L"R"});
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs, (std::vector<HCString>{L"ab", L"cde", L"2", L"true"}));
    // Bound out arguments act as checks: matching values pass, and zz fails the goal without
    // raising.
    EXPECT_EQ(Run(L"'Split'(\"ab:cde\", \"ab\", _, 2, true)").size, 1);
    EXPECT_EQ(Run(L"'Split'(\"ab:cde\", \"zz\", _, _, _)").size, 0);
    // An unknown code still succeeds: the item is null, the message is filled in and the flag
    // reads false.
    outcome = Run(L"'Item.Find'(Reg, \"X9\", I, M, R)", {L"I", L"M", L"R"});
    EXPECT_EQ(outcome.outputs, (std::vector<HCString>{L"null", L"The item X9 does not exist!", L"false"}));
}

TEST_F(DXObjectTest, OwnedVectorEmptiedInPlaceThenReadsNull)
{
    int freedBefore = SampleBin::freed;
    // ClearBin frees the bin's storage in place, which raises freed by one. EchoItem's null is
    // then compared with the bound B and matches, because the emptied value reads as null.
    DXGoalOutcome outcome =
        Run(L"'CreateBin'(B), 'Bin.Add'(B, 3, N), 'ClearBin'(B), 'EchoItem'(null, B)", {L"N"});
    ASSERT_FALSE(outcome.exception) << outcome.exception->ToUtf8();
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"3");
    EXPECT_EQ(SampleBin::freed, freedBefore + 1);
    // The emptied value is null to every routine now, and is not freed again when collected.
    EXPECT_EQ(Run(L"'CreateBin'(B), 'ClearBin'(B), 'Bin.Size'(B, _)")
                  .exception.value_or(L"")
                  .Find(L"-2147467259||null where a Bin is needed"),
              0u);
    // Only the bin of the second run is freed now. The bin cleared in the first run is not freed
    // again, so the count rises by exactly two in all.
    Collect(transaction_, parserP_);
    EXPECT_EQ(SampleBin::freed, freedBefore + 2);
}

TEST_F(DXObjectTest, DroppedVectorFreedWhenCollected)
{
    int freedBefore = SampleBin::freed;
    // Both bins are dropped when the goal ends, yet neither is freed until the atoms are
    // collected.
    ASSERT_EQ(Run(L"'CreateBin'(B), 'Bin.Add'(B, 2, _), 'CreateBin'(C), 'Bin.Size'(C, 0)").size, 1);
    EXPECT_EQ(SampleBin::freed, freedBefore);
    Collect(transaction_, parserP_);
    EXPECT_EQ(SampleBin::freed, freedBefore + 2);
}

TEST_F(DXObjectTest, PrintWritesHolderTextAndNeverThrows)
{
    // The item prints through its holder as <Item>, and the null atom prints as null.
    DXGoalOutcome outcome = Run(L"'Item.Find'(Reg, \"I1\", I, _, _), format(string(S), \"~w\", [I]), "
                                L"format(string(N), \"~w\", [null])",
                                {L"S", L"N"});
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"<Item>");
    EXPECT_EQ(outcome.outputs[1], L"null");
}

TEST_F(DXObjectTest, PrintUsesTheTypesHolderAndSurvivesItsFailure)
{
    // The bin of size 2 prints with the Bin type's own text. For the bin of 101 that text fails,
    // and the printer falls back to <Bin> instead of raising.
    DXGoalOutcome outcome = Run(L"'CreateBin'(B), 'Bin.Add'(B, 2, _), format(string(S), \"~w\", [B]), "
                                L"'CreateBin'(C), 'Bin.Add'(C, 101, _), format(string(T), \"~w\", [C])",
                                {L"S", L"T"});
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"Bin\nSize = 2\n");
    EXPECT_EQ(outcome.outputs[1], L"<Bin>");
}

TEST_F(DXObjectTest, ValidityMarksTravelWithTheValue)
{
    SampleItem* itemP = registry_.Find(L"I1");
    // The two holders hold one item and differ only in marks: marked has DX_MARK_VALID cleared.
    DXCPPObjectHolder<SampleItem> marked(itemP, false);
    marked.SetMark(DX_MARK_VALID, false);
    DXCPPObjectHolder<SampleItem> plain(itemP, false);
    auto run = [&](const HCString& prmText)
    {
        DXGoalOutcome outcome;
        try
        {
            DXAPIGoal goal(&transaction_, parserP_, prmText);
            DXCPPObjectHolder<SampleRegistry> registry(&registry_, false);
            DXAPIBindGenericInputTerm(&goal, L"Reg", L"CPPObjectP", &registry);
            DXAPIBindGenericInputTerm(&goal, L"Marked", L"CPPObjectP", &marked);
            DXAPIBindGenericInputTerm(&goal, L"Plain", L"CPPObjectP", &plain);
            outcome.size = goal.Resolve().Size();
        }
        catch (const DXAPIGoalException& e)
        {
            outcome.exception = e.Msg();
        }
        return outcome;
    };
    // The same object with the same marks is the same value; other marks make another value.
    EXPECT_EQ(run(L"'Item.Find'(Reg, \"I1\", I, _, _), I == Plain, Marked \\== Plain").size, 1);
    // Reg = Reg and Plain = Plain only put those names into the text, which the run's
    // unconditional binds require. Item.GetCode then refuses the Marked item.
    DXGoalOutcome refused = run(L"Reg = Reg, Plain = Plain, 'Item.GetCode'(Marked, _)");
    ASSERT_TRUE(refused.exception);
    EXPECT_EQ(*refused.exception, L"-2147467259||a Item marked invalid");
}

TEST_F(DXObjectTest, RegistryListsRoutinesWithCodesAndDirections)
{
    bool sawFind = false;
    bool sawJoin = false;
    for (const DXRoutineInfo& info : DXParser::GetRoutines())
    {
        if (info.predicateName == L"Item.Find")
        {
            sawFind = true;
            EXPECT_EQ(info.className, L"Item");
            EXPECT_EQ(info.shape, DXRoutineInfo::StaticMethod);
            // The codes are DXValue kinds: 15 object, 11 string, 1 bool. The directions follow the
            // parameter declarations.
            EXPECT_EQ(info.codes, (std::vector<int>{15, 11, 15, 11, 1}));
            EXPECT_EQ(info.directions,
                      (std::vector<DXDirection>{DXDirection::In, DXDirection::In, DXDirection::Out,
                                                DXDirection::Out, DXDirection::Out}));
            EXPECT_EQ(info.arity, 5);
        }
        if (info.predicateName == L"Join")
        {
            sawJoin = true;
            EXPECT_TRUE(info.variableArgs);
            EXPECT_EQ(info.arity, 3);
        }
        if (info.predicateName == L"Part.GetWeight")
        {
            // Part.GetWeight lists only the REAL code 7 against an arity of 2.
            EXPECT_EQ(info.codes, (std::vector<int>{7}));
            EXPECT_EQ(info.arity, 2);
        }
    }
    EXPECT_TRUE(sawFind);
    EXPECT_TRUE(sawJoin);
    // The registry is fixed once a base has loaded.
    EXPECT_FALSE(DXParser::AddCppFunction(new DXCPPFunction1Arg(
        L"Late", +[](int x) { return x; })));
}

TEST_F(DXObjectTest, VariadicFunctionTakesFurtherValuesAsList)
{
    // The further values arrive as one list, and each is written as its engine text: 7 as an
    // integer, 2.5, and the date as 2024/01/31. They are joined with the separator.
    DXGoalOutcome outcome = Run(L"'Join'(T, \"/\", [\"A\", 7, 2.5, date(2024, 1, 31)])", {L"T"});
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"A/7/2.5/2024/01/31");
}
} // namespace
