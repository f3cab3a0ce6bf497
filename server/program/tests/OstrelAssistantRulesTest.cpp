// The knowledge base RAVO over one small plant: each row a move, the answers a scripted planner
// gives, the questions it is asked (the main message id, then the ids of the warnings), the result
// and where the kanbans stand afterwards. Every question is read back as the client reads it.
#include "program/tests/AssistantClient.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDKanban.h"
#include "model/PDMeta.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include "deducta/DXAPIGoal.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXTransaction.h"
#include "halcyn/HMMemoryPool.h"
#include "msxml/DOMDocument.h"
#include "msxml/DOMNode.h"
#include "msxml/DOMNodeList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace
{
// Board date 2024/03/04; C1 works 8 hours a day on one flow line, every kanban is one-time and the
// line balance takes 60 minutes a unit. Kanbans of 7 units (420 minutes) overfill a day that
// holds one of the 2-unit fillers F…; every other kanban is of 1 unit.
TestPlant RulesPlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL");
    // Every day from 03/01 to 03/20 gets 8 hours, so each target day in the rows (1 to 19) is a
    // calendar day with the same capacity of 480 minutes.
    for (int day = 1; day <= 20; ++day)
        plant.CalendarLine(L"CAL", HCString::Formatted(L"2024/03/%02d", day).c_str(), 8);
    plant.MixedCell(L"C1", L"CAL")
        .Staffing(L"C1", 1, 2, L"2024/03/01", nullptr, 0)
        .CellAssignment(L"C1", 1, L"A");
    // The line balance just added is LB, the one the kanban helper puts C1's schedules on; back()
    // picks it to set isDefault.
    plant.LineBalance(L"C1", L"LB", 2, 60, 60);
    plant.lineBalances.back().isDefault = true;
    plant.MixedCell(L"C2", L"CAL"); // no staffing
    plant.CellAssignment(L"C2", 1, L"A");
    plant.MixedCell(L"C3", L"CAL").Staffing(L"C3", 1, 2, L"2024/03/01", nullptr, 0); // no line balance
    plant.CellAssignment(L"C3", 1, L"A");
    plant.Item(L"B"); // assigned to no cell
    // Order(L"SO1", 1) follows KO's creation below. KO's row moves KO to 03/07, a day after SO1's
    // delivery on 03/06.
    plant.SalesOrder(L"SO1", 1);
    plant.salesOrders.back().deliveryDate = TestDate(L"2024/03/06");

    // Makes a one-time kanban of item A. With a day, it also gets a schedule there whose duration
    // is 60 minutes a unit, on LB for C1 and with no line balance elsewhere. It returns the row
    // just added so the caller can change its status or dates; each caller uses it before the next
    // kanban is added.
    auto kanban =
        [&](const HCString& prmId, const wchar_t* prmDay, double prmQuantity, const HCString& prmCell = L"C1")
    {
        plant.ProductionKanban(prmId, 1, L"A", prmCell).OneTime().Quantity(prmQuantity);
        if (prmDay != nullptr)
        {
            plant.Schedule(prmId, 1, prmDay, prmQuantity, prmCell == L"C1" ? L"LB" : L"");
            plant.schedules.back().duration = 60 * prmQuantity;
        }
        return &plant.productionKanbans.back();
    };
    for (const wchar_t* id : {L"K1", L"K2", L"K3", L"KX", L"KW", L"KP"})
        kanban(id, L"2024/03/05", 1);
    for (const wchar_t* id : {L"B1", L"B2", L"B3", L"B4", L"B5", L"B6", L"B7"})
        kanban(id, L"2024/03/05", 7);
    // The id holds &, <, " and ', so the question's XML must escape it.
    kanban(L"Q&<\"'", L"2024/03/05", 7);
    // The filler days match the capacity rows' targets (6, 8, 11, 12, 13, 15) and the escape row's
    // (14). A 7-unit kanban plus a 2-unit filler is 9 × 60 = 540 minutes, over the day's 480.
    for (int day : {6, 8, 11, 12, 13, 14, 15})
        kanban(HCString::Formatted(L"F%d", day), HCString::Formatted(L"2024/03/%02d", day).c_str(), 2);
    // Each kanban from here to KO differs from K1 in one property, the one its refusal row in the
    // test is named after.
    kanban(L"KC", L"2024/03/05", 1)->status = PD_KANBAN_COMPLETED;
    kanban(L"KH", L"2024/03/05", 1)->onHold = true;
    kanban(L"KN", nullptr, 1);
    kanban(L"KF", L"2024/03/05", 1)->status = PD_KANBAN_IN_PROCESS;
    plant.schedules.back().flowLine = 1;
    // KD is due 03/01, before the board date 03/04.
    kanban(L"KD", L"2024/03/05", 1)->dueDate = TestDate(L"2024/03/01");
    TestKanbanRow* released = kanban(L"KR", L"2024/03/05", 1);
    released->startDate = TestDate(L"2024/03/05");
    released->dueDate = TestDate(L"2024/03/06");
    TestKanbanRow* inProcess = kanban(L"KI", L"2024/03/05", 1);
    inProcess->status = PD_KANBAN_IN_PROCESS;
    inProcess->dueDate = TestDate(L"2024/03/06");
    TestKanbanRow* empty = kanban(L"KE", L"2024/03/05", 1);
    empty->status = PD_KANBAN_EMPTY;
    empty->dueDate = TestDate(L"2024/03/06");
    // KS and KL are not on C1, so the helper gives their schedules no line balance.
    kanban(L"KS", L"2024/03/05", 1, L"C2");
    kanban(L"KL", L"2024/03/05", 1, L"C3");
    kanban(L"KO", L"2024/03/05", 1);
    plant.Order(L"SO1", 1);
    // KA is of item B, so it is built by hand rather than through the helper, which always uses A.
    plant.ProductionKanban(L"KA", 1, L"B", L"C1").OneTime();
    plant.Schedule(L"KA", 1, L"2024/03/05", 1, L"LB");
    plant.schedules.back().duration = 60;
    // KG's production child is made after the day KG moves to.
    kanban(L"KG", L"2024/03/05", 1);
    // KGC's 03/09 lies after both days KG is moved to, 03/07 in the rows and 03/08 in the
    // navigation test.
    kanban(L"KGC", L"2024/03/09", 1);
    plant.Parent(L"KG", 1);
    plant.SupplierKanban(L"S1", 1, L"A", L"SUP");
    // KM's and KMM's schedules stand on cells whose line balance ends on 03/06, so the model refuses
    // to move them although their own cells could take them.
    plant.MixedCell(L"C4", L"CAL").LineBalance(L"C4", L"LB4", 2, 60, 60);
    plant.lineBalances.back().expiryDate = TestDate(L"2024/03/06");
    // KM is made as a C1 kanban, and then its schedule alone is moved onto C4 and LB4.
    kanban(L"KM", L"2024/03/05", 1);
    plant.schedules.back().cell = L"C4";
    plant.schedules.back().lineBalance = L"LB4";
    plant.MultiCell(L"C5", L"CAL")
        .Staffing(L"C5", 1, 2, L"2024/03/01", nullptr, 0)
        .CellAssignment(L"C5", 1, L"A");
    plant.LineBalance(L"C5", L"LB5", 2, 60, 60, L"A");
    plant.MultiCell(L"C6", L"CAL").LineBalance(L"C6", L"LB6", 2, 60, 60, L"A");
    plant.lineBalances.back().expiryDate = TestDate(L"2024/03/06");
    // KMM's kanban is on C5, but its schedule is on C6 with LB6, which ends 03/06; its row moves
    // it to 03/16.
    plant.ProductionKanban(L"KMM", 1, L"A", L"C5").OneTime();
    plant.Schedule(L"KMM", 1, L"2024/03/05", 1, L"LB6");
    plant.schedules.back().cell = L"C6";
    plant.schedules.back().duration = 60;
    // D is made on C1 from 03/01 to 03/06 only; KU already stands outside that period.
    plant.Item(L"D").CellAssignment(L"C1", 2, L"D");
    plant.cellAssignments.back().effectiveDate = TestDate(L"2024/03/01");
    plant.cellAssignments.back().expiryDate = TestDate(L"2024/03/06");
    // KT starts inside D's period on C1 and its row moves it out to 03/17. KU already stands
    // outside, on 03/10, and is moved to 03/17, outside as well.
    for (const auto& [id, day] : {std::pair{L"KT", L"2024/03/05"}, std::pair{L"KU", L"2024/03/10"}})
    {
        plant.ProductionKanban(id, 1, L"D", L"C1").OneTime();
        plant.Schedule(id, 1, day, 1, L"LB");
        plant.schedules.back().duration = 60;
    }
    // KV's purchase children are due on 03/18 and 03/16.
    kanban(L"KV", L"2024/03/05", 1);
    // KV's row moves it to 03/16, so S2 is due after that day and S3 on it.
    for (const auto& [id, day] : {std::pair{L"S2", L"2024/03/18"}, std::pair{L"S3", L"2024/03/16"}})
    {
        plant.SupplierKanban(id, 1, L"A", L"SUP").Parent(L"KV", 1);
        plant.supplierKanbans.back().dueDate = TestDate(day);
    }
    plant.SalesOrder(L"SO2", 1);
    plant.salesOrders.back().deliveryDate = TestDate(L"2024/03/19");
    // KQ's row moves it to 03/19, SO2's delivery day.
    kanban(L"KQ", L"2024/03/05", 1);
    plant.Order(L"SO2", 1);
    return plant;
}

// The placeholders of each message of the client's table.
std::map<int, int> Placeholders()
{
    // A line that does not match "| id | text |" is skipped. The count is the occurrences of the
    // marker "¶¶" in the text, and a repeated id keeps its last count. A missing file yields an
    // empty map, so every id check in ReadQuestion then fails.
    std::map<int, int> counts;
    std::ifstream file(CLIENT_MESSAGES);
    std::string line;
    const std::regex row(R"(^\| (\d+) \| (.*) \|$)");
    while (std::getline(file, line))
    {
        std::smatch match;
        if (!std::regex_match(line, match, row))
            continue;
        int count = 0;
        for (std::size_t at = match[2].str().find("¶¶"); at != std::string::npos;
             at = match[2].str().find("¶¶", at + 1))
            ++count;
        counts[std::stoi(match[1])] = count;
    }
    return counts;
}

std::wstring Attribute(const MSXML::DOMNode& prmNode, const wchar_t* prmName)
{
    return prmNode.getAttribute(prmName).value_or(L"");
}

// Checks one question by the reader's rules and gives its summary: the main message id, then the
// warnings' ids, joined by ":".
std::wstring ReadQuestion(const std::wstring& prmXml)
{
    static const std::map<int, int> placeholders = Placeholders();
    EXPECT_EQ(prmXml.find_first_of(L"\r\n"), std::wstring::npos) << "one line";
    EXPECT_EQ(prmXml.find(L"<?xml"), std::wstring::npos) << "no declaration";
    EXPECT_EQ(prmXml.find(L"> <"), std::wstring::npos) << "no whitespace between elements";
    MSXML::DOMDocument document;
    if (!document.loadXML(prmXml))
    {
        ADD_FAILURE() << "the question does not parse: " << HCString(prmXml).ToUtf8();
        return L"";
    }
    const MSXML::DOMNode message = document.selectSingleNode(L"/DXQuestion/Message");
    EXPECT_TRUE(message) << HCString(prmXml).ToUtf8();
    EXPECT_TRUE(document.selectSingleNode(L"/DXQuestion/Response")) << HCString(prmXml).ToUtf8();
    // Every element with an id has a child, whose walk gives the client its text, and as many
    // arguments as its text has placeholders.
    std::function<void(const MSXML::DOMNode&)> walk = [&](const MSXML::DOMNode& prmNode)
    {
        const MSXML::DOMNodeList children = prmNode.childNodes();
        const std::wstring id = Attribute(prmNode, L"MsgID");
        const std::wstring name = prmNode.nodeName();
        if (!id.empty())
        {
            EXPECT_GT(children.length(), 0) << HCString(name).ToUtf8() << " " << HCString(id).ToUtf8();
            const std::wstring argName = name == L"Summary"       ? L"SummaryArg"
                                         : name == L"ResponseMsg" ? L"ResponseArg"
                                                                  : L"MessageArg";
            int args = 0;
            for (long i = 0; i < children.length(); ++i)
                args += children.item(i).nodeName() == argName;
            if (name != L"Navigation")
            {
                ASSERT_TRUE(placeholders.count(std::stoi(id))) << HCString(id).ToUtf8();
                EXPECT_EQ(args, placeholders.at(std::stoi(id))) << HCString(id).ToUtf8();
            }
        }
        if (name == L"ResponseMsg")
        {
            // A response's Value must be an integer, possibly negative.
            EXPECT_TRUE(std::regex_match(Attribute(prmNode, L"Value"), std::wregex(L"-?[0-9]+")));
        }
        for (long i = 0; i < children.length(); ++i)
            walk(children.item(i));
    };
    walk(document.documentElement());
    // For example, KV's move gives "12121:12153:12151": the main message's id, then each warning's
    // id in the order they appear.
    std::wstring summary = Attribute(message, L"MsgID");
    if (const MSXML::DOMNode stack = document.selectSingleNode(L"/DXQuestion/WarningStack"))
    {
        const MSXML::DOMNodeList warnings = stack.childNodes();
        for (long i = 0; i < warnings.length(); ++i)
            summary += L":" + Attribute(warnings.item(i), L"MsgID");
    }
    return summary;
}

std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}

class RulesTest : public AssistantTest
{
protected:
    // The date is set before the plant is built and connected. TearDown clears it after the base
    // teardown, so later tests do not inherit it.
    void SetUp() override
    {
        AssistantTest::SetUp();
        SetCurrentDate(TestDate(L"2024/03/04"));
        plant_ = RulesPlant();
        ConnectWith(RAVO_KB);
    }
    void TearDown() override
    {
        AssistantTest::TearDown();
        SetCurrentDate(HCDateEx::null);
    }

    // Finds only sequence number 1. A missing kanban gives null, which Where turns into "-".
    PDKanban* K(const wchar_t* prmId) const { return database_->FindKanban(prmId, 1); }
    // The day of the kanban's schedule; "-" without one.
    std::wstring Where(const wchar_t* prmId) const
    {
        // The cast is also null for a kanban that is not a production kanban, which then reads
        // "-".
        auto* kanbanP = dynamic_cast<PDProductionKanban*>(K(prmId));
        const PDSchedule* scheduleP = kanbanP != nullptr ? kanbanP->GetEffectivePDSchedule(false) : nullptr;
        return scheduleP != nullptr ? Day(scheduleP->GetDate()) : L"-";
    }
};
} // namespace

TEST_F(RulesTest, EachMoveAsksWhatItMustAndMovesOnlyWhatThePlannerLetsThrough)
{
    // One move request: comma-separated ids and sequence numbers, a target day in March 2024, the
    // answers fed in order, and the expected question summaries, result string and schedule days.
    struct Row
    {
        const wchar_t* name;
        const wchar_t* ids;
        const wchar_t* seqNos;
        int day;
        std::vector<int32_t> answers;
        std::vector<std::wstring> questions;
        std::wstring result;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> after; // kanban, day of its schedule
        // The answers refused as not offered (the last kanban's warning offers neither 2 nor 4).
        std::vector<int32_t> refused = {};
    };
    // Results are a code, then "||", then text; this prefix is the code shared by the rows that
    // end unmoved after an answer.
    const std::wstring refused = L"-2146696950||";
    // All rows run in order against one plant inside one test, so their effects add up. K2, left
    // on 03/05 by "capacity, stop", is moved later by "an error after a move". Each capacity row
    // uses a kanban of its own so that no earlier move changes its day's load.
    for (const Row& row : {
             Row{L"no warning", L"K1", L"1", 7, {}, {}, L"", {{L"K1", L"2024/03/07"}}},
             Row{L"capacity, continue", L"B1", L"1", 6, {1}, {L"12121:12119"}, L"", {{L"B1", L"2024/03/06"}}},
             Row{L"capacity, do not move",
                 L"B2",
                 L"1",
                 8,
                 {3},
                 {L"12121:12119"},
                 refused + L"B2:1",
                 {{L"B2", L"2024/03/05"}}},
             Row{L"capacity, stop",
                 L"B3,K2",
                 L"1,1",
                 11,
                 {4},
                 {L"12121:12119"},
                 refused + L"B3:1",
                 {{L"B3", L"2024/03/05"}, {L"K2", L"2024/03/05"}}},
             Row{L"capacity, ignore the rest",
                 L"B4,B5",
                 L"1,1",
                 12,
                 {2},
                 {L"12121:12119"},
                 L"",
                 {{L"B4", L"2024/03/12"}, {L"B5", L"2024/03/12"}}},
             Row{L"capacity, no answer",
                 L"B6",
                 L"1",
                 13,
                 {},
                 {L"12121:12119"},
                 L"-2147467259||No answer was given for kanban B6:1.",
                 {{L"B6", L"2024/03/05"}}},
             Row{L"an answer not offered, then one offered",
                 L"B7",
                 L"1",
                 15,
                 {4, 2, 3},
                 {L"12121:12119"},
                 refused + L"B7:1",
                 {{L"B7", L"2024/03/05"}},
                 {4, 2}},
             Row{L"completed",
                 L"KC",
                 L"1",
                 7,
                 {3},
                 {L"12138:12127"},
                 refused + L"KC:1",
                 {{L"KC", L"2024/03/05"}}},
             Row{L"on hold",
                 L"KH",
                 L"1",
                 7,
                 {3},
                 {L"12138:12188"},
                 refused + L"KH:1",
                 {{L"KH", L"2024/03/05"}}},
             Row{L"no schedule", L"KN", L"1", 7, {3}, {L"12138:12183"}, refused + L"KN:1", {{L"KN", L"-"}}},
             Row{L"in process on a line",
                 L"KF",
                 L"1",
                 7,
                 {3},
                 {L"12138:12125"},
                 refused + L"KF:1",
                 {{L"KF", L"2024/03/05"}}},
             Row{L"before the board date",
                 L"KP",
                 L"1",
                 1,
                 {3},
                 {L"12138:12005"},
                 refused + L"KP:1",
                 {{L"KP", L"2024/03/05"}}},
             Row{L"due in the past",
                 L"KD",
                 L"1",
                 7,
                 {3},
                 {L"12138:12186"},
                 refused + L"KD:1",
                 {{L"KD", L"2024/03/05"}}},
             Row{L"released, after its due date",
                 L"KR",
                 L"1",
                 8,
                 {3},
                 {L"12138:12123"},
                 refused + L"KR:1",
                 {{L"KR", L"2024/03/05"}}},
             Row{L"in process, after its due date",
                 L"KI",
                 L"1",
                 8,
                 {3},
                 {L"12138:12187"},
                 refused + L"KI:1",
                 {{L"KI", L"2024/03/05"}}},
             Row{L"empty, after its due date",
                 L"KE",
                 L"1",
                 8,
                 {3},
                 {L"12138:12189"},
                 refused + L"KE:1",
                 {{L"KE", L"2024/03/05"}}},
             Row{L"no staffing",
                 L"KS",
                 L"1",
                 7,
                 {3},
                 {L"12138:12145"},
                 refused + L"KS:1",
                 {{L"KS", L"2024/03/05"}}},
             Row{L"no line balance",
                 L"KL",
                 L"1",
                 7,
                 {3},
                 {L"12138:12149"},
                 refused + L"KL:1",
                 {{L"KL", L"2024/03/05"}}},
             Row{L"delivered before the day",
                 L"KO",
                 L"1",
                 7,
                 {1},
                 {L"12121:12130"},
                 L"",
                 {{L"KO", L"2024/03/07"}}},
             Row{L"no cell assignment",
                 L"KA",
                 L"1",
                 7,
                 {3},
                 {L"12121:12147"},
                 refused + L"KA:1",
                 {{L"KA", L"2024/03/05"}}},
             Row{L"a child made later", L"KG", L"1", 7, {1}, {L"12121:12132"}, L"", {{L"KG", L"2024/03/07"}}},
             Row{L"schedule refused on a mixed-model cell",
                 L"KM",
                 L"1",
                 16,
                 {3},
                 {L"12138:12155"},
                 refused + L"KM:1",
                 {{L"KM", L"2024/03/05"}}},
             Row{L"schedule refused on a multi-model cell",
                 L"KMM",
                 L"1",
                 16,
                 {3},
                 {L"12138:12155"},
                 refused + L"KMM:1",
                 {{L"KMM", L"2024/03/05"}}},
             Row{L"outside the cell assignment's period",
                 L"KT",
                 L"1",
                 17,
                 {1},
                 {L"12121:12157"},
                 L"",
                 {{L"KT", L"2024/03/17"}}},
             Row{L"cell assignment on neither day",
                 L"KU",
                 L"1",
                 17,
                 {3},
                 {L"12121:12147"},
                 refused + L"KU:1",
                 {{L"KU", L"2024/03/10"}}},
             Row{L"purchase children due after and on the day",
                 L"KV",
                 L"1",
                 16,
                 {1},
                 {L"12121:12153:12151"},
                 L"",
                 {{L"KV", L"2024/03/16"}}},
             Row{L"delivered on the day",
                 L"KQ",
                 L"1",
                 19,
                 {1},
                 {L"12121:12174"},
                 L"",
                 {{L"KQ", L"2024/03/19"}}},
             Row{L"unknown", L"NOPE", L"1", 7, {}, {}, L"-2146696955||NOPE:1", {}},
             Row{L"supplier", L"S1", L"1", 7, {}, {}, L"-2146696949||S1:1", {}},
             Row{L"an error after a move",
                 L"K2,NOPE",
                 L"1,1",
                 7,
                 {},
                 {},
                 L"-2146696955||NOPE:1",
                 {{L"K2", L"2024/03/07"}}},
             Row{L"the same day", L"K3", L"1", 5, {}, {}, L"", {{L"K3", L"2024/03/05"}}},
             Row{L"an id to escape",
                 L"Q&<\"'",
                 L"1",
                 14,
                 {1},
                 {L"12121:12119"},
                 L"",
                 {{L"Q&<\"'", L"2024/03/14"}}},
         })
    {
        SCOPED_TRACE(HCString(row.name).ToUtf8());
        QuestionsWait(!row.answers.empty());
        const int32_t handle = Start(row.ids, row.seqNos, DateVariant(2024, 3, row.day));
        // Answers are given one per question, in order; a row with fewer answers than questions
        // leaves a question unanswered.
        const Dialogue dialogue = Converse(handle, row.answers);
        std::vector<std::wstring> questions;
        for (const std::wstring& question : dialogue.questions)
            questions.push_back(ReadQuestion(question));
        EXPECT_EQ(questions, row.questions);
        EXPECT_EQ(dialogue.refused, row.refused);
        EXPECT_EQ(dialogue.result, row.result);
        // Joining the assistant's work first means the checks below see every request of this row
        // finished.
        manager_->GetAssistant().JoinAll();
        for (const auto& [id, day] : row.after)
        {
            EXPECT_EQ(Where(id), day) << HCString(id).ToUtf8();
            // Refused kanbans must also be left unreserved, not only moved ones.
            EXPECT_FALSE(K(id)->IsBeingScheduled()) << HCString(id).ToUtf8();
        }
    }
}

// A TEST_F builds a fresh plant, so the Q kanban here still stands on 03/05. The parser unescapes
// the argument, which must read back as the key "Q&<\"':1".
TEST_F(RulesTest, TheQuestionCarriesTheKeyAndTheNavigationAsStored)
{
    const Dialogue escaped = Converse(Start(L"Q&<\"'", L"1", DateVariant(2024, 3, 14)), {3});
    ASSERT_EQ(escaped.questions.size(), 1u);
    MSXML::DOMDocument document;
    ASSERT_TRUE(document.loadXML(escaped.questions[0]));
    EXPECT_EQ(document.selectSingleNode(L"/DXQuestion/Message/MessageArg").text(), L"Q&<\"':1");

    // Moving KG to 03/08 puts its child KGC (03/09) after it, which brings in a navigation to KG's
    // key.
    const Dialogue linked = Converse(Start(L"KG", L"1", DateVariant(2024, 3, 8)), {3});
    ASSERT_EQ(linked.questions.size(), 1u);
    ASSERT_TRUE(document.loadXML(linked.questions[0]));
    const MSXML::DOMNode navigation = document.selectSingleNode(L"/DXQuestion/Navigations/Navigation");
    ASSERT_TRUE(navigation) << HCString(linked.questions[0]).ToUtf8();
    EXPECT_EQ(Attribute(navigation, L"WindowID"), L"KDB");
    EXPECT_EQ(Attribute(navigation, L"MsgID"), L"12156");
    const MSXML::DOMNodeList params = navigation.childNodes();
    std::vector<std::wstring> values;
    // Only Param children count; other children of the navigation are ignored.
    for (long i = 0; i < params.length(); ++i)
        if (params.item(i).nodeName() == L"Param")
            values.push_back(params.item(i).text());
    EXPECT_EQ(values, (std::vector<std::wstring>{L"KG", L"1"}));
}

TEST_F(RulesTest, AKanbanReservedByAnotherRequestIsNeitherMovedNorReleased)
{
    // Request number 999 stands for another request already holding KX; the move must leave both
    // the reservation and that number in place.
    ASSERT_EQ(database_->SetBeingScheduled({K(L"KX")}, true, 999), L"");
    const Dialogue dialogue = Converse(Start(L"KX", L"1", DateVariant(2024, 3, 7)), {3});
    ASSERT_EQ(dialogue.questions.size(), 1u);
    EXPECT_EQ(ReadQuestion(dialogue.questions[0]), L"12138:12159");
    EXPECT_EQ(dialogue.result,
              L"12159||Kanban is being scheduled by another user, KanbanId= KX, Sequence Number= 1");
    EXPECT_TRUE(K(L"KX")->IsBeingScheduled());
    EXPECT_EQ(K(L"KX")->GetRequestNumber(), 999);
    EXPECT_EQ(Where(L"KX"), L"2024/03/05");
}

TEST_F(RulesTest, ARefusedWriteBackPutsTheOldValuesBack)
{
    // Every write-back throws, with the fixed text "KW:1", so the expected result is the same for
    // KW and for KE.
    database_->SetWriteSchedulerAssistantUpdate([](const HCPointerVector<PDKanban>&)
                                                { throw PDException(PD_E_KANBAN_CHANGED, L"KW:1"); });
    // KE is empty: its move carries its start date along, which must come back too.
    for (const wchar_t* id : {L"KW", L"KE"})
    {
        SCOPED_TRACE(HCString(id).ToUtf8());
        const HCDateEx start = K(id)->GetStartDate();
        const HCDateEx due = K(id)->GetDueDate();
        // A 1-unit move to 03/06 asks nothing, so no answers are given and the write-back is
        // reached straight away.
        const Dialogue dialogue = Converse(Start(id, L"1", DateVariant(2024, 3, 6)));
        EXPECT_EQ(dialogue.result,
                  HCString::Formatted(L"%ld||KW:1", static_cast<long>(PD_E_KANBAN_CHANGED)).str());
        manager_->GetAssistant().JoinAll();
        EXPECT_EQ(Where(id), L"2024/03/05");
        EXPECT_EQ(Day(K(id)->GetStartDate()), Day(start));
        EXPECT_EQ(Day(K(id)->GetDueDate()), Day(due));
        EXPECT_FALSE(K(id)->IsBeingScheduled());
    }
}

TEST_F(RulesTest, TwoRequestsOnOneKanbanTheSecondRefusedWhileTheFirstAsks)
{
    // B1 on 03/06 makes 7 + 2 units, 540 of 480 minutes, so this request stops at its question.
    // The loop waits up to about 5000 ms for that question.
    const int32_t first = Start(L"B1", L"1", DateVariant(2024, 3, 6));
    // The first request holds the kanban while its question waits.
    for (int i = 0; i < 5000 && Text(&COstrelManager::GetDXRequest, first).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(K(L"B1")->IsBeingScheduled());

    // The second request runs to its end and is joined while the first still waits on its
    // question. Its ASSERT ends only that thread's lambda.
    std::thread second(
        [this]
        {
            const Dialogue dialogue = Converse(Start(L"B1", L"1", DateVariant(2024, 3, 8)), {3});
            ASSERT_EQ(dialogue.questions.size(), 1u);
            EXPECT_EQ(ReadQuestion(dialogue.questions[0]), L"12138:12159");
            EXPECT_EQ(dialogue.result.substr(0, 7), L"12159||");
        });
    second.join();
    // Only after the second request is refused is the first answered, and it must still move B1.
    const Dialogue dialogue = Converse(first, {1});
    ASSERT_EQ(dialogue.questions.size(), 1u);
    EXPECT_EQ(ReadQuestion(dialogue.questions[0]), L"12121:12119");
    EXPECT_EQ(dialogue.result, L"");
    manager_->GetAssistant().JoinAll();
    EXPECT_EQ(Where(L"B1"), L"2024/03/06");
    EXPECT_FALSE(K(L"B1")->IsBeingScheduled());
}

// What a request makes, the engine's values among them, is given back by the time its result is
// collected: a thousand requests leave the pool and the engine's atoms where they were (each used
// to keep its kanban vector and some atoms until thousands more had come).
TEST_F(RulesTest, ACollectedRequestLeavesNothingBehind)
{
    // Asks the RAVO engine for its atom count through a goal and returns the one solution's count
    // as a number.
    const auto atoms = [&]
    {
        DXTransaction transaction;
        DXParser* parserP = DXAccessParser(&transaction, L"RAVO")
                                .GetParser(database_->GetMetaP()->GetConfigFile()->GetPath(), false);
        EXPECT_NE(parserP, nullptr);
        HCString count;
        DXAPIGoal goal(&transaction, parserP, L"statistics(atoms, _N), number_string(_N, _Count)..");
        DXAPIBindGenericOutputTerm(&goal, L"_Count", L"STRING", &count);
        DXAPISolutionSet solutions = goal.Resolve();
        EXPECT_EQ(solutions.Size(), 1);
        solutions.First();
        return count.AsLong();
    };
    const auto requests = [&](int prmCount)
    {
        for (int i = 0; i < prmCount; ++i)
        {
            // A question, answered "do not move": the plant stays as it was.
            const Dialogue dialogue = Converse(Start(L"B7", L"1", DateVariant(2024, 3, 15)), {3});
            ASSERT_EQ(dialogue.questions.size(), 1u);
            ASSERT_EQ(dialogue.result, L"-2146696950||B7:1");
        }
        manager_->GetAssistant().JoinAll();
    };
    // Twenty requests come before the baseline, so warm-up growth is not counted. A thousand more
    // may add under 16 KiB of pool, about 16 bytes a request, and fewer than 100 atoms.
    requests(20);
    const std::size_t pool = HMMemoryPool::GetBytesInUse();
    const long atomsBefore = atoms();
    requests(1000);
    EXPECT_LT(HMMemoryPool::GetBytesInUse(), pool + 16 * 1024);
    EXPECT_LT(atoms(), atomsBefore + 100);
}
