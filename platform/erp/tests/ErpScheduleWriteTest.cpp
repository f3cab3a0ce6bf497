// Schedule writes: the setters and their refusals, the completion split, registered records, the
// line-balance choice with its refusals and durations, and faults on these calls.

#include "ErpTestSupport.h"
#include "erp/ErpFaults.h"
#include "erp/ErpTableWriter.h"

#include "com/ComError.h"
#include "erp/ErpDatabase.h"

#include <functional>

namespace
{

const std::wstring schedulesManager = L"Q77bkvpcdSchedules.SchedulesManager";

class ErpScheduleWriteTest : public ErpTest
{
protected:
    ErpScheduleWriteTest() { Erp().SampleRows(); }

    ComPtr<IDispatch> Schedules() { return Manager(schedulesManager, 116); }
    static ComPtr<IDispatch> Open(IDispatch* manager, const wchar_t* kbid)
    {
        return Object(Call(manager, 138, {Variant(kbid), Variant(int32_t{1})}));
    }
    // "sseq squa cqua dutn(hours) sdat cell lbid flln pono" for each schedule of the kanban.
    std::vector<std::string> Rows(const std::string& kbid)
    {
        ErpStatement statement = Erp().Db().Prepare("SELECT sseq, squa, cqua, CASE tunt WHEN 20 THEN dutn / "
                                                    "60.0 ELSE dutn END, sdat, cell, lbid, flln, pono"
                                                    " FROM kvpcd006 WHERE kbid = ? ORDER BY sseq");
        statement.Bind(1, kbid);
        std::vector<std::string> rows;
        while (statement.Step())
        {
            std::string row = ErpValueText(ReadErpValue(statement, 0));
            for (int i = 1; i < 9; ++i)
            {
                row += ' ';
                row += ErpValueText(ReadErpValue(statement, i));
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::string Kanban(const std::string& kbid)
    {
        const ErpEntity& kanbans = *FindErpEntity("kvkan120");
        const ErpRow row = *ErpTableWriter::Get(Erp().Db(), kanbans, {kbid, "1"});
        return "qtcp=" + ErpValueText(row[kanbans.IndexOf("qtcp")]) +
               " kbst=" + ErpValueText(row[kanbans.IndexOf("kbst")]);
    }
    static void Commit(IDispatch* manager)
    {
        Variant status;
        EXPECT_EQ(Invoke(manager, 112, {}, &status), S_OK);
        Call(manager, 123);
    }
    // A write in a transaction of its own that is rolled back: "accepted", or the text it was refused with.
    std::string Attempt(const std::function<void()>& write)
    {
        ErpTransaction transaction(Erp().Db());
        try
        {
            write();
        }
        catch (const ComError& error)
        {
            return WideToUtf8(error.Description());
        }
        return "accepted";
    }
    // The answer of a line-balance choice: "" when accepted, else its one message.
    static std::wstring Choose(IDispatch* manager, const wchar_t* cell, const wchar_t* day,
                               const wchar_t* lbid, const wchar_t* item)
    {
        const ComPtr<IDispatch> result =
            Object(Call(manager, 104, {Variant(cell), Variant(day), Variant(lbid), Variant(item)}));
        const ComPtr<IDispatch> messages = Object(Call(result.get(), 101, {}, DISPATCH_PROPERTYGET));
        const int32_t flag = Call(result.get(), 109).lVal;
        const int32_t count = Call(messages.get(), 112).lVal;
        EXPECT_EQ(count, flag == 0 ? 0 : 1);
        if (count == 0)
        {
            return L"";
        }
        const Variant text = Call(Object(Call(messages.get(), 106, {Variant(int32_t{0})})).get(), 129, {},
                                  DISPATCH_PROPERTYGET);
        return BstrToWide(text.bstrVal);
    }
};

TEST_F(ErpScheduleWriteTest, SettersCheckTheirValueAtTheCall)
{
    ComPtr<IDispatch> manager = Schedules();
    ComPtr<IDispatch> open = Open(manager.get(), L"K-1"); // sseq 2
    const Variant status = Call(open.get(), 153, {Variant(7.0)});
    EXPECT_EQ(status.vt, VT_I4);
    EXPECT_EQ(status.lVal, 0);
    struct Case
    {
        DISPID id;
        Variant value;
        const wchar_t* why;
    } refused[] = {
        {121, Variant(int32_t{-1}), L"below 0"},
        {167, Variant(L""), L"not a day"},
        {167, Variant(L"2024-02-30"), L"not a day"},
        {167, Variant(L"2024/03/07"), L"not a day"},
        {141, Variant(-1.0), L"below 0"},
        {153, Variant(L"seven"), L"must be a number"},
    };
    for (const Case& c : refused)
    {
        Variant result;
        EXPECT_NE(Invoke(open.get(), c.id, {c.value}, &result), S_OK) << c.id;
        EXPECT_NE(ErrorText().find(c.why), std::wstring::npos) << c.id;
    }
    // A completed record takes no completed quantity.
    const ComPtr<IDispatch> load =
        Object(Call(manager.get(), 101,
                    {Variant(L"K-1"), Variant(L"K-1"), Variant(int32_t{0}), Variant(int32_t{9}),
                     Variant(int32_t{0}), Variant(int32_t{9})}));
    const auto records = Walk(load.get());
    ASSERT_EQ(records.size(), 2u);
    Variant result;
    EXPECT_EQ(Invoke(records[0].get(), 141, {Variant(1.0)}, &result), E_INVALIDARG);
    EXPECT_NE(ErrorText().find(L"completed already"), std::wstring::npos);

    // A date change keeps the line balance and the duration.
    Call(open.get(), 121, {Variant(int32_t{0})});
    Call(open.get(), 167, {Variant(L"2024-03-07")});
    Commit(manager.get());
    EXPECT_EQ(Rows("K-1")[1], "2 6 0 1.5 2024-03-07 CELL-1 LB1 0 7");
}

TEST_F(ErpScheduleWriteTest, ASavedCompletedQuantitySplitsTheOpenSchedule)
{
    // K-2 (5 pieces, status 20) gets one open schedule of 60 minutes.
    struct Case
    {
        double q;
        std::vector<std::string> rows;
        const char* kanban;
    } cases[] = {
        {2, {"1 2 2 0.4 2024-03-06 CELL-1 LB1 2 3", "2 3 0 0.6 2024-03-06 CELL-1 LB1 2 3"}, "qtcp=2 kbst=30"},
        {5, {"1 5 5 1 2024-03-06 CELL-1 LB1 2 3"}, "qtcp=5 kbst=30"},
        {7, {"1 7 7 1.4 2024-03-06 CELL-1 LB1 2 3"}, "qtcp=7 kbst=30"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.q);
        Erp().Db().Exec("DELETE FROM kvpcd006 WHERE kbid = 'K-2'");
        Erp().Db().Exec("UPDATE kvkan120 SET qtcp = 0, kbst = 20 WHERE kbid = 'K-2'");
        Erp().Row("schedules", {{"kbid", "K-2"},
                                {"kbsq", "1"},
                                {"sseq", "1"},
                                {"sdat", "2024-03-06"},
                                {"cell", "CELL-1"},
                                {"lbid", "LB1"},
                                {"dutn", "60"},
                                {"tunt", "20"},
                                {"flln", "2"},
                                {"pono", "3"},
                                {"squa", "5"}});
        ComPtr<IDispatch> manager = Schedules();
        Call(Open(manager.get(), L"K-2").get(), 141, {Variant(c.q)});
        EXPECT_EQ(Rows("K-2").size(), 1u); // pending until the commit
        Commit(manager.get());
        EXPECT_EQ(Rows("K-2"), c.rows);
        EXPECT_EQ(Kanban("K-2"), c.kanban);
        // The rest is the kanban's open schedule now; none when all is done.
        EXPECT_EQ(static_cast<bool>(Open(manager.get(), L"K-2")), c.q < 5);
    }
    // A kanban in process stays so.
    ComPtr<IDispatch> manager = Schedules();
    Call(Open(manager.get(), L"K-1").get(), 141, {Variant(1.0)});
    Commit(manager.get());
    EXPECT_EQ(Kanban("K-1"), "qtcp=5 kbst=30");
}

// A kanban that holds two open schedules (an older plant's) keeps them: each stays writable, and a
// completion split, whose rest takes the completed part's place, and a line-balance choice go through;
// only a write that opens one more is refused.
TEST_F(ErpScheduleWriteTest, AKanbanWithTwoOpenSchedulesKeepsEachWritable)
{
    Erp().Db().Exec(
        "INSERT INTO kvpcd006 (kbid, kbsq, sseq, sdat, cell, lbid, dutn, tunt, flln, pono, squa, cqua)"
        " VALUES ('K-1', 1, 3, '2024-03-07', 'CELL-1', 'LB1', 1, 10, 1, 3, 4, 0)");
    ComPtr<IDispatch> manager = Schedules();
    ComPtr<IDispatch> first = Open(manager.get(), L"K-1"); // sseq 2
    Call(first.get(), 153, {Variant(5.0)});
    Call(first.get(), 121, {Variant(int32_t{2})});
    Call(first.get(), 167, {Variant(L"2024-03-05")});
    Commit(manager.get());
    EXPECT_EQ(Rows("K-1")[1], "2 6 0 1.5 2024-03-05 CELL-1 LB1 2 5");

    const auto records = Walk(Object(Call(manager.get(), 101,
                                          {Variant(L"K-1"), Variant(L"K-1"), Variant(int32_t{1}),
                                           Variant(int32_t{1}), Variant(int32_t{3}), Variant(int32_t{3})}))
                                  .get());
    ASSERT_EQ(records.size(), 1u);
    Call(records[0].get(), 141, {Variant(1.0)});
    Commit(manager.get());
    EXPECT_EQ(Rows("K-1"), (std::vector<std::string>{"1 4 4 0.5 2024-03-05 CELL-1 LB1 1 1",
                                                     "2 6 0 1.5 2024-03-05 CELL-1 LB1 2 5",
                                                     "3 1 1 0.25 2024-03-07 CELL-1 LB1 1 3",
                                                     "4 3 0 0.75 2024-03-07 CELL-1 LB1 1 3"}));
    EXPECT_EQ(Kanban("K-1"), "qtcp=5 kbst=30");
    EXPECT_EQ(Choose(manager.get(), L"CELL-1", L"2024-03-05", L"LB1", L""), L"");

    const ErpEntity& schedules = *FindErpEntity("kvpcd006");
    const std::vector<std::string> rows = Rows("K-1");
    const std::string third = Attempt(
        [&]
        {
            ErpTableWriter::Insert(Erp().Db(), schedules,
                                   {{"kbid", "K-1"}, {"kbsq", "1"}, {"sseq", "5"}, {"squa", "2"}});
        });
    EXPECT_NE(third.find("kanban K-1:1 would have more than one open schedule"), std::string::npos) << third;
    const std::string reopened = Attempt(
        [&] {
            ErpTableWriter::Update(Erp().Db(), schedules, {"K-1", "1", "3"}, {{"cqua", "0"}});
        });
    EXPECT_NE(reopened.find("kanban K-1:1 would have more than one open schedule"), std::string::npos)
        << reopened;
    EXPECT_EQ(Rows("K-1"), rows);
}

// Whatever column a write changes, it gives no kanban a second open schedule: a quantity that
// reopens one, or a key that moves an open schedule onto a kanban that has one. K-1:1 holds the
// completed schedule 1 and the open 2, K-1:2 and K-2:1 an open 1 each, K-3:1 a completed 1 (the rule
// reads the schedules alone: K-1:2 and K-3:1 need no kanban row).
TEST_F(ErpScheduleWriteTest, NoWriteGivesAKanbanASecondOpenScheduleWhateverColumnDoesIt)
{
    const auto schedule = [&](const char* kbid, const char* kbsq, const char* cqua)
    {
        Erp().Row("schedules", {{"kbid", kbid},
                                {"kbsq", kbsq},
                                {"sseq", "1"},
                                {"sdat", "2024-03-06"},
                                {"cell", "CELL-1"},
                                {"lbid", "LB1"},
                                {"squa", "5"},
                                {"cqua", cqua}});
    };
    schedule("K-1", "2", "0");
    schedule("K-2", "1", "0");
    schedule("K-3", "1", "5");
    struct Case
    {
        std::vector<std::string> key;
        ErpAssignments values;
        bool accepted;
    } cases[] = {
        // An open schedule moved onto a kanban with one, by each key column.
        {{"K-2", "1", "1"}, {{"kbid", "K-1"}, {"sseq", "3"}}, false},
        {{"K-1", "2", "1"}, {{"kbsq", "1"}, {"sseq", "3"}}, false},
        {{"K-1", "1", "2"}, {{"kbid", "K-2"}}, false},
        // A completed one reopened in its place, or on its way to another kanban.
        {{"K-1", "1", "1"}, {{"cqua", "0"}}, false},
        {{"K-1", "1", "1"}, {{"squa", "9"}}, false},
        {{"K-3", "1", "1"}, {{"kbid", "K-2"}, {"sseq", "2"}, {"cqua", "1"}}, false},
        // What leaves every kanban one open schedule at most.
        {{"K-3", "1", "1"}, {{"kbid", "K-2"}, {"sseq", "2"}}, true},
        {{"K-3", "1", "1"}, {{"cqua", "1"}}, true},
        {{"K-2", "1", "1"}, {{"kbid", "K-3"}, {"sseq", "2"}}, true},
        {{"K-2", "1", "1"}, {{"kbsq", "2"}}, true},
        {{"K-1", "1", "2"}, {{"sseq", "7"}, {"squa", "8"}}, true},
        {{"K-1", "1", "1"}, {{"kbid", "K-2"}, {"sseq", "2"}}, true},
    };
    const ErpEntity& schedules = *FindErpEntity("kvpcd006");
    for (const Case& c : cases)
    {
        std::string line = c.key[0] + ":" + c.key[1] + ":" + c.key[2];
        for (const auto& [name, value] : c.values)
        {
            line += " " + name + "=" + value;
        }
        SCOPED_TRACE(line);
        const std::string answer =
            Attempt([&] { ErpTableWriter::Update(Erp().Db(), schedules, c.key, c.values); });
        if (c.accepted)
        {
            EXPECT_EQ(answer, "accepted");
        }
        else
        {
            EXPECT_NE(answer.find("would have more than one open schedule"), std::string::npos) << answer;
        }
    }
}

TEST_F(ErpScheduleWriteTest, AFlowLineChangeMovesTheKanbansStatusAsTheBoardDoes)
{
    // K-2 (5 pieces, released) with its whole quantity in one open schedule off the lines.
    Erp().Row("schedules", {{"kbid", "K-2"},
                            {"kbsq", "1"},
                            {"sseq", "1"},
                            {"sdat", "2024-03-06"},
                            {"cell", "CELL-1"},
                            {"lbid", "LB1"},
                            {"dutn", "60"},
                            {"tunt", "20"},
                            {"flln", "0"},
                            {"pono", "0"},
                            {"squa", "5"}});
    // Each case writes the flow line after the case before; a status given is the kanban's first.
    struct Case
    {
        const wchar_t* kbid;
        const char* status;
        int32_t flowLine;
        const char* kanban;
    } cases[] = {
        {L"K-2", nullptr, 2, "qtcp=0 kbst=30"}, // placed on a line: in process
        {L"K-2", nullptr, 1, "qtcp=0 kbst=30"}, // another line: still in process
        {L"K-2", nullptr, 0, "qtcp=0 kbst=20"}, // taken off with all of it scheduled: released
        {L"K-1", nullptr, 0, "qtcp=4 kbst=30"}, // taken off with part of it done: stays in process
        {L"K-2", "10", 1, "qtcp=0 kbst=30"},    // an empty kanban placed on a line: in process
        {L"K-2", "20", 1, "qtcp=0 kbst=30"},    // released, written on the line it stands on: in process
        {L"K-2", "10", 0, "qtcp=0 kbst=20"},    // an empty kanban off the lines, all of it scheduled
        {L"K-2", "40", 2, "qtcp=0 kbst=40"},    // a completed kanban stays completed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.status != nullptr ? c.status : "") + " " + std::to_string(c.flowLine));
        if (c.status != nullptr)
        {
            Erp().Db().Exec(std::string("UPDATE kvkan120 SET kbst = ") + c.status + " WHERE kbid = 'K-2'");
        }
        ComPtr<IDispatch> manager = Schedules();
        Call(Open(manager.get(), c.kbid).get(), 121, {Variant(c.flowLine)});
        Commit(manager.get());
        EXPECT_EQ(Kanban(std::string(c.kbid, c.kbid + 3)), c.kanban);
    }
}

TEST_F(ErpScheduleWriteTest, RegisteredRecordsAnswerInOrderOnce)
{
    ComPtr<IDispatch> manager = Schedules();
    const auto Register = [&](const wchar_t* kbid, int32_t sseq)
    {
        const Variant status = Call(manager.get(), 110, {Variant(kbid), Variant(int32_t{1}), Variant(sseq)});
        EXPECT_EQ(status.vt, VT_I4);
        EXPECT_EQ(status.lVal, 0);
    };
    const auto Answered = [&]
    {
        std::vector<std::wstring> keys;
        for (const auto& record : Walk(Object(Call(manager.get(), 124, {}, DISPATCH_PROPERTYGET)).get()))
        {
            keys.push_back(Text(record.get(), 107) + L":" + std::to_wstring(Call(record.get(), 106).lVal));
        }
        return keys;
    };
    Register(L"K-1", 2);
    Register(L"K-9", 1); // the ERP holds no such schedule
    Register(L"K-1", 1);
    EXPECT_EQ(Answered(), (std::vector<std::wstring>{L"K-1:2", L"K-1:1"}));
    EXPECT_TRUE(Answered().empty());
    Register(L"K-1", 1);
    Call(manager.get(), 116, {Variant(L"100")});
    EXPECT_TRUE(Answered().empty());
}

TEST_F(ErpScheduleWriteTest, TheLineBalanceChoiceSetsTheDaysOpenSchedulesWithTheirDurations)
{
    // CELL-2 is a multi-model cell: its line balances are an item's. ITEM-1 is assigned to it with
    // half an hour of extra time.
    Erp()
        .Row("line-balances", {{"cell", "CELL-2"},
                               {"item", "ITEM-1"},
                               {"lbid", "LBM"},
                               {"efdt", "2024-03-01"},
                               {"exdt", "2024-03-31"},
                               {"takt", "3"},
                               {"cycl", "10"},
                               {"tunt", "20"}})
        .Row("line-balances", {{"cell", "CELL-2"},
                               {"item", "ITEM-1"},
                               {"lbid", "OLD"},
                               {"exdt", "2024-02-29"},
                               {"takt", "1"},
                               {"cycl", "1"},
                               {"tunt", "20"}})
        .Row("line-balances", {{"cell", "CELL-2"},
                               {"item", "ITEM-2"},
                               {"lbid", "LBX"},
                               {"takt", "1"},
                               {"cycl", "1"},
                               {"tunt", "20"}})
        .Row("cell-assignments",
             {{"cell", "CELL-2"}, {"item", "ITEM-1"}, {"seqn", "1"}, {"stme", "0.5"}, {"tunt", "10"}});
    const auto Kanban =
        [&](const char* kbid, const char* item, const char* day, const char* squa, const char* cqua)
    {
        Erp().Row("production-kanbans", {{"kbid", kbid}, {"seqn", "1"}, {"item", item}, {"cell", "CELL-2"}});
        Erp().Row("schedules", {{"kbid", kbid},
                                {"kbsq", "1"},
                                {"sseq", "1"},
                                {"sdat", day},
                                {"cell", "CELL-2"},
                                {"lbid", "LBX"},
                                {"dutn", "1"},
                                {"tunt", "10"},
                                {"squa", squa},
                                {"cqua", cqua}});
    };
    Kanban("K-3", "ITEM-1", "2024-03-05", "10", "0");
    Kanban("K-4", "ITEM-2", "2024-03-05", "4", "0");  // another item
    Kanban("K-5", "ITEM-1", "2024-03-06", "10", "0"); // another day
    Kanban("K-6", "ITEM-1", "2024-03-05", "2", "2");  // completed
    ComPtr<IDispatch> manager = Schedules();

    struct Case
    {
        const wchar_t* cell;
        const wchar_t* lbid;
        const wchar_t* item;
        const wchar_t* refusal;
    } refused[] = {
        {L"CELL-9", L"LBM", L"ITEM-1", L"the production cell CELL-9 does not exist"},
        {L"CELL-2", L"LBX", L"ITEM-1", L"the line balance LBX of item ITEM-1 on cell CELL-2 does not exist"},
        {L"CELL-2", L"NONE", L"ITEM-1", L"does not exist"},
        {L"CELL-2", L"OLD", L"ITEM-1",
         L"the line balance OLD of item ITEM-1 on cell CELL-2 is not in force on 2024-03-05"},
    };
    const std::vector<std::string> before = Rows("K-3");
    for (const Case& c : refused)
    {
        EXPECT_NE(Choose(manager.get(), c.cell, L"2024-03-05", c.lbid, c.item).find(c.refusal),
                  std::wstring::npos)
            << c.refusal;
    }
    EXPECT_EQ(Rows("K-3"), before);
    Variant result;
    EXPECT_EQ(Invoke(manager.get(), 104,
                     {Variant(L"CELL-2"), Variant(L"5.3.2024"), Variant(L"LBM"), Variant(L"ITEM-1")},
                     &result),
              E_INVALIDARG);

    EXPECT_EQ(Choose(manager.get(), L"CELL-2", L"2024-03-05", L"LBM", L"ITEM-1"), L"");
    // 9 x 3 + 10 + 30 minutes, stored in hours.
    const ComPtr<IDispatch> chosen = Open(manager.get(), L"K-3");
    EXPECT_EQ(Text(chosen.get(), 112), L"LBM");
    EXPECT_DOUBLE_EQ(Call(chosen.get(), 157).dblVal, 67.0 / 60.0);
    for (const char* untouched : {"K-4", "K-5", "K-6"})
    {
        EXPECT_NE(Rows(untouched)[0].find(" LBX "), std::string::npos) << untouched;
    }
    // A mixed-model cell's line balance serves every item.
    EXPECT_EQ(Choose(manager.get(), L"CELL-1", L"2024-03-06", L"LB1", L""), L"");
    EXPECT_EQ(Rows("K-1")[1],
              "2 6 0 " + ErpValueText((5 * 2 + 10 + 5) / 60.0) + " 2024-03-06 CELL-1 LB1 1 2");
}

TEST_F(ErpScheduleWriteTest, FaultsAnswerForTheCheckAndTheSetters)
{
    ErpFaults::AddCallFault(Erp().Db(), WideToUtf8(schedulesManager), 112, {0, "", 1}, 1);
    ErpFaults::AddCallFault(Erp().Db(), WideToUtf8(schedulesManager) + ":record", 153, {0, "", 2}, 1);
    ErpFaults::AddCallFault(Erp().Db(), WideToUtf8(schedulesManager), 123,
                            {static_cast<int32_t>(0x80004005u), "the ERP is busy", std::nullopt}, 1);
    ComPtr<IDispatch> manager = Schedules();
    ComPtr<IDispatch> open = Open(manager.get(), L"K-1");
    Variant status;
    EXPECT_EQ(Invoke(open.get(), 153, {Variant(9.0)}, &status), 2);
    EXPECT_EQ(status.lVal, 2);
    Call(open.get(), 121, {Variant(int32_t{3})});
    EXPECT_EQ(Invoke(manager.get(), 112, {}, &status), 1);
    EXPECT_EQ(status.lVal, 1);
    // A check that answered another status has refused: nothing is left for the save.
    Variant result;
    EXPECT_EQ(Invoke(manager.get(), 123, {}, &result), E_FAIL);
    EXPECT_NE(ErrorText().find(L"the ERP is busy"), std::wstring::npos);
    Call(manager.get(), 123);
    EXPECT_EQ(Rows("K-1")[1], "2 6 0 1.5 2024-03-06 CELL-1 LB1 1 2");
}

} // namespace
