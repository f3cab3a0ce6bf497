// The line-balance document: which line balances a day lists, how they are grouped by item, which
// one is marked as the kanban's, its exact lines, and the refusals through the manager.

#include "program/OstrelLineBalanceDocument.h"

#include "model/tests/support/BoardClock.h"
#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"
#include "program/tests/DocumentAnswer.h"
#include "program/tests/ManagerFixture.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Variant.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <sstream>

namespace
{

// A document that lists nothing is exactly HEAD followed by TAIL.
const wchar_t* const HEAD = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GetLineBalance>\r\n";
const wchar_t* const TAIL = L"</GetLineBalance>\r\n";

// Uses EXPECT rather than ASSERT, so a refused call still returns whatever text was written, and
// the comparison that follows shows it.
std::wstring Generate(PDDatabase& prmDatabase, const wchar_t* prmCell, const wchar_t* prmKanban,
                      int32_t prmSeqNo, const wchar_t* prmDay)
{
    BStr xml;
    EXPECT_EQ(
        OstrelLineBalanceDocument::Generate(prmDatabase, prmCell, prmKanban, prmSeqNo, TestDate(prmDay), xml),
        S_OK);
    return xml.ToWide();
}

// "item: id id ..." per group, a selected line balance starred; read back by an XML parser.
std::wstring Groups(const std::wstring& prmXml)
{
    pugi::xml_document document;
    // When parsing fails, the parser's message is returned as the outline, so the mismatch appears
    // in the compared string instead of stopping the test.
    const pugi::xml_parse_result parsed = ParseDocument(document, prmXml);
    if (!parsed)
        return L"does not parse: " + HCString::FromUtf8(parsed.description()).str();
    std::wostringstream groups;
    // One output line per Item element, in document order, so an item that appears twice gives two
    // lines.
    for (const pugi::xml_node item : document.child("GetLineBalance").children("Item"))
    {
        groups << HCString::FromUtf8(item.attribute("ItemCode").value()).str() << L':';
        for (const pugi::xml_node line : item.child("LineBalanceList").children("LineBalance"))
        {
            // A star marks a line balance only when IsSelected reads back as 1.
            groups << L' ' << HCString::FromUtf8(line.attribute("LineBalanceId").value()).str()
                   << (line.attribute("IsSelected").as_int() == 1 ? L"*" : L"");
        }
        groups << L'\n';
    }
    return groups.str();
}

struct Row
{
    // Used as the line balance id, and as the LineBalanceId the document writes.
    const wchar_t* id;
    // When true, the line balance is listed whatever its dates, as the cases below show.
    bool isDefault;
    const wchar_t* from; // open without one
    const wchar_t* to;
    const wchar_t* item; // on the multi-model cell
};

TestPlant Plant(std::initializer_list<Row> prmRows)
{
    TestPlant plant;
    // A's description holds &, < and > and ends in a space. The expected ItemDesc is "Alpha &amp;
    // &lt;co&gt;", escaped and without the trailing space.
    plant.Item(L"A", L"Alpha & <co> ").Item(L"B", L"Beta").Calendar(L"CAL");
    plant.MixedCell(L"C1", L"CAL").MultiCell(L"M1", L"CAL");
    for (const Row& row : prmRows)
    {
        // Rows with an item go to M1 and the rest to C1. Each gets 2 operators, takt 1.5 and cycle
        // 10, written as NumberOfOperators="2", TaktTime="1.500000" and CycleTime="10.000000".
        plant.LineBalance(row.item != nullptr ? L"M1" : L"C1", row.id, 2, 1.5, 10,
                          row.item != nullptr ? row.item : L"");
        plant.lineBalances.back().isDefault = row.isDefault;
        // A date left null stays unset, and the document writes it as an empty EffectiveDate or
        // ExpiryDate.
        if (row.from != nullptr)
            plant.lineBalances.back().effectiveDate = TestDate(row.from);
        if (row.to != nullptr)
            plant.lineBalances.back().expiryDate = TestDate(row.to);
    }
    return plant;
}

TEST(OstrelLineBalanceDocument, ListsTheLineBalancesOfTheDayInGroups)
{
    struct Case
    {
        const char* what;
        std::initializer_list<Row> rows;
        const wchar_t* cell;
        const wchar_t* groups;
    };
    // Against the day 03/04, a line balance is listed when its range holds the day, with an open
    // end matching anything: OLD ends 03/03 and LATE starts 03/05, so both drop out. A default is
    // listed whatever its range. Line balances on C1 have no item and are grouped under NOITEM.
    const Case cases[] = {
        {"ranges around the day",
         {{L"OPEN", false, nullptr, nullptr, nullptr},
          {L"OLD", false, nullptr, L"2024/03/03", nullptr},
          {L"DAY", false, L"2024/03/04", L"2024/03/04", nullptr},
          {L"LATE", false, L"2024/03/05", nullptr, nullptr},
          {L"SPAN", false, L"2024/03/01", L"2024/03/31", nullptr}},
         L"C1",
         L"NOITEM: OPEN DAY SPAN\n"},
        {"a default line balance whatever its dates",
         {{L"LATE", false, L"2024/03/05", nullptr, nullptr},
          {L"DEF", true, L"2024/04/01", L"2024/04/30", nullptr}},
         L"C1",
         L"NOITEM: DEF\n"},
        {"a mixed-model cell with nothing listed",
         {{L"OLD", false, nullptr, L"2024/03/03", nullptr}},
         L"C1",
         L""},
        {"one group per run of one item",
         {{L"A1", false, nullptr, nullptr, L"A"},
          {L"A2", false, nullptr, L"2024/03/03", L"A"},
          {L"A3", true, L"2024/05/01", nullptr, L"A"},
          {L"B1", false, nullptr, nullptr, L"B"},
          {L"B2", false, L"2024/03/05", nullptr, L"B"}},
         L"M1",
         L"A: A1 A3\nB: B1\n"},
        {"an item without a listed line balance has no group",
         {{L"A1", false, L"2024/03/05", nullptr, L"A"}, {L"B1", false, nullptr, nullptr, L"B"}},
         L"M1",
         L"B: B1\n"},
        {"a multi-model cell with nothing listed", {}, L"M1", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto db = Plant(c.rows).Load();
        // No plant here has a kanban K1, so no case expects a star.
        const std::wstring xml = Generate(*db, c.cell, L"K1", 1, L"2024/03/04");
        EXPECT_EQ(Groups(xml), c.groups);
        // An empty expected outline also requires the exact text with no Item element at all.
        if (*c.groups == L'\0')
        {
            EXPECT_EQ(xml, std::wstring(HEAD) + TAIL) << "the declaration and the root only";
        }
    }
}

TEST(OstrelLineBalanceDocument, AnItemThatComesBackOpensASecondGroup)
{
    auto db = Plant({{L"A1", false, nullptr, nullptr, L"A"},
                     {L"A2", true, nullptr, nullptr, L"A"},
                     {L"B1", false, L"2024/03/04", L"2024/03/04", L"B"}})
                  .Load();
    // The loader keeps a cell's line balances by item; a list in another order shows that groups
    // follow the list.
    auto& list = db->FindProductionCell(L"M1")->GetLineBalancePV();
    // The list A1, A2, B1 becomes A1, B1, A2, which gives three groups A, B, A rather than two.
    std::swap(list[1], list[2]);
    // IsSelected is 0 throughout, because this plant schedules no kanban. TimeUnit is written as
    // 20 for each line balance.
    const std::wstring line =
        L"\t\t<LineBalance LineBalanceId=\"%s\" ItemId=\"%s\" IsDefault=\"%d\" IsSelected=\"0\" "
        L"NumberOfOperators=\"2\" EffectiveDate=\"%s\" ExpiryDate=\"%s\" TaktTime=\"1.500000\" "
        L"CycleTime=\"10.000000\" TimeUnit=\"20\"/>\r\n";
    auto lineOf = [&](const wchar_t* prmId, const wchar_t* prmItem, int prmDefault, const wchar_t* prmFrom,
                      const wchar_t* prmTo)
    { return HCString::Formatted(line.c_str(), prmId, prmItem, prmDefault, prmFrom, prmTo).str(); };
    // Both A groups repeat the same Item header, with the escaped and trimmed description.
    const std::wstring groupA =
        L"\t<Item ItemCode=\"A\" ItemDesc=\"Alpha &amp; &lt;co&gt;\">\r\n\t<LineBalanceList>\r\n";
    const std::wstring end = L"\t</LineBalanceList>\r\n\t</Item>\r\n";
    // Each group closes its LineBalanceList and Item before the next one opens.
    EXPECT_EQ(Generate(*db, L"M1", L"K1", 1, L"2024/03/04"),
              HEAD + groupA + lineOf(L"A1", L"A", 0, L"", L"") + end +
                  L"\t<Item ItemCode=\"B\" ItemDesc=\"Beta\">\r\n\t<LineBalanceList>\r\n" +
                  lineOf(L"B1", L"B", 0, L"2024/03/04", L"2024/03/04") + end + groupA +
                  lineOf(L"A2", L"A", 1, L"", L"") + end + TAIL);
}

// K1 is scheduled on the day at LB2; K2 on another day at LB1.
TestPlant ScheduledPlant()
{
    // Both line balances are open-ended, so both are listed on any day. LB2 is the default.
    TestPlant plant =
        Plant({{L"LB1", false, nullptr, nullptr, nullptr}, {L"LB2", true, nullptr, nullptr, nullptr}});
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(4).Schedule(L"K1", 1, L"2024/03/04", 4, L"LB2");
    plant.ProductionKanban(L"K2", 1, L"A", L"C1").Quantity(4).Schedule(L"K2", 1, L"2024/03/05", 4, L"LB1");
    return plant;
}

TEST(OstrelLineBalanceDocument, MarksTheLineBalanceOfTheKanbansScheduleThatDay)
{
    BoardClock clock(L"2024/03/01");
    auto db = ScheduledPlant().Load();
    struct Case
    {
        const wchar_t* kanban;
        int32_t seqNo;
        const wchar_t* day;
        const wchar_t* groups;
    };
    // Only a kanban with a schedule on the asked day gets a star, on that schedule's line balance.
    // K2 on 03/04, the missing K1/2 and an empty id all get none.
    const Case cases[] = {
        {L"K1", 1, L"2024/03/04", L"NOITEM: LB1 LB2*\n"}, {L"K2", 1, L"2024/03/05", L"NOITEM: LB1* LB2\n"},
        {L"K2", 1, L"2024/03/04", L"NOITEM: LB1 LB2\n"},  {L"K1", 2, L"2024/03/04", L"NOITEM: LB1 LB2\n"},
        {L"", 0, L"2024/03/04", L"NOITEM: LB1 LB2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << HCString(c.kanban).ToUtf8() << ":" << c.seqNo << " on " << HCString(c.day).ToUtf8());
        // Another board left the buckets of other days.
        db->FindProductionCell(L"C1")->GenerateDailyBucket(TestDate(L"2024/03/10"), TestDate(L"2024/03/12"));
        // The buckets of 03/10 to 03/12 make no difference to the star on the asked day.
        EXPECT_EQ(Groups(Generate(*db, L"C1", c.kanban, c.seqNo, c.day)), c.groups);
    }

    // A bucket built before a change still holds a schedule the change removed.
    db->FindProductionCell(L"C1")->GenerateDailyBucket(TestDate(L"2024/03/04"), TestDate(L"2024/03/04"));
    // The removal must succeed, or the check that follows would prove nothing.
    ASSERT_TRUE(static_cast<PDProductionKanban*>(db->FindKanban(L"K1", 1))->RemoveOpenSchedule());
    // No star: the mark does not come from the removed schedule that the older bucket still holds.
    EXPECT_EQ(Groups(Generate(*db, L"C1", L"K1", 1, L"2024/03/04")), L"NOITEM: LB1 LB2\n");
}

// ---- Through the manager

class LineBalanceManagerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Every test through the manager uses the scheduled plant, with K1 on 03/04 at LB2.
        plant_ = ScheduledPlant();
        Connect();
    }

    DocumentAnswer Get(const wchar_t* prmCell, const VARIANT& prmDate)
    {
        const BStr cell(prmCell);
        const BStr kanban(L"K1");
        BStr xml;
        // Each request is for K1/1, so a successful day 03/04 stars LB2.
        const HRESULT hr = manager_->GetLineBalances(cell.get(), kanban.get(), 1, prmDate, xml.Out());
        return TakeDocumentAnswer(hr, xml);
    }

    // A board date as the client sends it: the day number in a real.
    static VARIANT Day(double prmOleDay)
    {
        VARIANT date;
        VariantInit(&date);
        // A VT_R8 carries the day number as a double, for example 2024/03/04 as 45355.0.
        date.vt = VT_R8;
        date.dblVal = prmOleDay;
        return date;
    }
    static VARIANT Day(const wchar_t* prmDay)
    {
        // OLE day 25569 is 1970/01/01.
        return Day(static_cast<double>(TestDate(prmDay).GetDayNumber() + 25569));
    }
};

TEST_F(LineBalanceManagerTest, AnswersTheDocumentOrARefusal)
{
    BoardClock clock(L"2024/03/01");
    struct Case
    {
        const char* what;
        const wchar_t* cell;
        VARIANT date;
        HRESULT hr;
        const wchar_t* description;
    };
    // The refusal of an unknown cell names the id as sent, trailing space included, and an empty
    // id gives an empty description. A day before 1900 gives E_INVALIDARG with no description.
    const Case cases[] = {
        {"a cell and a day", L"C1", Day(L"2024/03/04"), S_OK, L"<none>"},
        {"an unknown cell", L"C9 ", Day(L"2024/03/04"), PD_E_CELL_NOT_FOUND, L"C9 "},
        {"an empty cell id", L"", Day(L"2024/03/04"), PD_E_CELL_NOT_FOUND, L""},
        {"a day before 1900", L"C1", Day(-1.0), E_INVALIDARG, L"<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const DocumentAnswer answer = Get(c.cell, c.date);
        EXPECT_EQ(answer.hr, c.hr);
        EXPECT_EQ(answer.description, c.description);
        // On success the parsed groups are compared; on a refusal the document must stay
        // "<unset>".
        EXPECT_EQ(SUCCEEDED(c.hr) ? Groups(answer.xml) : answer.xml,
                  SUCCEEDED(c.hr) ? L"NOITEM: LB1 LB2*\n" : L"<unset>");
    }
}

// The document builds the cell's bucket of the day, so it waits for readers as a change does.
TEST_F(LineBalanceManagerTest, WaitsForEveryOtherHolderOfTheLock)
{
    // Both a reader and a writer held by another thread make the request time out with the lock's
    // text.
    for (int32_t held : {PD_READ, PD_UPDATE})
    {
        SCOPED_TRACE(held);
        auto [holder, release] = HoldLock(held);
        const DocumentAnswer answer = Get(L"C1", Day(L"2024/03/04"));
        EXPECT_EQ(answer.hr, PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(answer.description, PDDBLock::theTimeOutText);
        release.set_value();
        holder.join();
    }
    // Once every holder has released, the same request succeeds.
    EXPECT_EQ(Get(L"C1", Day(L"2024/03/04")).hr, S_OK);
}

} // namespace
