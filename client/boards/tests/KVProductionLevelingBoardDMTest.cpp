// The Production Leveling Board's data module on the fake server: the document's days and
// kanbans, the grid's kanbans of a day and kind, the outcome texts of a move, and the stale check.
#include "testsupport/BoardPoll.h"
#include "testsupport/FakeMainWindowFixture.h"

#include "boards/KVProductionLevelingBoard_DM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/db/TField.h"
#include "vcl/rtl/DateTime.h"

#include <filesystem>
#include <vector>

namespace
{
// Three days in the writer's shape: a working day with two one-time kanbans and a replenishment
// kanban, a day without capacity in its short empty form, and a day of one-time kanbans only.
const String kBoard =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    L"<PLBData TimeStamp=\"2006/03/01 14:05:09\">\r\n"
    L"\t<Day Date=\"2026/12/15\" TotRequiredOT=\"3.5\" NetRequiredOT=\"2\" NetAvailableOT=\"10.5\" "
    L"ConsumedOT=\"1.5\" TotRequiredREP=\"4\" NetRequiredREP=\"3\" NetAvailableREP=\"3\" ConsumedREP=\"1\" "
    L"NetRequired=\"5\" NetAvailable=\"13.5\" Consumed=\"2.5\" TotalCapacity=\"16\" "
    L"PercentOfReplenishment=\"25\" "
    L"FlowLineCount=\"2\">\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K1\" SeqNo=\"1\" Status=\"10\" QtyCompleted=\"1\" "
    L"RemainingQty=\"4\" "
    L"Quantity=\"5\" ScheduledDate=\"2026/12/15\" SalesOrderPriority=\"P1\" PriorityDescription=\"Rush\" "
    L"Duration=\"1.5\" StartDate=\"2026/12/01\" DueDate=\"2026/12/20\" Item=\"I1\" OnHold=\"0\" Late=\"1\" "
    L"TimeUnit=\"10\"/>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K0\" SeqNo=\"2\" Status=\"20\" QtyCompleted=\"0\" "
    L"RemainingQty=\"2\" "
    L"Quantity=\"2\" ScheduledDate=\"2026/12/15\" SalesOrderPriority=\"\" PriorityDescription=\"\" "
    L"Duration=\"30\" StartDate=\"\" DueDate=\"2026/12/18\" Item=\"I0\" OnHold=\"0\" Late=\"0\" "
    L"TimeUnit=\"20\"/>\r\n"
    L"\t\t\t<Kanban KanbanType=\"30\" KanbanId=\"R1\" SeqNo=\"1\" Status=\"10\" QtyCompleted=\"0\" "
    L"RemainingQty=\"8\" "
    L"Quantity=\"8\" ScheduledDate=\"2026/12/15\" SalesOrderPriority=\"\" PriorityDescription=\"\" "
    L"Duration=\"4\" StartDate=\"\" DueDate=\"\" Item=\"I2\" OnHold=\"0\" Late=\"0\" TimeUnit=\"10\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</Day>\r\n"
    L"\t<Day Date=\"2026/12/16\" CapacityUsed=\"0\" TotalCapacity=\"0\" PercentOfReplenishment=\"0\" "
    L"Replenishment=\"0\" FlowLineCount=\"0\"/>\r\n"
    L"\t<Day Date=\"2026/12/17\" TotRequiredOT=\"1\" TotalCapacity=\"8\" FlowLineCount=\"1\">\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K5\" SeqNo=\"1\" Status=\"10\" Quantity=\"1\" "
    L"Duration=\"1\" "
    L"TimeUnit=\"10\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</Day>\r\n"
    L"</PLBData>\r\n";

const TDateTime Dec15 = EncodeDate(2026, 12, 15);

class ProductionLevelingData : public FakeMainWindowTest
{
protected:
    ProductionLevelingData()
    {
        // The fake fills the output argument prmXmlStreamP of GeneratePLB with kBoard; this answer
        // is set before the module is created, so every load in these tests reads the three days.
        fake->Answer(L"GeneratePLB", {{L"prmXmlStreamP", ::Variant(kBoard.c_str())}});
        module.reset(Forms::Create<TKVProductionLevelingBoardDatamodule>(nullptr));
    }
    // The module is released in the derived destructor, so it goes before the base fixture's
    // members, including the fake, are torn down.
    ~ProductionLevelingData() override { module.reset(); }

    // Asks for cell CELL1 from Dec15 over 3 days; the first test checks that argument 0 of
    // GeneratePLB carries CELL1 and argument 2 carries 3.
    void Load() { module->GetGraphData(L"CELL1", 10, Dec15, 3, 0); }

    // "KANBANID/SEQNO" of the grid's rows, in order.
    std::vector<String> GridRows()
    {
        // Each row reads as KANBANID and SEQNO joined by a slash, for example "K1/1"; the walk
        // leaves the dataset's cursor at Eof.
        std::vector<String> rows;
        TNXMemoryDataset& grid = *module->GridDataset;
        for (grid.First(); !grid.Eof(); grid.Next())
        {
            rows.push_back(grid.FieldByName(L"KANBANID")->AsString() + L"/" +
                           grid.FieldByName(L"SEQNO")->AsString());
        }
        return rows;
    }

    std::unique_ptr<TKVProductionLevelingBoardDatamodule> module;
};
} // namespace

TEST_F(ProductionLevelingData, ReadsTheStampTheDaysAndTheKanbansOfADay)
{
    Load();
    // TimeStamp is the root's TimeStamp attribute read as a date plus a time of day: 2006/03/01
    // and 14:05:09.
    EXPECT_DOUBLE_EQ(module->TimeStamp, EncodeDate(2006, 3, 1) + EncodeTime(14, 5, 9, 0));
    const FakeOstrelCall& call = fake->LastCall(L"GeneratePLB");
    EXPECT_EQ(ArgumentText(call.Arguments[0]), L"CELL1");
    EXPECT_EQ(ArgumentInt(call.Arguments[2]), 3);
    // A load also writes the document to a cache file, which must exist on disk afterwards.
    ASSERT_FALSE(module->CacheFileName().empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(module->CacheFileName())));

    // NextDay and NextKanban work as cursors: NextDay fills Day from the next Day element, and
    // NextKanban walks that day's kanbans until it returns false.
    ASSERT_TRUE(module->NextDay());
    EXPECT_DOUBLE_EQ(module->Day.Date, Dec15);
    EXPECT_DOUBLE_EQ(module->Day.NetAvailableOT, 10.5);
    EXPECT_DOUBLE_EQ(module->Day.PercentOfReplenishment, 25);
    EXPECT_EQ(module->Day.FlowLineCount, 2);

    ASSERT_TRUE(module->NextKanban());
    EXPECT_EQ(module->Kanban.KanbanId, L"K1");
    // KanbanType 40 reads as a one-time production kanban, and 30 as a replenishment kanban
    // further down.
    EXPECT_EQ(module->Kanban.Kind, kvkkProductionOneTime);
    EXPECT_EQ(module->Kanban.TimeUnit, 2); // the document's 10
    // Priority joins SalesOrderPriority and PriorityDescription with two spaces: "P1" and "Rush"
    // give "P1  Rush".
    EXPECT_EQ(module->Kanban.Priority, L"P1  Rush");
    EXPECT_EQ(module->Kanban.Late, 1);
    ASSERT_TRUE(module->NextKanban());
    EXPECT_EQ(module->Kanban.KanbanId, L"K0");
    EXPECT_EQ(module->Kanban.TimeUnit, 1);   // the document's 20
    EXPECT_EQ(module->Kanban.Priority, L""); // not the previous kanban's
    // An empty StartDate attribute reads as the date 0.
    EXPECT_DOUBLE_EQ(module->Kanban.StartDate, 0);
    ASSERT_TRUE(module->NextKanban());
    EXPECT_EQ(module->Kanban.Kind, kvkkProductionReplenishment);
    EXPECT_FALSE(module->NextKanban());

    // The empty form of a day after a working day reads as zeros.
    ASSERT_TRUE(module->NextDay());
    EXPECT_DOUBLE_EQ(module->Day.Date, Dec15 + 1);
    EXPECT_DOUBLE_EQ(module->Day.NetAvailableOT, 0);
    // The short form has no TotRequiredREP, so zero here shows that the first day's 4 is not
    // carried over.
    EXPECT_DOUBLE_EQ(module->Day.TotRequiredREP, 0);
    EXPECT_DOUBLE_EQ(module->Day.PercentOfReplenishment, 0);
    EXPECT_EQ(module->Day.FlowLineCount, 0);
    // The short form has no KanbanList, so it has no kanbans to walk.
    EXPECT_FALSE(module->NextKanban());

    ASSERT_TRUE(module->NextDay());
    // After the third and last day, NextDay returns false.
    EXPECT_FALSE(module->NextDay());
    // FindDay looks a day up by its date: Dec15 + 1 is in the document, and Dec15 + 9 is beyond
    // its three days.
    EXPECT_TRUE(module->FindDay(Dec15 + 1));
    EXPECT_FALSE(module->FindDay(Dec15 + 9));
}

TEST_F(ProductionLevelingData, TheGridHoldsTheKanbansOfTheDayAndKindOrElseStaysClosed)
{
    Load();
    struct Case
    {
        int Filter;
        TDateTime Date;
        std::vector<String> Rows; // empty: closed
    };
    // Filter 1 gives the one-time kanbans and 0 the replenishment ones; the grid lists K0/2 before
    // K1/1, which is not their document order. Filter 4, date -1, the empty day, and a day outside
    // the document all leave the grid closed, and so does the third day for replenishment, since
    // it holds only one-time kanbans.
    const Case cases[] = {
        {1, Dec15, {L"K0/2", L"K1/1"}},
        {0, Dec15, {L"R1/1"}},
        {0, Dec15 + 2, {}},
        {1, Dec15 + 2, {L"K5/1"}},
        {4, Dec15, {}},
        {1, -1, {}},
        {1, Dec15 + 1, {}},
        {1, Dec15 + 9, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Filter) + " " + std::to_string(c.Date));
        module->SetKanbanFilter(c.Filter, c.Date);
        // FilterDate keeps the date asked for, even when the grid stays closed.
        EXPECT_DOUBLE_EQ(module->FilterDate, c.Date);
        ASSERT_EQ(module->GridDataset->Active(), !c.Rows.empty());
        if (!c.Rows.empty())
        {
            EXPECT_EQ(GridRows(), c.Rows);
        }
    }

    module->SetKanbanFilter(1, Dec15);
    TNXMemoryDataset& grid = *module->GridDataset;
    grid.First();
    // The first row is K0, whose document TimeUnit of 20 reads in the grid as 1, the same mapping
    // the data module uses.
    EXPECT_EQ(grid.FieldByName(L"TIMEUNIT")->AsInteger(), 1);
    EXPECT_FALSE(grid.FieldByName(L"KANBANTYPE")->Visible);
    EXPECT_FALSE(grid.FieldByName(L"LATE")->Visible);
    EXPECT_TRUE(grid.FieldByName(L"PRIORITY")->Visible);
    grid.Next();
    // The second row is K1, with its joined priority text.
    EXPECT_EQ(grid.FieldByName(L"PRIORITY")->AsString(), L"P1  Rush");
    String expected;
    KanbanStatusName(TKVKanbanStatus(grid.FieldByName(L"KANBANSTATUS")->AsInteger()), kvkkProductionOneTime,
                     expected);
    // The status column shows the name that KanbanStatusName gives for a one-time production
    // kanban, not the stored number.
    EXPECT_EQ(grid.FieldByName(L"KANBANSTATUS")->DisplayText(), expected);
    EXPECT_FALSE(expected.empty());
}

TEST_F(ProductionLevelingData, AMoveStartsWithTheListsAndItsOutcomeIsShownAsTheServerMeantIt)
{
    Load();
    // The fake returns 17 through prmHandle, and ChangeDateofSelectedKanban returns that handle.
    fake->Answer(L"ChangeKanbanScheduledDate", {{L"prmHandle", ::Variant(int32_t{17})}});
    module->KanbanIdList = L"K1,K0";
    module->SeqNoList = L"1,2";
    // The two lists go to the server as arguments 0 and 1 exactly as they were set.
    EXPECT_EQ(module->ChangeDateofSelectedKanban(Dec15 + 2), 17);
    const FakeOstrelCall& call = fake->LastCall(L"ChangeKanbanScheduledDate");
    EXPECT_EQ(ArgumentText(call.Arguments[0]), L"K1,K0");
    EXPECT_EQ(ArgumentText(call.Arguments[1]), L"1,2");

    struct Case
    {
        String Result;
        String Shown; // empty: no message
    };
    // An empty result shows nothing. A "code||kanban" result with code -2146696947 shows message
    // 12099 alone, and one with code -2146696950 shows message 12096 followed by the kanban on a
    // new line. Any other text, including "||K1" with no code, is shown whole after "Error: ".
    const Case cases[] = {
        {L"", L""},
        // The detail of this code is not shown.
        {L"-2146696947||K1", String(L"Error: ") + LoadMessage(12099)},
        {L"-2146696950||K1", String(L"Error: ") + LoadMessage(12096) + L"\r\nK1"},
        {L"The rules refused the move", L"Error: The rules refused the move"},
        {L"||K1", L"Error: ||K1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Result);
        // Each case may add at most one message, so the count taken before the call tells whether
        // a message was shown.
        const size_t before = dialogs.Messages().size();
        module->ChangeDateDone(c.Result);
        ASSERT_EQ(dialogs.Messages().size(), before + (c.Shown.empty() ? 0 : 1));
        if (!c.Shown.empty())
        {
            EXPECT_EQ(dialogs.Messages().back().Text, c.Shown);
        }
    }
}

TEST_F(ProductionLevelingData, ServerErrorsComeBackWithTheClientsText)
{
    ErrorDetails info;
    info.description = L"CELL9";
    info.source = L"Ostrel";
    // The fake fails GeneratePLB with HRESULT 0x800C0101 and the description CELL9, so Load must
    // throw.
    fake->Fail(L"GeneratePLB", static_cast<HRESULT>(0x800C0101u), info);
    try
    {
        Load();
        FAIL() << "no error";
    }
    catch (const EOleException& error)
    {
        String expected;
        // The expected text comes from GetServerErrorMessage for the same code and description, so
        // the wording is not written out in the test.
        GetServerErrorMessage(static_cast<std::int32_t>(0x800C0101u), L"CELL9", expected);
        EXPECT_EQ(error.Message(), expected);
        // ErrorCode keeps the HRESULT as a signed 32-bit value.
        EXPECT_EQ(error.ErrorCode, static_cast<std::int32_t>(0x800C0101u));
    }
}

TEST_F(ProductionLevelingData, OnceStaleTheBoardStopsAskingUntilTheNextLoad)
{
    std::vector<bool> told;
    // Records the stale flag of every refresh notice, in order.
    module->OnNeedRefresh = [&](TObject*, bool prmStale) { told.push_back(prmStale); };
    Load();
    // A load sends one notice, with false.
    EXPECT_EQ(told, std::vector<bool>{false});
    // prmResP of 1 makes the poll report the board as stale.
    fake->Answer(L"CellNeedRefresh", {{L"prmResP", ::Variant(int32_t{1})}});
    ASSERT_TRUE(PollOnce(*module));
    ASSERT_TRUE(PollOnce(*module));
    // After two polls the server was asked only once, because the board stops asking once it is
    // stale.
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 1);
    EXPECT_TRUE(module->Stale());
    // The stale notice is sent once, not once per poll.
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    // A new load clears the stale state, and the next poll asks the server again, which brings the
    // count to 2.
    Load();
    EXPECT_FALSE(module->Stale());
    ASSERT_TRUE(PollOnce(*module));
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 2);
}
