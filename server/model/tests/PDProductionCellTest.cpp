/*
 * Tests how a production cell chooses its line balance, cell assignment and staffing for a date
 * and an item. The choice depends on whether the cell is mixed-model or multi-model, on the day's
 * scheduled work and on the default balance. Plants are built with TestPlant and loaded into a
 * database. Day buckets are sometimes added by hand. Error reports are read back through
 * LogCapture. Further cases check list orders, LookupScope, which reads the lists by item code
 * while it is open and must answer as the whole lists do before and after changes, and the cascade
 * when a cell is removed.
 */
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDAdjustments.h"
#include "model/PDCellAssignments.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDResources.h"
#include "model/PDSchedule.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A missing line balance becomes "(none)", so expectations can compare ids as text.
std::wstring IdOf(const PDLineBalanceInfo* prmLineBalanceP)
{
    return prmLineBalanceP != nullptr ? prmLineBalanceP->GetLineBalanceId().str() : L"(none)";
}

// Builds the day's bucket of a cell with the given schedules, as the capacity build leaves it.
void Bucket(PDProductionCell* prmCellP, const wchar_t* prmDate,
            const HCPointerVector<PDSchedule>& prmSchedulePV)
{
    // Appends the bucket directly instead of building it, and gives it the schedules so the day's
    // line-balance choice sees that day's work.
    prmCellP->GetDailyBuckets().emplace_back(TestDate(prmDate));
    prmCellP->GetDailyBuckets().back().GetSchedulePV() = prmSchedulePV;
}
} // namespace

TEST(PDProductionCell, LineBalanceChoiceOnAMixedModelCell)
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.Staffing(L"C1", 3, 4, L"2024/03/04", L"2024/03/05"); // 2 a line
    plant.Staffing(L"C1", 2, 0, L"2024/03/06", L"2024/03/06"); // none: taken as 1
    plant.Staffing(L"C1", 1, 5, L"2024/03/07", L"2024/03/07"); // no balance for 5
    plant.Staffing(L"C1", 0, 3, L"2024/03/08", L"2024/03/08"); // no flow line at all
    plant.LineBalance(L"C1", L"OLD2", 2, 1, 0);
    // OLD2 expired before the dates tested, so K1's 2024/03/05 schedule naming it is out of range.
    plant.lineBalances.back().expiryDate = TestDate(L"2024/03/01");
    plant.LineBalance(L"C1", L"LB1", 1, 1, 0).LineBalance(L"C1", L"LB2", 2, 1, 0);
    // DEF is the default but is in force only in January. The cases show it is still the fallback
    // in March.
    plant.LineBalance(L"C1", L"DEF", 3, 1, 0);
    plant.lineBalances.back().isDefault = true;
    plant.lineBalances.back().effectiveDate = TestDate(L"2024/01/01");
    plant.lineBalances.back().expiryDate = TestDate(L"2024/01/31");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").ProductionKanban(L"K2", 1, L"A", L"C1");
    // K1's 2024/03/03 schedule sorts first in the bucket and names LB1, so it decides 2024/03/05
    // ahead of the OLD2 one.
    plant.Schedule(L"K1", 1, L"2024/03/03", 1, L"LB1").Schedule(L"K1", 1, L"2024/03/05", 1, L"OLD2");
    plant.Schedule(L"K2", 1, L"2024/03/05", 1, L"LB1");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    const HCPointerVector<PDSchedule>& schedulePV = cellP->GetSchedulePV();
    ASSERT_EQ(schedulePV.size(), 3u);
    // 2024/03/05: an earlier open schedule charged to the day, one whose balance is out of range,
    // then the one that sets the day's balance.
    Bucket(cellP, L"2024/03/05", schedulePV);

    LogCapture log(1);
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"2024/03/04", L"LB2"}, // 4 operators on 3 lines
        {L"2024/03/05", L"LB1"}, // the day's scheduled work holds over the staffing
        {L"2024/03/06", L"LB1"}, // 0 operators
        {L"2024/03/07", L"DEF"}, // the default, outside its own range
        {L"2024/03/08", L"DEF"}, {L"2024/03/09", L"(none)"}, // no staffing
    };
    for (auto [date, expected] : cases)
        EXPECT_EQ(IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(date), nullptr)), expected) << date;
    // The day staffed with no flow line still falls back to DEF but reports the failed check in
    // the log.
    EXPECT_NE(log.Text().find(L"ERROR: GetNumberOfFlowlines() > 0"), std::wstring::npos);

    EXPECT_EQ(IdOf(cellP->GetKanbanLineBalanceInfo(TestDate(L"2024/03/05"), L"K1", 1, nullptr)), L"LB1")
        << "the kanban's first schedule in the bucket";
    // K2 has no schedule with sequence number 2, so no balance is found.
    EXPECT_EQ(IdOf(cellP->GetKanbanLineBalanceInfo(TestDate(L"2024/03/05"), L"K2", 2, nullptr)), L"(none)");
    EXPECT_EQ(IdOf(cellP->GetKanbanLineBalanceInfo(TestDate(L"2024/03/04"), L"K1", 1, nullptr)), L"(none)")
        << "no bucket for the day";
    // On a mixed-model cell the item code plays no part in the lookup. An unknown id gives null.
    EXPECT_EQ(IdOf(cellP->FindLineBalanceInfo(L"LB2", L"whatever")), L"LB2");
    EXPECT_EQ(cellP->FindLineBalanceInfo(L"LB9", L""), nullptr);
}

TEST(PDProductionCell, LineBalanceChoiceOnAMultiModelCellGoesByItem)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Item(L"C").Calendar(L"CAL").MultiCell(L"M1", L"CAL");
    plant.Staffing(L"M1", 2, 2, L"2024/03/04", L"2024/03/04"); // 1 a line
    plant.Staffing(L"M1", 2, 4, L"2024/03/05", L"2024/03/05"); // 2 a line
    // Item B's and item A's balances are listed out of item order, and NOITEM has no item at all.
    plant.LineBalance(L"M1", L"B1", 1, 1, 0, L"B").LineBalance(L"M1", L"A1", 1, 1, 0, L"A");
    plant.LineBalance(L"M1", L"NOITEM", 2, 1, 0);
    plant.LineBalance(L"M1", L"A2", 2, 1, 0, L"A").LineBalance(L"M1", L"BD", 3, 1, 0, L"B");
    plant.lineBalances.back().isDefault = true;
    plant.ProductionKanban(L"KB", 1, L"B", L"M1").Schedule(L"KB", 1, L"2024/03/05", 1, L"B1");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"M1");
    Bucket(cellP, L"2024/03/05", cellP->GetSchedulePV());

    LogCapture log(1);
    struct Case
    {
        const wchar_t* item;
        const wchar_t* date;
        const wchar_t* expected;
    } cases[] = {
        {L"A", L"2024/03/04", L"A1"},     {L"B", L"2024/03/04", L"B1"}, {L"C", L"2024/03/04", L"(none)"},
        {L"A", L"2024/03/05", L"A2"}, // item B's scheduled work does not set item A's balance
        {L"B", L"2024/03/05", L"B1"}, // ... but its own
        {L"C", L"2024/03/05", L"(none)"},
    };
    // A's choice follows operators a line: 1 on Monday (A1), 2 on Tuesday (A2). C has no balance
    // of its own, and no default applies to it.
    for (const Case& c : cases)
        EXPECT_EQ(IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(c.date), db->FindItem(c.item))),
                  c.expected)
            << c.item << L" " << c.date;
    // Without buckets, B's Tuesday work no longer decides. At 2 a line B has no balance of its
    // own, so its default BD is chosen.
    db->FindProductionCell(L"M1")->GetDailyBuckets().clear();
    EXPECT_EQ(IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(L"2024/03/05"), db->FindItem(L"B"))), L"BD");
    // A line balance without item takes part for no item; it is reported, never followed.
    EXPECT_NE(log.Text().find(L"ERROR: *iterLB != NULL && (*iterLB)->GetItemP() != NULL"),
              std::wstring::npos);
    // On a multi-model cell a null item gives no balance and logs the failed check.
    EXPECT_EQ(cellP->GetEffectiveLineBalanceInfo(TestDate(L"2024/03/05"), nullptr), nullptr);
    EXPECT_NE(log.Text().find(L"ERROR: prmItemP != 0"), std::wstring::npos);

    EXPECT_EQ(IdOf(cellP->FindLineBalanceInfo(L"A1", L"A")), L"A1");
    // On a multi-model cell the item code must match too, so A1 is not found for B, and NOITEM is
    // found for no code.
    EXPECT_EQ(cellP->FindLineBalanceInfo(L"A1", L"B"), nullptr);
    EXPECT_EQ(cellP->FindLineBalanceInfo(L"NOITEM", L""), nullptr);
    // Sorted by item code, the one without item first.
    std::wstring order;
    for (const PDLineBalanceInfo* lineBalanceP : cellP->GetLineBalancePV())
        order += IdOf(lineBalanceP) + L" ";
    EXPECT_EQ(order, L"NOITEM A1 A2 B1 BD ");
    const HCDateEx day = TestDate(L"2024/03/05");
    // GetXML writes the balance's item as ItemId. For the itemless NOITEM it writes an empty id
    // and logs the check.
    EXPECT_NE(cellP->FindLineBalanceInfo(L"A1", L"A")->GetXML(day, L"KB", 1).Find(L"ItemId=\"A\""),
              HCString::npos);
    EXPECT_NE(cellP->GetLineBalancePV().front()->GetXML(day, L"KB", 1).Find(L"ItemId=\"\""), HCString::npos);
    EXPECT_NE(log.Text().find(L"ERROR: GetItemP() != NULL"), std::wstring::npos);
}

// Both back ends' schedule loaders and change lists look the line balance a schedule names up
// here; each says itself what finding none means.
TEST(PDProductionCell, AScheduleNamesTheLineBalanceOfItsKanbansItem)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MultiCell(L"M1", L"CAL").MixedCell(L"C1", L"CAL");
    // Two balances share the id LB on M1, one for item B listed first and one for item A.
    plant.LineBalance(L"M1", L"LB", 1, 1, 0, L"B").LineBalance(L"M1", L"LB", 2, 1, 0, L"A");
    plant.LineBalance(L"C1", L"LB", 1, 1, 0);
    plant.ProductionKanban(L"KA", 1, L"A", L"M1");
    auto db = plant.Load();
    PDProductionCell* multiP = db->FindProductionCell(L"M1");
    PDProductionCell* mixedP = db->FindProductionCell(L"C1");
    const auto& kanban = dynamic_cast<const PDProductionKanban&>(*db->FindKanban(L"KA", 1));
    const PDProductionKanban itemless;

    LogCapture log(1);
    // The last three arguments are the message, file and line that go to the log when the kanban
    // has no item, as the check below shows.
    const PDLineBalanceInfo* ofAP = multiP->FindScheduleLineBalance(L"LB", kanban, L"item check", L"Here", 7);
    ASSERT_NE(ofAP, nullptr);
    EXPECT_EQ(ofAP->GetItemP()->GetCode(), L"A") << "not the first of the id, which is item B's";
    EXPECT_EQ(multiP->FindScheduleLineBalance(L"LX", kanban, L"item check", L"Here", 7), nullptr);
    EXPECT_EQ(IdOf(mixedP->FindScheduleLineBalance(L"LB", itemless, L"item check", L"Here", 7)), L"LB")
        << "the item takes no part on a mixed-model cell";
    // No lookup above logged anything, not even the one that found nothing.
    EXPECT_EQ(log.Text(), L"");
    EXPECT_EQ(multiP->FindScheduleLineBalance(L"LB", itemless, L"item check", L"Here", 7), nullptr);
    EXPECT_NE(log.Text().find(L"ERROR: item check\nFILE: Here\nLINE: 7"), std::wstring::npos) << log.Text();

    // A removed line balance is found no more, and the other item's does not stand in for it.
    db->RemoveObject(const_cast<PDLineBalanceInfo*>(ofAP));
    EXPECT_EQ(multiP->FindScheduleLineBalance(L"LB", kanban, L"item check", L"Here", 7), nullptr);
}

TEST(PDProductionCell, ReadersAndOrdersOfTheDatedParts)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.Staffing(L"C1", 2, 2, L"2024/03/10", L"2024/03/20");
    plant.Staffing(L"C1", 1, 1, L"2024/03/01", L"2024/03/15"); // listed later, in force earlier
    plant.Adjustment(L"C1", L"2024/03/07", 1).Adjustment(L"C1", L"2024/03/02", 1);
    plant.CellAssignment(L"C1", 1, L"B").CellAssignment(L"C1", 2, L"A").CellAssignment(L"C1", 3, L"A");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1");
    plant.Schedule(L"K1", 1, L"2024/03/05", 1).Schedule(L"K1", 1, L"2024/03/04", 1);
    // Two schedules on 2024/03/04 with sequence numbers 2 and -1. Sorting is signed, so -1 comes
    // first.
    plant.schedules.back().sequenceNumber = 2;
    plant.Schedule(L"K1", 1, L"2024/03/04", 1);
    plant.schedules.back().sequenceNumber = -1;
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");

    // Schedules by date, then signed sequence number; adjustments by date; resources by
    // effective date; assignments as loaded.
    const HCPointerVector<PDSchedule>& schedulePV = cellP->GetSchedulePV();
    ASSERT_EQ(schedulePV.size(), 3u);
    EXPECT_EQ(schedulePV[0]->GetSeqNo(), -1);
    EXPECT_EQ(schedulePV[1]->GetSeqNo(), 2);
    EXPECT_EQ(schedulePV[2]->GetDate(), TestDate(L"2024/03/05"));
    EXPECT_EQ(cellP->GetAdjustmentPV().front()->GetDate(), TestDate(L"2024/03/02"));
    // Resources are sorted by effective date, so the one from 2024/03/01 with one flow line is
    // first, though listed second.
    EXPECT_EQ(cellP->GetResourcePV().front()->GetNumberOfFlowlines(), 1u);
    EXPECT_EQ(cellP->GetCellAssignmentPV().front()->GetSequenceNumber(), 1u);

    // The first in list order that is in force.
    EXPECT_EQ(cellP->GetEffectiveResources(TestDate(L"2024/03/12"))->GetNumberOfFlowlines(), 1u);
    EXPECT_EQ(cellP->GetEffectiveResources(TestDate(L"2024/03/18"))->GetNumberOfFlowlines(), 2u);
    EXPECT_EQ(cellP->GetEffectiveResources(TestDate(L"2024/03/21")), nullptr);
    // Assignments are listed B, A, A, so item A's first assignment is sequence 2.
    EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), db->FindItem(L"A"))->GetSequenceNumber(),
              2u);

    // An assignment or a line balance that has lost its item is passed over, never followed.
    cellP->GetCellAssignmentPV()[1]->SetItemP(nullptr);
    EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), db->FindItem(L"A"))->GetSequenceNumber(),
              3u);
    LogCapture log(1);
    // A null item gives no assignment and logs the failed check.
    EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), nullptr), nullptr);
    EXPECT_NE(log.Text().find(L"ERROR: prmItemP\n"), std::wstring::npos);

    // Scopes, nested or not, give the same answers; once the last one closes a change is seen.
    PDItem* itemP = db->FindItem(L"A");
    {
        // Nested scopes are opened on the same cell and must answer like the unscoped call.
        const PDProductionCell::LookupScope outer(*cellP);
        {
            const PDProductionCell::LookupScope inner(*cellP);
            EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), itemP)->GetSequenceNumber(), 3u);
        }
        EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), itemP)->GetSequenceNumber(), 3u);
    }
    // The item is restored after the last scope closed, and the next lookup sees sequence 2 again.
    cellP->GetCellAssignmentPV()[1]->SetItemP(itemP);
    EXPECT_EQ(cellP->GetCellAssignments(TestDate(L"2024/03/12"), itemP)->GetSequenceNumber(), 2u);
}

// Under a scope the lists are read by item code: the answers stay the first in list order, for
// assignments listed out of code order, codes sharing a head, and a code with nothing of its own.
TEST(PDProductionCell, LookupsUnderAScopeAnswerAsTheWholeListsDo)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"AB").Item(L"B").Item(L"C").Calendar(L"CAL").MultiCell(L"M1", L"CAL");
    plant.Staffing(L"M1", 1, 1, L"2024/03/04", L"2024/03/04");
    plant.Staffing(L"M1", 1, 2, L"2024/03/05", L"2024/03/05");
    // The items share a head ("A" and "AB") and balances are listed out of code order, so reading
    // by code must not mix A's and AB's entries.
    plant.LineBalance(L"M1", L"B2", 2, 1, 0, L"B").LineBalance(L"M1", L"A1", 1, 1, 0, L"A");
    plant.LineBalance(L"M1", L"AB1", 1, 1, 0, L"AB").LineBalance(L"M1", L"A2", 2, 1, 0, L"A");
    plant.LineBalance(L"M1", L"BD", 3, 1, 0, L"B");
    plant.lineBalances.back().isDefault = true;
    plant.CellAssignment(L"M1", 1, L"B").CellAssignment(L"M1", 2, L"AB").CellAssignment(L"M1", 3, L"A");
    plant.CellAssignment(L"M1", 4, L"B").CellAssignment(L"M1", 5, L"A");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"M1");

    struct Case
    {
        const wchar_t* item;
        const wchar_t* date;
        const wchar_t* lineBalance;
        uint32_t assignment; // 0: none
    } cases[] = {
        {L"A", L"2024/03/04", L"A1", 3},      {L"A", L"2024/03/05", L"A2", 3},
        {L"AB", L"2024/03/05", L"(none)", 2}, {L"B", L"2024/03/04", L"BD", 1},
        {L"B", L"2024/03/05", L"B2", 1},      {L"C", L"2024/03/05", L"(none)", 0},
    };
    auto check = [&](const char* prmWhen)
    {
        for (const Case& c : cases)
        {
            PDItem* itemP = db->FindItem(c.item);
            EXPECT_EQ(IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(c.date), itemP)), c.lineBalance)
                << prmWhen << " " << c.item << L" " << c.date;
            const PDCellAssignments* assignmentP = cellP->GetCellAssignments(TestDate(c.date), itemP);
            EXPECT_EQ(assignmentP != nullptr ? assignmentP->GetSequenceNumber() : 0u, c.assignment)
                << prmWhen << " " << c.item << L" " << c.date;
        }
    };
    check("without scope");
    {
        const PDProductionCell::LookupScope scope(*cellP);
        check("under a scope");
    }

    // A line balance without item is still reported by every item's choice under a scope.
    plant.LineBalance(L"M1", L"NOITEM", 2, 1, 0);
    db = plant.Load();
    cellP = db->FindProductionCell(L"M1");
    LogCapture log(1);
    // This scope stays open for the rest of the case, so the lookup below runs under it.
    const PDProductionCell::LookupScope scope(*cellP);
    EXPECT_EQ(IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(L"2024/03/05"), db->FindItem(L"B"))), L"B2");
    EXPECT_NE(log.Text().find(L"ERROR: *iterLB != NULL && (*iterLB)->GetItemP() != NULL"),
              std::wstring::npos);
}

// The code order a scope reads is kept for the next scope: whatever changed in between (an
// object's item, an item's code, the lists themselves), the next scope answers as the whole lists do.
TEST(PDProductionCell, EachScopeSeesTheChangesMadeBeforeIt)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"AB").Item(L"B").Item(L"C").Calendar(L"CAL").MultiCell(L"M1", L"CAL");
    plant.Staffing(L"M1", 1, 1, L"2024/03/04", L"2024/03/05");
    plant.LineBalance(L"M1", L"B1", 1, 1, 0, L"B").LineBalance(L"M1", L"A1", 1, 1, 0, L"A");
    plant.LineBalance(L"M1", L"AB1", 1, 1, 0, L"AB").LineBalance(L"M1", L"A2", 1, 1, 0, L"A");
    plant.CellAssignment(L"M1", 1, L"B").CellAssignment(L"M1", 2, L"AB").CellAssignment(L"M1", 3, L"A");
    plant.CellAssignment(L"M1", 4, L"B").CellAssignment(L"M1", 5, L"A");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"M1");
    HCPointerVector<PDCellAssignments>& assignmentPV = cellP->GetCellAssignmentPV();
    HCPointerVector<PDLineBalanceInfo>& lineBalancePV = cellP->GetLineBalancePV();
    PDItem* itemAP = db->FindItem(L"A");
    PDItem* itemBP = db->FindItem(L"B");
    PDItem* itemCP = db->FindItem(L"C");
    // The third assignment is kept by pointer so it can be taken out of the list and put back.
    PDCellAssignments* thirdP = assignmentPV[2];

    // Every item's answers, with the day's line balance and assignment.
    auto answers = [&]
    {
        std::wstring text;
        for (PDItem* itemP : {itemAP, db->FindItem(L"AB"), itemBP, itemCP})
        {
            const PDCellAssignments* assignmentP = cellP->GetCellAssignments(TestDate(L"2024/03/04"), itemP);
            text += IdOf(cellP->GetEffectiveLineBalanceInfo(TestDate(L"2024/03/04"), itemP)) + L"/" +
                    std::to_wstring(assignmentP != nullptr ? assignmentP->GetSequenceNumber() : 0) + L" ";
        }
        return text;
    };
    struct Change
    {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"an assignment takes another item", [&] { assignmentPV[0]->SetItemP(itemCP); }},
        {"an item takes another code, before the others", [&] { itemBP->SetCode(L"0B"); }},
        {"an assignment leaves the list", [&] { thirdP->SetProductionCellP(nullptr); }},
        {"an assignment comes back, last", [&] { thirdP->SetProductionCellP(cellP); }},
        {"two assignments of one code change places", [&] { std::swap(assignmentPV[1], assignmentPV[3]); }},
        {"an assignment loses its item", [&] { assignmentPV[1]->SetItemP(nullptr); }},
        {"a line balance takes another item", [&] { lineBalancePV[1]->SetItemP(itemCP); }},
        {"a line balance leaves the list", [&] { lineBalancePV[0]->SetProductionCellP(nullptr); }},
    };
    for (const Change& change : changes)
    {
        {
            const PDProductionCell::LookupScope scope(*cellP);
            answers();
        }
        change.make();
        const std::wstring whole = answers();
        // The scope stays open until the end of the iteration, so the next change begins with no
        // scope open.
        const PDProductionCell::LookupScope scope(*cellP);
        EXPECT_EQ(answers(), whole) << change.what;
    }
}

TEST(PDCascade, RemovingACellRemovesItsSchedulesAndLineBalances)
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").LineBalance(L"C1", L"LB", 1, 1, 0);
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Schedule(L"K1", 1, L"2024/03/04", 1, L"LB");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    PDProductionKanban* kanbanP = static_cast<PDProductionKanban*>(db->FindKanban(L"K1", 1));
    PDSchedule* scheduleP = kanbanP->GetSchedulePV().front();
    PDLineBalanceInfo* lineBalanceP = cellP->GetLineBalancePV().front();
    // Removing the cell marks its schedule, its line balance and the kanban on it as removed, and
    // clears the links from each side.
    db->RemoveObject(cellP);
    for (const PDObj* objP : std::initializer_list<const PDObj*>{scheduleP, lineBalanceP, kanbanP})
        EXPECT_EQ(objP->GetObjectStatus(), PD_REMOVED);
    EXPECT_EQ(scheduleP->GetProductionKanbanP(), nullptr);
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP(), nullptr);
    EXPECT_TRUE(cellP->GetSchedulePV().empty());
    EXPECT_TRUE(cellP->GetLineBalancePV().empty());
    EXPECT_EQ(kanbanP->GetProductionCellP(), nullptr);
}
