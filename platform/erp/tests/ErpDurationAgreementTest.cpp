// The ERP and the board must agree on a schedule's duration after a line-balance choice: the ERP's
// rule is held against the model's own computation on the same plant data.

#include "ErpTestSupport.h"

#include "model/PDLineBalanceInfo.h"
#include "model/PDSchedule.h"
#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"

#include <algorithm>

namespace
{

using ErpDurationAgreementTest = ErpTest;

struct Case
{
    bool multi;
    double quantity;
    double takt;
    double cycle;
    int32_t lineBalanceUnit;
    double extra;
    int32_t extraUnit;
    const char* assignedUntil; // "" open
};

// Turns a case's number into the ERP's value text, so the ERP rows are built from the same doubles
// the model side is given.
std::string Number(double value)
{
    return ErpValueText(value);
}

TEST_F(ErpDurationAgreementTest, TheChosenLineBalancesDurationIsTheBoards)
{
    // The first row's note reads as 9 takts of 3 plus the cycle of 10 plus 2 of extra, 9 x 3 + 10
    // + 2 = 39 minutes; the other rows vary one thing at a time: quantity below or at one, units
    // in hours, an expired assignment, and a mixed-model cell with uneven numbers.
    const Case cases[] = {
        {true, 10, 3, 10, PD_MINUTES, 2, PD_MINUTES, ""},  // 9 x 3 + 10 + 2
        {true, 0.5, 3, 10, PD_MINUTES, 2, PD_MINUTES, ""}, // below one unit: cycle and extra
        {true, 1, 3, 10, PD_MINUTES, 2, PD_MINUTES, ""},
        {true, 3, 0.5, 1, PD_HOURS, 2, PD_MINUTES, ""},           // a line balance in hours
        {true, 10, 3, 10, PD_MINUTES, 1, PD_HOURS, ""},           // extra time in hours
        {true, 10, 3, 10, PD_MINUTES, 1, PD_HOURS, "2024-03-04"}, // the assignment expired
        {false, 7.25, 1.3, 4.7, PD_MINUTES, 0.35, PD_HOURS, ""},  // a mixed-model cell
        {false, 13, 0.017, 0.2, PD_HOURS, 0.1, PD_HOURS, "2024-03-05"},
    };
    // n names each case in the trace and in its company, so every case gets its own database file
    // and no row from one case meets the next.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string company = "agree" + std::to_string(n++);
        ErpFixture erp(Dir() + "/" + company + ".db", company);
        erp.Row("items", {{"item", "A"}})
            .Row("cells", {{"cell", "C"}, {"ctyp", c.multi ? "20" : "10"}, {"ccal", "CAL"}})
            .Row("line-balances", {{"cell", "C"},
                                   {"item", c.multi ? "A" : ""},
                                   {"lbid", "LB"},
                                   {"takt", Number(c.takt)},
                                   {"cycl", Number(c.cycle)},
                                   {"tunt", std::to_string(c.lineBalanceUnit)}})
            .Row("cell-assignments", {{"cell", "C"},
                                      {"item", "A"},
                                      {"seqn", "1"},
                                      {"exdt", c.assignedUntil},
                                      {"stme", Number(c.extra)},
                                      {"tunt", std::to_string(c.extraUnit)}})
            .Row("production-kanbans", {{"kbid", "K"}, {"seqn", "1"}, {"item", "A"}, {"cell", "C"}})
            .Row("schedules", {{"kbid", "K"},
                               {"kbsq", "1"},
                               {"sseq", "1"},
                               {"sdat", "2024-03-05"},
                               {"cell", "C"},
                               {"squa", Number(c.quantity)}});
        // The manager is opened on the case's company with dispid 116 before dispid 104 is asked
        // for cell C on the schedule's day with line balance LB and item A; that answer's dispid
        // 109 must be 0 before the schedule record is fetched.
        ComPtr<IDispatch> manager = Create(L"Q77bkvpcdSchedules.SchedulesManager");
        Call(manager.get(), 116, {Variant(Utf8ToWide(company))});
        const ComPtr<IDispatch> result = Object(
            Call(manager.get(), 104, {Variant(L"C"), Variant(L"2024-03-05"), Variant(L"LB"), Variant(L"A")}));
        ASSERT_EQ(Call(result.get(), 109).lVal, 0);
        const ComPtr<IDispatch> record =
            Object(Call(manager.get(), 138, {Variant(L"K"), Variant(int32_t{1})}));
        // The record's dispid 157 value is multiplied by 60 to compare it with the board's
        // minutes.
        const double erpMinutes = Call(record.get(), 157).dblVal * 60.0;

        // The model side is built from the same plant as the ERP rows: the same item, calendar,
        // cell kind, line balance and cell assignment.
        TestPlant plant;
        plant.Item(L"A").Calendar(L"CAL").Resource(L"C", 1, 1, 1);
        if (c.multi)
        {
            plant.MultiCell(L"C", L"CAL").LineBalance(L"C", L"LB", 1, c.takt, c.cycle, L"A");
        }
        else
        {
            plant.MixedCell(L"C", L"CAL").LineBalance(L"C", L"LB", 1, c.takt, c.cycle);
        }
        // The line balance and assignment builders take no units or extra time, so these are set
        // on the last entry they added.
        plant.lineBalances.back().timeUnit = c.lineBalanceUnit;
        plant.CellAssignment(L"C", 1, L"A");
        plant.cellAssignments.back().extraTime = c.extra;
        plant.cellAssignments.back().timeUnit = c.extraUnit;
        // An expiry is set only when the case gives one; ERP rows write days with dashes and
        // TestDate takes slashes, so 2024-03-04 becomes 2024/03/04.
        if (*c.assignedUntil != '\0')
        {
            std::wstring day = Utf8ToWide(c.assignedUntil);
            std::replace(day.begin(), day.end(), L'-', L'/');
            plant.cellAssignments.back().expiryDate = TestDate(day.c_str());
        }
        const auto db = plant.Load();
        PDProductionCell* cellP = db->FindProductionCell(L"C");
        // The line balance is looked up with item A in a multi cell and with an empty item in a
        // mixed cell, matching the item column of the ERP's line-balance row.
        const double boardMinutes = PDSchedule::ComputeDurationInMinutes(
                                        c.quantity, db->FindItem(L"A"), cellP, TestDate(L"2024/03/05"),
                                        cellP->FindLineBalanceInfo(L"LB", c.multi ? L"A" : L""))
                                        .Value();
        // Exact double equality; the next check keeps a case where both sides answer zero from
        // passing.
        EXPECT_DOUBLE_EQ(erpMinutes, boardMinutes);
        EXPECT_GT(boardMinutes, 0);
    }
}

} // namespace
