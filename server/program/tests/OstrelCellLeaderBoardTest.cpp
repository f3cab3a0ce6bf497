// The Cell Leader Board document over the capacity-board plant, and the refusals that both capacity
// boards make through the manager.

#include "program/OstrelCellLeaderBoard.h"
#include "program/OstrelRegistration.h"
#include "program/tests/CapacityBoardPlant.h"
#include "program/tests/ManagerFixture.h"

#include "model/tests/support/LogCapture.h"

#include "model/PDErrorCode.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <functional>

namespace
{
// Runs the board generator for the cell on the day that TestDate reads, and expects S_OK only
// through a non-fatal check. The text is returned even when the call fails, so the caller's
// comparison still shows what came back.
std::wstring Generate(TestDatabase& prmDb, const wchar_t* prmCell, const wchar_t* prmDay)
{
    BStr xml;
    EXPECT_EQ(OstrelCellLeaderBoard::Generate(prmDb, prmCell, TestDate(prmDay), xml), S_OK);
    return xml.ToWide();
}

// The lines after the time stamp's line.
std::wstring Body(const std::wstring& prmXml)
{
    // The search for the second CRLF starts two characters past the first one, so the text
    // returned begins just after the second line break. The document passed in must therefore have
    // at least two lines before the body.
    const std::size_t second = prmXml.find(L"\r\n", prmXml.find(L"\r\n") + 2);
    return prmXml.substr(second + 2);
}

// "id:sequence" of every Kanban line, in document order.
std::wstring KanbanKeys(const pugi::xml_node& prmKanbans)
{
    // Despite the note above, each key is the KanbanId and OnHold values joined by a slash and
    // followed by one space. A stored id with a trailing blank keeps it, so K4 on hold gives "K4
    // /1 ".
    std::wstring keys;
    for (const pugi::xml_node& kanban : prmKanbans.children("Kanban"))
    {
        keys += HCString::FromUtf8(kanban.attribute("KanbanId").value()).str() + L"/" +
                HCString::FromUtf8(kanban.attribute("OnHold").value()).str() + L" ";
    }
    return keys;
}

} // namespace

using OstrelCellLeaderBoardTest = CapacityBoardTest;

// Compares the whole board-date document with its golden file, then reads single attributes back
// through a parser. A failed golden comparison can then be traced to the value that differs.
TEST_F(OstrelCellLeaderBoardTest, TheBoardDateMatchesItsGoldenDocument)
{
    const std::wstring xml = Generate(*db_, L"C1", L"2024/03/04");
    ExpectGolden("clb-board-date.xml", xml);

    const pugi::xml_document document = ParseBoard(xml);
    const pugi::xml_node root = document.child("CLBData");
    EXPECT_STREQ(root.attribute("TimeStamp").value(), "2024/03/04 09:00:00.000");
    const pugi::xml_node line = root.child("Layout").child("Line");
    EXPECT_STREQ(line.attribute("CompCapacity").value(), "1.500000000000000") << "90 booked minutes";
    EXPECT_STREQ(line.next_sibling("Line").attribute("CompCapacity").value(), "0.000000000000000");
    EXPECT_STREQ(line.attribute("CellCapacity").value(), "16.000000000000000");
    EXPECT_STREQ(line.attribute("NbFlowLine").value(), "2");

    const pugi::xml_node kanbans = root.child("Kanbans");
    // K2 once for its two schedules of the day; K3 completed; K5 on hold with nothing left.
    EXPECT_EQ(KanbanKeys(kanbans), L"K1/0 K2/0 K4 /1 ");
    // K1's schedule falls on 2024/03/01, before the board date of 2024/03/04, which is the case
    // that sets Late to 1. Its Duration shows the message's 72 minutes on the same hour scale as
    // the capacity, 72 / 60 = 1.2.
    const pugi::xml_node late = kanbans.find_child_by_attribute("Kanban", "KanbanId", "K1");
    EXPECT_STREQ(late.attribute("Late").value(), "1");
    EXPECT_STREQ(late.attribute("ScheduledDate").value(), "2024/03/01");
    EXPECT_STREQ(late.attribute("Duration").value(), "1.200000000000000")
        << "8 left at 6 minutes takt and 30 cycle: 72 minutes";
    EXPECT_STREQ(late.attribute("PriorityDescription").value(), "Rush");
    // For a kanban scheduled on the board date, the stored duration and the schedule's remaining
    // quantity are written. ProductionSequence uses six decimals, while quantities use fifteen.
    const pugi::xml_node onDay = kanbans.find_child_by_attribute("Kanban", "KanbanId", "K2");
    EXPECT_STREQ(onDay.attribute("Late").value(), "0");
    EXPECT_STREQ(onDay.attribute("Duration").value(), "1.500000000000000") << "the stored duration";
    EXPECT_STREQ(onDay.attribute("ProductionSequence").value(), "2.500000");
    EXPECT_STREQ(onDay.attribute("RemainingQuantity").value(), "2.000000000000000") << "the schedule's";
    // The held kanban is found by OnHold rather than by id, because its id carries a trailing
    // blank. The parser gives back "R&1" and "Parts & tools ", which the raw text holds escaped as
    // &amp;.
    const pugi::xml_node held = kanbans.find_child_by_attribute("Kanban", "OnHold", "1");
    EXPECT_STREQ(held.attribute("KanbanId").value(), "K4 ") << "stored text keeps its blanks";
    EXPECT_STREQ(held.attribute("ReasonCode").value(), "R&1");
    EXPECT_STREQ(held.attribute("ReasonDescription").value(), "Parts & tools ");
    EXPECT_STREQ(held.attribute("ScheduledDate").value(), "2024/03/01") << "its start date";
    EXPECT_STREQ(held.attribute("RemainingQuantity").value(), "5.000000000000000");
}

// Compares the text after the first two lines exactly, for another day of the same cell, a day
// past its data, and a cell without staffing. The first two lines are skipped because the time
// stamp lives there.
TEST_F(OstrelCellLeaderBoardTest, OtherDaysShowWhatTheirBucketHolds)
{
    // Captures the log across all three boards, so the end of the test can check that the log
    // holds their timing lines and nothing more.
    LogCapture log(2);
    struct Case
    {
        const wchar_t* cell;
        const wchar_t* day;
        std::wstring body;
    };
    // The held kanban's line as the document writes it: ampersands escaped, blanks kept and
    // attributes in written order. Because the comparison is on exact text, any reordering fails
    // it.
    const std::wstring held =
        L"\t<Kanban RemainingQuantity=\"5.000000000000000\" Status=\"20\" "
        L"DueDate=\"2024/03/01\" KanbanId=\"K4 \" SeqNo=\"1\" Quantity=\"6.000000000000000\" "
        L"Item=\"B\" ScheduledDate=\"2024/03/01\" FlowLine=\"0\" ProductionSequence=\"0\" "
        L"Duration=\"0\" Type=\"30\" ReasonCode=\"R&amp;1\" "
        L"ReasonDescription=\"Parts &amp; tools \" SalesOrderPriority=\"\" "
        L"PriorityDescription=\"\" OnHold=\"1\" TotalCapacity=\"16.000000000000000\" "
        L"Category=\"10\" Late=\"0\" TimeUnit=\"10\"/>\r\n";
    const std::wstring lines = L"<Layout>\r\n"
                               L"\t<Line No=\"1\" CompCapacity=\"0.000000000000000\" "
                               L"CellCapacity=\"16.000000000000000\" NbFlowLine=\"2\"/>\r\n"
                               L"\t<Line No=\"2\" CompCapacity=\"13.000000000000000\" "
                               L"CellCapacity=\"16.000000000000000\" NbFlowLine=\"2\"/>\r\n"
                               L"</Layout>\r\n";
    const Case cases[] = {
        // Not the board date: no late schedule; K3 completed, K4's own schedule held. The kanban on
        // hold is listed all the same.
        {L"C1", L"2024/03/05", lines + L"<Kanbans>\r\n" + held + L"</Kanbans>\r\n</CLBData>\r\n"},
        // Past the cell's data: no bucket.
        {L"C1", L"2024/03/06", L"</CLBData>\r\n"},
        // A bucket without staffing has no flow line.
        {L"C2", L"2024/03/06", L"<Layout>\r\n</Layout>\r\n<Kanbans>\r\n</Kanbans>\r\n</CLBData>\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << HCString(c.cell).ToUtf8() << " " << HCString(c.day).ToUtf8());
        const std::wstring xml = Generate(*db_, c.cell, c.day);
        // Each case's body must match to the character. ParseBoard is then run on the whole text,
        // and its result is not kept.
        EXPECT_EQ(Body(xml), c.body);
        ParseBoard(xml);
    }
    // One timing line a board, and nothing else: no failed check along the way.
    const std::wstring label = L"  Generate Cell Leader Board  Elapsed Time: 0 seconds 0 milliseconds\n";
    // The expected log repeats the time stamp and label once per case. Any extra line, such as one
    // written by a failed check, makes the text differ.
    EXPECT_EQ(log.Text(), PDLogTimeStamp().str() + label + PDLogTimeStamp().str() + label +
                              PDLogTimeStamp().str() + label);
}

// ---- Through the manager: both capacity boards take the same arguments and refuse alike

namespace
{
// A VT_NULL date, which the cell leader board takes as no date. It is then refused as a past day,
// as the 1970/01/01 case shows.
VARIANT NullVariant()
{
    VARIANT value{};
    value.vt = VT_NULL;
    return value;
}

} // namespace

TEST_F(ManagerTest, TheCapacityBoardsRefuseWhatTheyCannotShow)
{
    BoardClock clock(L"2024/03/04");
    // An ASSERT, because the refusals below are checked against error objects that only exist once
    // registration succeeds.
    ASSERT_EQ(OstrelRegistration::Register("/bin/true", 47000), S_OK); // the error objects' source
    // The plant is replaced before Connect so that the manager reads the capacity-board plant.
    plant_ = CapacityBoardPlant();
    Connect();

    using Call = std::function<HRESULT(BSTR, VARIANT, BSTR*)>;
    // Both boards are wrapped in one signature, so a single table drives them. The plant board's
    // extra argument stays fixed at 5.
    const Call clb = [this](BSTR prmCell, VARIANT prmDate, BSTR* prmXml)
    { return manager_->GenerateCLB(prmCell, prmDate, prmXml); };
    const Call plb = [this](BSTR prmCell, VARIANT prmDate, BSTR* prmXml)
    { return manager_->GeneratePLB(prmCell, prmDate, 5, prmXml); };
    struct Case
    {
        const char* what;
        // Held by reference: clb and plb outlive the cases array that points at them.
        const Call& call;
        const wchar_t* cell;
        VARIANT date;
        HRESULT code;
        // The error object's description; none for the argument checks.
        std::optional<std::wstring> detail;
    };
    const VARIANT today = DateVariant(2024, 3, 4);
    // The argument checks give E_INVALIDARG without an error object, while the model refusals
    // leave one. "NOPE" on a past day is refused as a past day, so the date is checked before the
    // cell is looked up. The two boards' past-day descriptions differ.
    const Case cases[] = {
        {"CLB empty cell id", clb, L"", today, E_INVALIDARG, std::nullopt},
        {"PLB empty cell id", plb, L"", today, E_INVALIDARG, std::nullopt},
        {"CLB date before 1900", clb, L"C1", DateVariant(1899, 12, 31), E_INVALIDARG, std::nullopt},
        {"PLB date before 1900", plb, L"C1", DateVariant(1899, 12, 31), E_INVALIDARG, std::nullopt},
        {"CLB past day", clb, L"C1", DateVariant(2024, 3, 1), PD_E_DATE_IN_PAST, L" "},
        {"PLB past day", plb, L"C1", DateVariant(2024, 3, 1), PD_E_DATE_IN_PAST, L""},
        {"CLB past day before the cell", clb, L"NOPE", DateVariant(2024, 3, 1), PD_E_DATE_IN_PAST, L" "},
        {"CLB no date (1970/01/01)", clb, L"C1", NullVariant(), PD_E_DATE_IN_PAST, L" "},
        {"CLB unknown cell", clb, L"NOPE", today, PD_E_CELL_NOT_FOUND, L"NOPE"},
        {"PLB unknown cell", plb, L"NOPE", today, PD_E_CELL_NOT_FOUND, L"NOPE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const BStr cell(c.cell);
        BStr xml;
        EXPECT_EQ(c.call(cell.get(), c.date, xml.Out()), c.code);
        // A refusal leaves the output BSTR null, so no document is handed over.
        EXPECT_EQ(xml.get(), nullptr) << "a refusal hands no document over";
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        // An ASSERT, because the next lines dereference the error only when a description is
        // expected. An error object must exist exactly when the case names one.
        ASSERT_EQ(error.has_value(), c.detail.has_value());
        if (error)
        {
            // The whole error record is compared, with the manager's ProgID as the source.
            EXPECT_EQ(*error, (ErrorDetails{GUID_NULL, L"Ostrel.OstrelManager.1", *c.detail, L"", 0}));
        }
    }

    for (const Call* call : {&clb, &plb})
    {
        const BStr cell(L"C1");
        BStr xml;
        {
            // While another thread holds a read lock on the model, each board times out. The
            // promise is then fulfilled and the thread joined, so the lock is gone before the
            // retry.
            auto [holder, release] = HoldLock(PD_READ);
            EXPECT_EQ((*call)(cell.get(), today, xml.Out()), PD_E_LOCK_TIMEOUT) << "a reader holds the model";
            release.set_value();
            holder.join();
        }
        // The time-out leaves an error object whose description is the lock's time-out text.
        EXPECT_EQ(TakeErrorDetails()->description, PDDBLock::theTimeOutText);
        EXPECT_EQ((*call)(cell.get(), today, xml.Out()), S_OK);
        // rfind with position 0 tests for a prefix: the ISO-8859-1 declaration, a CRLF, then the
        // root element's opening bracket.
        EXPECT_EQ(xml.ToWide().rfind(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<", 0), 0u);
    }
}
