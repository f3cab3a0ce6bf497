// Change lists: the net rows of a period, one per key, with values from the last change and the
// current record as companion; period bounds, parameter filters and refused criteria.

#include "ErpTestSupport.h"
#include "erp/ErpTableWriter.h"

#include <functional>

namespace
{

class ErpChangeListTest : public ErpTest
{
protected:
    ErpChangeListTest() { Erp().SampleRows(); } // stamped 08:00:00, before the period

    // Runs the given edits inside one transaction on the fixture's database and commits it before
    // returning, so the change list asked for next sees all of them.
    void Write(const std::function<void(ErpDatabase&)>& change)
    {
        ErpTransaction transaction(Erp().Db());
        change(Erp().Db());
        transaction.Commit();
    }
    static const ErpEntity& Adjustments() { return *FindErpEntity("kvpcd003"); }

    // Opens the manager by ProgID with bus as its BusComponent id, calls its change-list method
    // (call) with the table name and a criteria object built from the period bounds and key
    // ranges, and walks the returned list into its rows, in the order the list gives them.
    std::vector<ComPtr<IDispatch>> Rows(const std::wstring& progId, DISPID bus, DISPID call,
                                        const wchar_t* table, const std::wstring& from,
                                        const std::wstring& to, const std::vector<Range>& ranges = {})
    {
        ComPtr<IDispatch> manager = Manager(progId, bus);
        return Walk(
            Object(Call(manager.get(), call, {Variant(table), ObjectArg(Criteria(from, to, ranges).get())}))
                .get());
    }
    // The default period, 09:00 to 10:00 on 2024/03/05, lies after the 08:00:00 stamp of the
    // sample rows, so only edits made with the clock at 09:30 show up.
    std::vector<ComPtr<IDispatch>> AdjustmentRows(const std::wstring& from = L"2024/03/05 09:00:00",
                                                  const std::wstring& to = L"2024/03/05 10:00:00",
                                                  const std::vector<Range>& ranges = {})
    {
        return Rows(L"Q77bkvpcdAdjustments.AdjustmentsManager", 115, 132, L"kvpcd003", from, to, ranges);
    }
    // "A CELL-1 2024-03-05 dutn=30 +": action, key, duration, and whether a companion came.
    static std::wstring Describe(IDispatch* row)
    {
        // A delete row carries no companion, as the current record is gone, so the companion is
        // read first and its duration appended only when it is an object; durations are cut to
        // whole numbers, so 30.0 prints as 30.
        const Variant companion = Call(row, 115);
        std::wstring text = Text(row, 116) + L" " + Text(row, 113) + L" " + Text(row, 101) + L" dutn=" +
                            std::to_wstring(static_cast<int>(Call(row, 124).dblVal));
        if (companion.vt == VT_DISPATCH)
        {
            text += L" +" + std::to_wstring(static_cast<int>(Call(companion.pdispVal, 124).dblVal));
        }
        return text;
    }
    // Keeps the rows' order, so comparing with the expected list checks order as well as content.
    std::vector<std::wstring> Describe(const std::vector<ComPtr<IDispatch>>& rows)
    {
        std::vector<std::wstring> texts;
        for (const auto& row : rows)
        {
            texts.push_back(Describe(row.get()));
        }
        return texts;
    }
};

// Each scenario expects the net effect of its edits per key: insert then update is one insert with
// the last value (70), insert then delete leaves nothing, delete then insert of the same key is an
// update (45), and changing a key part gives a delete of the old key plus an insert of the new
// one.
TEST_F(ErpChangeListTest, NetRowsOfOnePeriod)
{
    const ErpEntity& a = Adjustments();
    const std::vector<std::string> day5 = {"CELL-1", "2024-03-05"};
    const std::vector<std::string> day7 = {"CELL-2", "2024-03-07"};
    const ErpAssignments newRow = {{"cell", "CELL-2"}, {"date", "2024-03-07"}, {"dutn", "60"}};
    struct Scenario
    {
        const char* name;
        std::function<void(ErpDatabase&)> change;
        std::vector<std::wstring> rows;
    };
    // The lambdas capture a, day5, day7 and newRow by reference; they stay valid because every
    // scenario runs within this test.
    const std::vector<Scenario> scenarios = {
        {"insert",
         [&](ErpDatabase& db) { ErpTableWriter::Insert(db, a, newRow); },
         {L"I CELL-2 2024-03-07 dutn=60 +60"}},
        {"update",
         [&](ErpDatabase& db) {
             ErpTableWriter::Update(db, a, day5, {{"dutn", "90"}});
         },
         {L"U CELL-1 2024-03-05 dutn=90 +90"}},
        {"delete",
         [&](ErpDatabase& db) { ErpTableWriter::Delete(db, a, day5); },
         {L"D CELL-1 2024-03-05 dutn=30"}},
        {"insert then update",
         [&](ErpDatabase& db)
         {
             ErpTableWriter::Insert(db, a, newRow);
             ErpTableWriter::Update(db, a, day7, {{"dutn", "70"}});
         },
         {L"I CELL-2 2024-03-07 dutn=70 +70"}},
        {"insert then delete",
         [&](ErpDatabase& db)
         {
             ErpTableWriter::Insert(db, a, newRow);
             ErpTableWriter::Delete(db, a, day7);
         },
         {}},
        {"delete then insert",
         [&](ErpDatabase& db)
         {
             ErpTableWriter::Delete(db, a, day5);
             ErpTableWriter::Insert(db, a, {{"cell", "CELL-1"}, {"date", "2024-03-05"}, {"dutn", "45"}});
         },
         {L"U CELL-1 2024-03-05 dutn=45 +45"}},
        {"key change",
         [&](ErpDatabase& db) {
             ErpTableWriter::Update(db, a, day5, {{"date", "2024-03-09"}});
         },
         {L"D CELL-1 2024-03-05 dutn=30", L"I CELL-1 2024-03-09 dutn=30 +30"}},
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        // Each scenario on a fresh database of its own.
        ErpFixture fresh(Dir() + "/scenario.db");
        // The sample rows are written before the clock is set to 09:30, so they keep their earlier
        // stamp and only the scenario's own edits fall inside the default period.
        fresh.SampleRows().Clock("2024/03/05 09:30:00");
        ErpTransaction transaction(fresh.Db());
        scenario.change(fresh.Db());
        transaction.Commit();
        EXPECT_EQ(Describe(AdjustmentRows()), scenario.rows);
    }
}

// Deleting kanban K-1/1 shows three effects: one delete row for the kanban without a companion,
// delete rows for both of its schedules, and a history record still found at the instant of the
// deletion.
TEST_F(ErpChangeListTest, DeletingAKanbanTakesItsSchedulesAndLeavesItsHistory)
{
    Erp().Clock("2024/03/05 09:30:00");
    Write([](ErpDatabase& db) { ErpTableWriter::Delete(db, *FindErpEntity("kvkan120"), {"K-1", "1"}); });
    const auto kanbans = Rows(L"Q77bkvkanProductionKanbans.ProductionKanbansManager", 114, 132, L"kvkan120",
                              L"2024/03/05 09:00:00", L"2024/03/05 10:00:00");
    ASSERT_EQ(kanbans.size(), 1u);
    // 165, 116 and 236 are the production-kanbans change row's action, its kbid getter and its
    // companion.
    EXPECT_EQ(Text(kanbans[0].get(), 165), L"D");
    EXPECT_EQ(Text(kanbans[0].get(), 116), L"K-1");
    EXPECT_EQ(Call(kanbans[0].get(), 236).vt, VT_EMPTY);

    const auto schedules = Rows(L"Q77bkvpcdSchedules.SchedulesManager", 116, 134, L"kvpcd006",
                                L"2024/03/05 09:00:00", L"2024/03/05 10:00:00");
    // Schedules read a change row's action by 135 and sseq by 106; the loop expects sequences 1
    // then 2, so the rows come in key order.
    ASSERT_EQ(schedules.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Text(schedules[i].get(), 135), L"D");
        EXPECT_EQ(Call(schedules[i].get(), 106).lVal, i + 1);
    }

    ComPtr<IDispatch> history = Manager(L"Q77bkvkanKanbanHistory.KanbanHistoryManager", 115);
    // The history lookup takes the kanban id, its sequence and a date object; the date here is the
    // deletion instant, 09:30.
    const Variant record =
        Call(history.get(), 102,
             {Variant(L"K-1"), Variant(int32_t{1}), ObjectArg(Date(L"2024/03/05 09:30:00").get())});
    ASSERT_EQ(record.vt, VT_DISPATCH);
    EXPECT_EQ(Call(record.pdispVal, 194).lVal, 40); // a one-time production kanban
}

// A change stamped exactly at 10:00:00 lies outside the period ending then and inside the one
// starting then, so a period holds its start instant but not its end.
TEST_F(ErpChangeListTest, AChangeAtThePeriodsEndFallsIntoTheNext)
{
    Erp().Clock("2024/03/05 10:00:00");
    Write(
        [](ErpDatabase& db) {
            ErpTableWriter::Update(db, Adjustments(), {"CELL-1", "2024-03-05"}, {{"dutn", "90"}});
        });
    EXPECT_TRUE(AdjustmentRows().empty());
    EXPECT_EQ(Describe(AdjustmentRows(L"2024/03/05 10:00:00", L"2024/03/05 11:00:00")),
              (std::vector<std::wstring>{L"U CELL-1 2024-03-05 dutn=90 +90"}));
}

TEST_F(ErpChangeListTest, ParametersFilterTheRows)
{
    Erp().Clock("2024/03/05 09:30:00");
    // After these edits the period holds three net rows: the update of CELL-1 on 2024-03-05, and
    // inserts of CELL-2 on 2024-03-07 (adty 20) and on 2024-03-08 (adty 10).
    Write(
        [](ErpDatabase& db)
        {
            const ErpEntity& a = Adjustments();
            ErpTableWriter::Update(db, a, {"CELL-1", "2024-03-05"}, {{"dutn", "90"}});
            ErpTableWriter::Insert(
                db, a, {{"cell", "CELL-2"}, {"date", "2024-03-07"}, {"adty", "20"}, {"dutn", "60"}});
            ErpTableWriter::Insert(
                db, a, {{"cell", "CELL-2"}, {"date", "2024-03-08"}, {"adty", "10"}, {"dutn", "15"}});
        });
    struct Filter
    {
        std::vector<Range> ranges;
        size_t rows;
    };
    // Traced against those three rows: the open cell range keeps 3, CELL-2 keeps 2, adty 20 keeps
    // the 03-07 row, the date range to the end of 03-07 keeps 1, and two ranges must both hold,
    // keeping only CELL-2 from 03-08 on; bounds may be empty, dashed dates or slashed date-times.
    const std::vector<Filter> filters = {
        {{{L"cell", L"", L"zzzzzzzzz"}}, 3},
        {{{L"cell", L"CELL-2", L"CELL-2"}}, 2},
        {{{L"adty", L"20", L"20"}}, 1},
        {{{L"adty", L"", L"9999999999"}}, 3},
        {{{L"date", L"2024/03/06 00:00:00", L"2024/03/07 23:59:59"}}, 1},
        {{{L"cell", L"CELL-2", L"CELL-2"}, {L"date", L"2024-03-08", L"2200/01/01 00:00:00"}}, 1},
    };
    for (const Filter& filter : filters)
    {
        SCOPED_TRACE(std::string(filter.ranges[0].field.begin(), filter.ranges[0].field.end()));
        EXPECT_EQ(AdjustmentRows(L"2024/03/05 09:00:00", L"2024/03/05 10:00:00", filter.ranges).size(),
                  filter.rows);
    }

    // Items answer only the item type the server asks for.
    Write(
        [](ErpDatabase& db)
        {
            const ErpEntity& items = *FindErpEntity("kvpsm001");
            ErpTableWriter::Insert(db, items, {{"item", "BOUGHT"}, {"icty", "20"}});
            ErpTableWriter::Insert(db, items, {{"item", "OTHER"}, {"icty", "10"}});
        });
    // Asked with a range over all items and an icty range of 20 to 20, so of the two inserted
    // items only BOUGHT comes back, read through getter 144.
    const auto items =
        Rows(L"Q77bkvpsmItems.ItemsManager", 114, 131, L"kvpsm001", L"2024/03/05 09:00:00",
             L"2024/03/05 10:00:00", {{L"item", L"", std::wstring(47, L'z')}, {L"icty", L"20", L"20"}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Text(items[0].get(), 144), L"BOUGHT");
}

// Each refusal must fail with E_INVALIDARG and name its cause in the error text: a range on an
// unknown field, an unknown output column, a table other than the manager's own, and a bound that
// is no number for the integer field adty.
TEST_F(ErpChangeListTest, UnknownFieldsColumnsAndTablesAreRefused)
{
    ComPtr<IDispatch> manager = Manager(L"Q77bkvpcdAdjustments.AdjustmentsManager", 115);
    struct Refusal
    {
        const wchar_t* table;
        ComPtr<IDispatch> criteria;
        const wchar_t* named;
    };
    const std::vector<Refusal> refusals = {
        {L"kvpcd003", Criteria(L"2024/03/05 09:00:00", L"2024/03/05 10:00:00", {{L"colour", L"", L"z"}}),
         L"colour"},
        {L"kvpcd003", Criteria(L"2024/03/05 09:00:00", L"2024/03/05 10:00:00", {}, {L"dutn", L"whrs"}),
         L"whrs"},
        {L"kvpcd001", Criteria(L"2024/03/05 09:00:00", L"2024/03/05 10:00:00"), L"kvpcd001"},
        {L"kvpcd003", Criteria(L"2024/03/05 09:00:00", L"2024/03/05 10:00:00", {{L"adty", L"ten", L""}}),
         L"adty"},
    };
    for (const Refusal& refusal : refusals)
    {
        Variant result;
        EXPECT_EQ(
            Invoke(manager.get(), 132, {Variant(refusal.table), ObjectArg(refusal.criteria.get())}, &result),
            E_INVALIDARG)
            << refusal.named;
        EXPECT_NE(ErrorText().find(refusal.named), std::wstring::npos) << refusal.named;
    }
    // A criteria object that is none of the ERP's own.
    Variant result;
    // The manager itself is passed where the criteria belong, so the call is refused as holding no
    // ERP criteria object.
    EXPECT_EQ(Invoke(manager.get(), 132, {Variant(L"kvpcd003"), ObjectArg(manager.get())}, &result),
              E_INVALIDARG);
}

// Purchase kanbans ask by PeriodChangeList (133) with the arguments given one by one: a text
// range, an integer range and the period as two date objects; updating kbst to 30 yields one
// update row whose kbst (155) reads 30 and whose companion (259) is present.
TEST_F(ErpChangeListTest, PurchaseKanbansTakeTheirRangesAndPeriodDirectly)
{
    Erp().Clock("2024/03/05 09:30:00");
    Write(
        [](ErpDatabase& db) {
            ErpTableWriter::Update(db, *FindErpEntity("kvkan110"), {"P-1", "1"}, {{"kbst", "30"}});
        });
    ComPtr<IDispatch> manager = Manager(L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager", 114);
    const auto rows = Walk(Object(Call(manager.get(), 133,
                                       {Variant(L""), Variant(L"zzzzzzzzzzzz"), Variant(int32_t{0}),
                                        Variant(int32_t{999}), ObjectArg(Date(L"2024/03/05 09:00:00").get()),
                                        ObjectArg(Date(L"2024/03/05 10:00:00").get())}))
                               .get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0].get(), 197), L"U");
    EXPECT_EQ(Call(rows[0].get(), 155).lVal, 30);
    EXPECT_EQ(Call(rows[0].get(), 259).vt, VT_DISPATCH);
}

} // namespace
