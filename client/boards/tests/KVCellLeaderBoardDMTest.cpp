/*
 * Tests the Cell Leader Board data module against the fixture's fake server: loading a day's board
 * document (its stamp, flow-line layout and kanbans), completing bare reason codes from the
 * server's reason list, where the cache file lives and when it goes, change calls that send and
 * replace the document stamp or show a refusal, loads that raise rather than show errors, and the
 * timed check that finds the board stale. The module is created lazily by Module(), so each test
 * can first arrange the fake's answers and the fixture's state before the constructor runs.
 */
#include "testsupport/BoardPoll.h"
#include "testsupport/CellLeaderFixture.h"

#include "boards/KVCellLeaderBoard_DM.h"
#include "com/Bstr.h"
#include "vcl/rtl/Program.h"

#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A stamp other than the document's, 15:00 on the board day, so a successful change can be seen to
// replace TimeStamp.
const TDateTime kNewStamp = kBoardDay + EncodeTime(15, 0, 0, 0);
const HRESULT kUnknownCell = static_cast<HRESULT>(0x800C0101u);

// Error details the fake attaches to a refusal: the tests expect the description C9 on a second
// line after the client's own text, and the source, help file and help context to reach a raised
// exception unchanged.
ErrorDetails UnknownCellInfo()
{
    ErrorDetails info;
    info.source = L"Ostrel.OstrelManager.1";
    info.description = L"C9";
    info.helpFile = L"ostrel.hlp";
    info.helpContext = 12;
    return info;
}

class CellLeaderDataModuleTest : public CellLeaderFixture
{
protected:
    // Created on first use and kept until the test ends or module_ is reset; the cache test resets
    // it to check what destruction removes.
    TKVCellLeaderBoardDataModule& Module()
    {
        if (!module_)
        {
            module_.reset(Forms::Create<TKVCellLeaderBoardDataModule>(nullptr));
        }
        return *module_;
    }
    // Loads the board of cell C1 on the fixture's day; the other arguments are the same in every
    // test.
    void Load() { Module().GetGraphData(L"C1", 10, kBoardDay, 0); }

    std::unique_ptr<TKVCellLeaderBoardDataModule> module_;
};

} // namespace

TEST_F(CellLeaderDataModuleTest, LoadReadsTheStampTheLinesAndTheKanbans)
{
    Load();
    EXPECT_DOUBLE_EQ(Module().TimeStamp, kDocumentStamp);
    // A load starts the refresh check every 3000 ms.
    EXPECT_EQ(Module().NeedRefreshCheckTimer->Interval(), 3000u);
    EXPECT_TRUE(Module().NeedRefreshCheckTimer->Enabled());
    const FakeOstrelCall& call = fake->LastCall(L"GenerateCLB");
    EXPECT_EQ(BstrToWide(call.Arguments.at(0).bstrVal), L"C1");
    EXPECT_DOUBLE_EQ(call.Arguments.at(1).date, kBoardDay);

    std::vector<std::tuple<int, double, double, int>> lines;
    while (Module().ReadNextLayoutLine())
    {
        const TKVCellLeaderLayoutInfo& l = Module().LayoutInfo;
        lines.emplace_back(l.No, l.CompCapacity, l.CellCapacity, l.NbFlowLine);
    }
    EXPECT_EQ(lines, (std::vector<std::tuple<int, double, double, int>>{{1, 1.5, 16, 2}, {2, 0.25, 16, 2}}));
    Module().ResetLayout();
    ASSERT_TRUE(Module().ReadNextLayoutLine());
    EXPECT_EQ(Module().LayoutInfo.No, 1);

    struct Expected
    {
        String id;
        TKVKanbanStatus status;
        String reason;
        int flowLine;
        bool late;
        TKVKanbanKind kind;
        TKVReplenishmentType category;
    };
    // Kanbans come in document order. An attribute missing from an element keeps the value read
    // for the kanban before, which is why K5 repeats K4 and Quantity and DueDate still hold K4's
    // values after the walk.
    const Expected expected[] = {
        {L"K1", kvksReleased, L"", 1, false, kvkkProductionOneTime, kvrtNormal},
        {L"K2", kvksInProcess, L"", 2, true, kvkkProductionOneTime, kvrtTemporary},
        // The code alone when there is no description.
        {L"K3", kvksEmpty, L"R1", 0, false, kvkkPurchaseOneTime, kvrtNormal},
        // The description in place of the code (with the writer's escapes decoded); 99 is unknown.
        {L"K4", kvksUnknown, L"Waiting & <seeing> \"x\"", 0, false, kvkkProductionReplenishment, kvrtNoFill},
        // Only id and sequence: everything else is K4's; no Status reads as unknown.
        {L"K5", kvksUnknown, L"Waiting & <seeing> \"x\"", 0, false, kvkkProductionReplenishment, kvrtNoFill},
    };
    for (const Expected& e : expected)
    {
        ASSERT_TRUE(Module().ReadNextKanban()) << e.id;
        const TKVCellLeaderKanban& k = Module().Kanban;
        EXPECT_EQ(k.KanbanId, e.id);
        EXPECT_EQ(k.Status, e.status) << e.id;
        EXPECT_EQ(k.ReasonCode, e.reason) << e.id;
        EXPECT_EQ(k.FlowLine, e.flowLine) << e.id;
        EXPECT_EQ(k.Late, e.late) << e.id;
        EXPECT_EQ(k.Kind, e.kind) << e.id;
        EXPECT_EQ(k.Category, e.category) << e.id;
    }
    EXPECT_DOUBLE_EQ(Module().Kanban.Quantity, 3) << "kept from K4";
    EXPECT_DOUBLE_EQ(Module().Kanban.DueDate, EncodeDate(2006, 3, 5));
    EXPECT_FALSE(Module().ReadNextKanban()) << "the Comment element ends the walk before K6";
}

TEST_F(CellLeaderDataModuleTest, ACodeWithoutDescriptionTakesItFromTheReasonListOnceALoad)
{
    // The SQL back end keeps no reason codes in memory: its document gives K3's code R1 alone.
    fake->Answer(
        L"GetAllReasonCodes",
        {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllReasonCodesData>\r\n"
                                      L"\t<ReasonCode Code=\"R1\" Description=\"Supplier delay\"/>\r\n"
                                      L"\t<ReasonCode Code=\"R2\" Description=\"Other\"/>\r\n"
                                      L"</GetAllReasonCodesData>\r\n")}});
    // Each load asks for the reason list once, so after load n the count is n; R1 takes its
    // description from the list, while K4 and K5 keep the text their elements carry.
    for (int load = 1; load <= 2; ++load)
    {
        Load();
        std::vector<String> reasons;
        while (Module().ReadNextKanban())
        {
            reasons.push_back(Module().Kanban.ReasonCode);
        }
        EXPECT_EQ(reasons, (std::vector<String>{L"", L"", L"Supplier delay", L"Waiting & <seeing> \"x\"",
                                                L"Waiting & <seeing> \"x\""}))
            << "the document's own description wins";
        EXPECT_EQ(fake->CountOf(L"GetAllReasonCodes"), load);
    }

    // Without the list the code stays.
    fake->Fail(L"GetAllReasonCodes", static_cast<HRESULT>(0x800C0117u), ErrorDetails{});
    Load();
    Module().ReadNextKanban();
    Module().ReadNextKanban();
    ASSERT_TRUE(Module().ReadNextKanban());
    EXPECT_EQ(Module().Kanban.ReasonCode, L"R1");
}

TEST_F(CellLeaderDataModuleTest, CacheFileLivesInTheUsersFolderUntilTheNextLoadOrTheEnd)
{
    // The expected cache folder is derived from the fixture's home folder.
    const fs::path cache = CacheFolderOf(home);
    Load();
    const fs::path first = StringToUtf8(Module().CacheFileName());
    EXPECT_EQ(first.parent_path(), cache);
    // rfind with position 0 tests for the prefix: the file name begins with CellLeaderData.
    EXPECT_EQ(first.filename().string().rfind("CellLeaderData.", 0), 0u);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_NE(first.parent_path(), fs::path(StringToUtf8(ProgramFolder())).lexically_normal());

    // A second load within the same second still leaves one file; two seconds later (2/86400 of a
    // day) the third load removes the first file and writes its own, again one in all.
    Load(); // in the same second
    EXPECT_EQ(FilesIn(cache), 1u);
    clock.Set(Now() + 2.0 / 86400);
    Load();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(FilesIn(cache), 1u);

    // Destroying the module deletes the last file it wrote.
    module_.reset();
    EXPECT_EQ(FilesIn(cache), 0u);
}

TEST_F(CellLeaderDataModuleTest, ChangesReplaceTheStampOrShowTheRefusalAndKeepIt)
{
    // Each case names the fake method, the out-parameters it answers with, and the module call,
    // which returns whether the change was made.
    struct Case
    {
        const wchar_t* method;
        std::map<std::wstring, ::Variant> outs;
        std::function<bool(TKVCellLeaderBoardDataModule&)> run;
    };
    TKVKanbanStatus status = kvksUnknown;
    int statusCode = 0;
    int unit = 0;
    double duration = 0, completed = 0;
    // The calls write their outputs into these shared locals, checked after the loop; duration is
    // written by both HoldKanban (45) and CompleteQuantity (1.5), so the last case's 1.5 is what
    // remains.
    const std::vector<Case> cases = {
        {L"ScheduleKanban",
         {{L"prmKanbanStatus", ::Variant(int32_t(30))}},
         [&](TKVCellLeaderBoardDataModule& m) { return m.ScheduleKanban(L"K1", 1, 2, 1.5, statusCode); }},
        {L"HoldKanban",
         {{L"prmDuration", ::Variant(45.0)},
          {L"prmTimeUnit", ::Variant(int32_t(20))},
          {L"prmKanbanStatus", ::Variant(int32_t(20))}},
         [&](TKVCellLeaderBoardDataModule& m)
         { return m.HoldKanban(L"K1", 1, 1, L"R1", status, duration, unit); }},
        {L"CompletedQuantity",
         {{L"prmDuration", ::Variant(1.5)}, {L"prmCompleteDurationP", ::Variant(0.5)}},
         [&](TKVCellLeaderBoardDataModule& m)
         { return m.CompleteQuantity(L"K1", 1, 2, 1, duration, completed); }},
        {L"CompleteKanban",
         {},
         [&](TKVCellLeaderBoardDataModule& m) { return m.CompleteKanban(L"K1", 1, 10); }},
    };
    Load();
    for (const Case& c : cases)
    {
        // Every answer carries the new stamp; TimeStamp is reset first so the stamp sent is the
        // document's and the replacement is visible.
        auto outs = c.outs;
        outs[L"prmTimeStamp"] = ::Variant::Date(kNewStamp);
        fake->Answer(c.method, outs);
        Module().TimeStamp = kDocumentStamp;
        EXPECT_TRUE(c.run(Module())) << c.method;
        EXPECT_DOUBLE_EQ(fake->LastCall(c.method).Arguments.back().date, kDocumentStamp) << c.method;
        EXPECT_DOUBLE_EQ(Module().TimeStamp, kNewStamp) << c.method;

        // The same call refused: it returns false, the stamp stays, and the message is the
        // client's text with the description C9 below it; Succeed clears the refusal for the next
        // case.
        fake->Fail(c.method, kUnknownCell, UnknownCellInfo());
        EXPECT_FALSE(c.run(Module())) << c.method;
        EXPECT_DOUBLE_EQ(Module().TimeStamp, kNewStamp) << c.method << " keeps the stamp when refused";
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().Text, L"Error: Unknown Production Cell.\r\nC9") << c.method;
        fake->Succeed(c.method);
    }
    // ScheduleKanban's status comes back as the raw 30, HoldKanban's 20 as kvksReleased, and the
    // time unit 20 unchanged.
    EXPECT_EQ(statusCode, 30);
    EXPECT_EQ(status, kvksReleased);
    EXPECT_DOUBLE_EQ(duration, 1.5);
    EXPECT_DOUBLE_EQ(completed, 0.5);
    EXPECT_EQ(unit, 20);
    // The module inserts the board day as the second argument; the 2 given to ScheduleKanban
    // reaches the server as the fifth.
    const FakeOstrelCall& schedule = fake->LastCall(L"ScheduleKanban");
    EXPECT_DOUBLE_EQ(schedule.Arguments.at(1).date, kBoardDay);
    EXPECT_EQ(schedule.Arguments.at(4).lVal, 2);

    // RescheduleFlowLine reports a refusal by false and by exactly one more message.
    EXPECT_TRUE(Module().RescheduleFlowLine(2));
    fake->Fail(L"RescheduleFlowLine", kUnknownCell, UnknownCellInfo());
    const std::size_t shown = dialogs.Messages().size();
    EXPECT_FALSE(Module().RescheduleFlowLine(2));
    EXPECT_EQ(dialogs.Messages().size(), shown + 1);
}

// Unlike the change calls, a load and the flow-line count raise the refusal as an EOleException
// carrying the client's text and the server's error details, and show nothing.
TEST_F(CellLeaderDataModuleTest, LoadAndFlowLineCountRaiseTheClientsText)
{
    const std::function<void(TKVCellLeaderBoardDataModule&)> calls[] = {
        [](TKVCellLeaderBoardDataModule& m) { m.GetGraphData(L"C9", 10, kBoardDay, 0); },
        [](TKVCellLeaderBoardDataModule& m) { m.GetNbFlowLine(L"K1", 1); },
    };
    fake->Fail(L"GenerateCLB", kUnknownCell, UnknownCellInfo());
    fake->Fail(L"GetNbFlowLine", kUnknownCell, UnknownCellInfo());
    for (const auto& call : calls)
    {
        try
        {
            call(Module());
            // Reached only when the call raised nothing.
            ADD_FAILURE() << "no error";
        }
        catch (const EOleException& error)
        {
            EXPECT_EQ(error.Message(), L"Error: Unknown Production Cell.\r\nC9");
            EXPECT_EQ(error.ErrorCode, kUnknownCell);
            EXPECT_EQ(error.Source, L"Ostrel.OstrelManager.1");
            EXPECT_EQ(error.HelpFile, L"ostrel.hlp");
            EXPECT_EQ(error.HelpContext, 12);
        }
    }
    EXPECT_TRUE(dialogs.Messages().empty()) << "raised, not shown";

    // Once the refusal is cleared the count returns the fixture's answer.
    fake->Succeed(L"GetNbFlowLine");
    EXPECT_EQ(Module().GetNbFlowLine(L"K1", 1), 2);
}

TEST_F(CellLeaderDataModuleTest, StaleCheckStopsOnceStaleAndNeverStartsWithoutNeedRefresh)
{
    std::vector<bool> events;
    // The handler records each Stale value passed, so the vector shows every notification in
    // order.
    Module().OnNeedRefresh = [&](TObject*, bool Stale) { events.push_back(Stale); };
    Load();
    // A load notifies once, with false.
    EXPECT_EQ(events, std::vector<bool>{false});

    // A failed check is not stale and notifies nothing.
    fake->Fail(L"CellNeedRefresh", E_FAIL);
    ASSERT_TRUE(PollOnce(Module()));
    EXPECT_FALSE(Module().Stale()) << "an error is not stale";
    fake->Succeed(L"CellNeedRefresh");
    fake->Answer(L"CellNeedRefresh", {{L"prmResP", ::Variant(int32_t(1))}});
    // The first answer of 1 marks the board stale and notifies true; the next poll sends no check,
    // so the count is 2: the failed one and the stale one.
    ASSERT_TRUE(PollOnce(Module()));
    ASSERT_TRUE(PollOnce(Module()));
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 2);
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
    const FakeOstrelCall& check = fake->LastCall(L"CellNeedRefresh");
    // The check sends 1 as its third argument and the document's stamp as its fourth.
    EXPECT_EQ(check.Arguments.at(2).lVal, 1);
    EXPECT_DOUBLE_EQ(check.Arguments.at(3).date, kDocumentStamp);

    // A new load clears Stale; with the main window's NeedRefresh off, a load leaves the check
    // timer disabled.
    Load();
    EXPECT_FALSE(Module().Stale());
    mainWindow->NeedRefresh = false;
    Load();
    EXPECT_FALSE(Module().NeedRefreshCheckTimer->Enabled());
}
