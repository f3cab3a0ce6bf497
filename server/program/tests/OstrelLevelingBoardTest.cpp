// The Production Leveling Board document over the capacity-board plant: the golden document of the
// board date, which days a horizon writes, and which kanbans each day lists.

#include "program/OstrelLevelingBoard.h"
#include "program/tests/CapacityBoardPlant.h"

#include "model/tests/support/LogCapture.h"

#include <climits>

namespace
{
std::wstring Generate(TestDatabase& prmDb, const wchar_t* prmCell, const wchar_t* prmStart,
                      int32_t prmHorizon)
{
    BStr xml;
    EXPECT_EQ(OstrelLevelingBoard::Generate(prmDb, prmCell, TestDate(prmStart), prmHorizon, xml), S_OK);
    return xml.ToWide();
}

std::string Value(const pugi::xml_node& prmNode, const char* prmAttribute)
{
    return prmNode.attribute(prmAttribute).value();
}

// One entry a Day: its date, then "-" for a day without bucket or its flow-line count and the
// "id/on hold" of its kanbans.
std::string Outline(const std::wstring& prmXml)
{
    const pugi::xml_document document = ParseBoard(prmXml);
    std::ostringstream outline;
    for (const pugi::xml_node& day : document.child("PLBData").children("Day"))
    {
        outline << Value(day, "Date");
        if (day.attribute("CapacityUsed"))
        {
            EXPECT_FALSE(day.first_child()) << "a day without bucket has no children";
            outline << " -";
        }
        else
        {
            outline << " lines=" << Value(day, "FlowLineCount");
            for (const pugi::xml_node& kanban : day.child("KanbanList").children("Kanban"))
                outline << " " << Value(kanban, "KanbanId") << "/" << Value(kanban, "OnHold");
        }
        outline << "; ";
    }
    return outline.str();
}

} // namespace

using OstrelLevelingBoardTest = CapacityBoardTest;

TEST_F(OstrelLevelingBoardTest, TheBoardDateMatchesItsGoldenDocument)
{
    // Three days asked for, two written: the cell's data end on 03/05.
    const std::wstring xml = Generate(*db_, L"C1", L"2024/03/04", 3);
    ExpectGolden("plb-board-date.xml", xml);
    // K2 once for its two schedules; K3 (completed) only on the day of its last schedule; K4 on hold
    // only on the board date, never for its own schedule; K5 has nothing left.
    EXPECT_EQ(Outline(xml), "2024/03/04 lines=2 K1/0 K2/0 K4 /1; 2024/03/05 lines=2 K3/0; ");

    const pugi::xml_document document = ParseBoard(xml);
    const pugi::xml_node root = document.child("PLBData");
    EXPECT_EQ(Value(root, "TimeStamp"), "2024/03/04 09:00:00.000");
    const pugi::xml_node today = root.child("Day");
    // 16 hours, 25 % of them replenishment: 4 hours, 1.5 of which were booked.
    EXPECT_EQ(Value(today, "TotalCapacity"), "16.000000000000000");
    EXPECT_EQ(Value(today, "NetAvailableREP"), "2.500000000000000");
    EXPECT_EQ(Value(today, "NetAvailableOT"), "12.000000000000000");
    EXPECT_EQ(Value(today, "NetAvailable"), "14.500000000000000");
    const pugi::xml_node list = today.child("KanbanList");
    const pugi::xml_node late = list.find_child_by_attribute("Kanban", "KanbanId", "K1");
    EXPECT_EQ(Value(late, "Late"), "1");
    EXPECT_EQ(Value(late, "ScheduledDate"), "2024/03/01");
    EXPECT_EQ(Value(late, "Duration"), "1.200000000000000") << "8 left: 7 x 6 + 30 minutes";
    EXPECT_EQ(Value(late, "PriorityDescription"), "Rush");
    const pugi::xml_node onDay = list.find_child_by_attribute("Kanban", "KanbanId", "K2");
    EXPECT_EQ(Value(onDay, "Duration"), "1.500000000000000") << "its first schedule's stored hours";
    EXPECT_EQ(Value(onDay, "Late"), "0");
    const pugi::xml_node held = list.find_child_by_attribute("Kanban", "OnHold", "1");
    EXPECT_EQ(Value(held, "ScheduledDate"), "");
    EXPECT_EQ(Value(held, "Duration"), "0.900000000000000") << "5 left: 4 x 6 + 30 minutes";
    EXPECT_EQ(Value(held, "Late"), "1") << "due before the day";

    // 13 one-time hours booked on 03/05 against a one-time share of 12: nothing is available, and
    // the total adds that zero, not the overdraft.
    const pugi::xml_node next = today.next_sibling("Day");
    EXPECT_EQ(Value(next, "ConsumedOT"), "13.000000000000000");
    EXPECT_EQ(Value(next, "NetAvailableOT"), "0.000000000000000");
    EXPECT_EQ(Value(next, "NetAvailable"), "4.000000000000000");
    EXPECT_EQ(Value(next, "TotRequiredREP"), "0.250000000000000")
        << "K3's 15 minutes only: K4, on hold, counts on the board date, not on its schedule's day";
    EXPECT_EQ(Value(next.child("KanbanList").child("Kanban"), "Duration"), "0.250000000000000")
        << "15 stored minutes, written in the hours the document names";
}

TEST_F(OstrelLevelingBoardTest, AHorizonWritesTheDaysUpToTheCellsLastBucketOrThePlantsLastCalendarDay)
{
    LogCapture log(2);
    struct Case
    {
        const wchar_t* cell;
        const wchar_t* start;
        int32_t horizon;
        std::string outline;
    };
    const Case cases[] = {
        {L"C1", L"2024/03/04", 1, "2024/03/04 lines=2 K1/0 K2/0 K4 /1; "},
        {L"C1", L"2024/03/04", 7, "2024/03/04 lines=2 K1/0 K2/0 K4 /1; 2024/03/05 lines=2 K3/0; "},
        // After the board date: no late schedule and no kanban on hold.
        {L"C1", L"2024/03/05", 2, "2024/03/05 lines=2 K3/0; "},
        // C2's data begin on 03/06; its staffing on 03/07.
        {L"C2", L"2024/03/04", 4, "2024/03/04 -; 2024/03/05 -; 2024/03/06 lines=0; 2024/03/07 lines=1; "},
        {L"C2", L"2024/03/04", 10, "2024/03/04 -; 2024/03/05 -; 2024/03/06 lines=0; 2024/03/07 lines=1; "},
        // Without any bucket every day of the horizon is written empty, up to the plant's last
        // calendar day (CAL2's 03/07) and no further, whatever the horizon.
        {L"C3", L"2024/03/04", 3, "2024/03/04 -; 2024/03/05 -; 2024/03/06 -; "},
        {L"C3", L"2024/03/04", INT32_MAX, "2024/03/04 -; 2024/03/05 -; 2024/03/06 -; 2024/03/07 -; "},
        {L"C3", L"2024/03/07", 2, "2024/03/07 -; "},
        {L"C3", L"2024/03/08", INT32_MAX, ""},
        {L"C1", L"2024/03/04", INT32_MAX, "2024/03/04 lines=2 K1/0 K2/0 K4 /1; 2024/03/05 lines=2 K3/0; "},
        {L"C2", L"2024/03/08", INT32_MAX, ""},
        {L"C1", L"2024/03/04", 0, ""},
        {L"C1", L"2024/03/04", -3, ""},
        {L"C1", L"2024/03/04", INT32_MIN, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << HCString(c.cell).ToUtf8() << " " << c.horizon);
        const std::wstring xml = Generate(*db_, c.cell, c.start, c.horizon);
        EXPECT_EQ(Outline(xml), c.outline);
        if (c.horizon < 1)
        {
            EXPECT_TRUE(db_->FindProductionCell(c.cell)->GetDailyBuckets().empty())
                << "the old buckets stayed";
        }
    }
    // One timing line a board and nothing else: an empty horizon is no failed check.
    std::wstring expected;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        expected += PDLogTimeStamp().str() +
                    L"  Generate Production Levelling Board  Elapsed Time: 0 seconds 0 "
                    L"milliseconds\n";
    EXPECT_EQ(log.Text(), expected);
}

TEST_F(OstrelLevelingBoardTest, ADayWithoutBucketIsOneShortElement)
{
    const std::wstring xml = Generate(*db_, L"C3", L"2024/03/04", 1);
    EXPECT_EQ(
        xml.substr(xml.find(L"\r\n", xml.find(L"\r\n") + 2) + 2),
        L"\t<Day Date=\"2024/03/04\" CapacityUsed=\"0\" TotalCapacity=\"0\" PercentOfReplenishment=\"0\" "
        L"Replenishment=\"0\" FlowLineCount=\"0\"/>\r\n</PLBData>\r\n");
}
