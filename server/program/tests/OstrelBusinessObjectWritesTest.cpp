// What the board server writes to the ERP: every accepted change leaves the status, quantities and
// hours the board's rules give, in the ERP's rows too, and the model as the next change-list pass
// and a restart make it; a change whose values the ERP, its change list or the load would refuse is
// refused first, with nothing written.
#include "program/tests/ErpPlantFixture.h"

#include "model/PDErrorCode.h"

#include "halcyn/HCDateTimeEx.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace
{

struct Change;

class BusinessObjectWritesTest : public ErpPlantTest
{
protected:
    // Each change on a new demo company: accepted, it leaves its values on the boards and in the
    // ERP's rows, and the next change-list pass and a restart show what it left.
    void ExpectEachLeavesWhatAPassAndARestartFind(const std::vector<Change>& prmChanges);
};

// A value a change must leave on a board: the attribute of the first element of a shown document
// that carries the key (a kanban's "KanbanId=... SeqNo=...", "Line No=...", "Day Date=..."). Numbers
// agree to 1e-4; the attribute "" asks only whether the element is shown ("shown" or "").
struct Pin
{
    std::string document;
    std::wstring key;
    std::wstring attribute;
    std::wstring value;
};

std::wstring Shows(const std::map<std::string, std::wstring>& prmShown, const Pin& prmPin)
{
    const auto found = prmShown.find(prmPin.document);
    if (found == prmShown.end())
        return L"<no document " + Utf8ToWide(prmPin.document) + L">";
    const std::wstring& text = found->second;
    const std::size_t at = text.find(prmPin.key);
    if (at == std::wstring::npos)
        return L"";
    if (prmPin.attribute.empty())
        return L"shown";
    const std::size_t from = text.rfind(L'<', at);
    const std::wstring element = text.substr(from, text.find(L'>', at) - from);
    const std::wstring name = L" " + prmPin.attribute + L"=\"";
    const std::size_t value = element.find(name);
    if (value == std::wstring::npos)
        return L"<no " + prmPin.attribute + L">";
    const std::size_t start = value + name.size();
    return element.substr(start, element.find(L'"', start) - start);
}

bool Agrees(const std::wstring& prmExpected, const std::wstring& prmShown)
{
    wchar_t* expectedEnd = nullptr;
    wchar_t* shownEnd = nullptr;
    const double expected = std::wcstod(prmExpected.c_str(), &expectedEnd);
    const double shown = std::wcstod(prmShown.c_str(), &shownEnd);
    if (!prmExpected.empty() && *expectedEnd == L'\0' && !prmShown.empty() && *shownEnd == L'\0')
        return std::abs(expected - shown) < 1e-4;
    return prmExpected == prmShown;
}

// A field of the ERP's row of a production kanban, as the tool prints it ("kbst=30").
struct ErpPin
{
    std::string kanbanId;
    std::string seqNo;
    std::string field;
};

bool ErpHolds(const ErpPin& prmPin)
{
    std::istringstream row(ErpPlantTest::ErpKanban(prmPin.kanbanId, prmPin.seqNo));
    for (std::string field; row >> field;)
        if (field == prmPin.field)
            return true;
    return false;
}

// One change or a few, sent as a board sends them: each with the stamp the one before handed back;
// with the values the change must leave on the boards and in the ERP's kanban rows.
struct Change
{
    const char* what;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, Variant&)> make;
    std::vector<Pin> pins;
    std::vector<ErpPin> erp;
};

TEST_F(BusinessObjectWritesTest, EveryAcceptedChangeLeavesTheModelAsTheNextPassAndARestartFindIt)
{
    const BStr asm1(L"ASM-1");
    // The demo on the board date 2027/03/17 (ASM-1): L-BRK100:3 (40 pieces, 25 done, in process) has
    // 15 on line 2; L-BRK100:4 (40, released) all of it on line 2 (7 h); L-BRK100:6 (40, empty) is off
    // the lines on 03/19; L-BRK110:3 (released) on line 1 of 03/18; L-BRK110:6 (empty) is on hold with
    // 3.8 h on 03/22.
    const std::wstring brk100_3 = L"KanbanId=\"L-BRK100\" SeqNo=\"3\"";
    const std::wstring brk100_4 = L"KanbanId=\"L-BRK100\" SeqNo=\"4\"";
    const std::wstring brk100_6 = L"KanbanId=\"L-BRK100\" SeqNo=\"6\"";
    const std::wstring brk110_3 = L"KanbanId=\"L-BRK110\" SeqNo=\"3\"";
    const std::wstring brk110_4 = L"KanbanId=\"L-BRK110\" SeqNo=\"4\"";
    const std::wstring brk110_6 = L"KanbanId=\"L-BRK110\" SeqNo=\"6\"";
    const std::wstring line1 = L"Line No=\"1\"";
    const std::wstring line2 = L"Line No=\"2\"";
    const auto day = [](int prmDay) { return L"Day Date=\"2027/03/" + std::to_wstring(prmDay) + L"\""; };
    const std::vector<Change> changes = {
        {"a hold",
         [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK100", 4, L"MAT", 1); },
         {{"ASM-1 CLB 17", brk100_4, L"OnHold", L"1"},
          {"ASM-1 CLB 17", brk100_4, L"ReasonCode", L"MAT"},
          {"ASM-1 CLB 17", brk100_4, L"Status", L"20"},
          {"ASM-1 PLB", day(17), L"TotRequiredREP", L"20.6333"},
          {"ASM-1 PLB", day(22), L"TotRequiredREP", L"3.8"}},
         {{"L-BRK100", "4", "hold=10"}, {"L-BRK100", "4", "reco=MAT"}, {"L-BRK100", "4", "kbst=20"}}},
        // Released, it counts on its own day only: 3.8 h more on 03/22, on 03/17 the schedules of
        // the day and the late one (2.8333 + 7 + 7 h).
        {"a release",
         [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK110", 6, L"", 0); },
         {{"ASM-1 PLB", brk110_6, L"OnHold", L"0"},
          {"ASM-1 PLB", brk110_6, L"Status", L"10"},
          {"ASM-1 PLB", brk110_6, L"ScheduledDate", L"2027/03/22"},
          {"ASM-1 PLB", day(17), L"TotRequiredREP", L"16.8333"},
          {"ASM-1 PLB", day(22), L"TotRequiredREP", L"7.6"}},
         {{"L-BRK110", "6", "hold=20"}, {"L-BRK110", "6", "kbst=10"}}},
        {"a completion",
         [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRK100", 4, 40); },
         {{"L-BRK100 4 detail", brk100_4, L"Status", L"40"},
          {"L-BRK100 4 detail", brk100_4, L"CompletedQuantity", L"40"},
          {"L-BRK100 4 detail", brk100_4, L"RemainingQuantity", L"0"},
          {"ASM-1 CLB 17", brk100_4, L"", L""}},
         {{"L-BRK100", "4", "kbst=40"}, {"L-BRK100", "4", "qtcp=40"}}},
        // The board sends the pieces not yet booked: 15 more to the 25 of the day before.
        {"a completion of the last pieces",
         [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRK100", 3, 15); },
         {{"L-BRK100 3 detail", brk100_3, L"Status", L"40"},
          {"L-BRK100 3 detail", brk100_3, L"CompletedQuantity", L"40"},
          {"L-BRK100 3 detail", brk100_3, L"RemainingQuantity", L"0"}},
         {{"L-BRK100", "3", "kbst=40"}, {"L-BRK100", "3", "qtcp=40"}}},
        {"a completion of a kanban of days to come",
         [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRC340", 3, 50); },
         {{"L-BRC340 3 detail", L"KanbanId=\"L-BRC340\" SeqNo=\"3\"", L"Status", L"40"},
          {"L-BRC340 3 detail", L"KanbanId=\"L-BRC340\" SeqNo=\"3\"", L"CompletedQuantity", L"50"}},
         {{"L-BRC340", "3", "kbst=40"}, {"L-BRC340", "3", "qtcp=50"}}},
        // 10 of the 40 pieces of a 7 h schedule: 1.75 h booked on the line today, 5.25 h left.
        {"a completed quantity",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 10, 2); },
         {{"L-BRK100 4 detail", brk100_4, L"Status", L"30"},
          {"L-BRK100 4 detail", brk100_4, L"CompletedQuantity", L"10"},
          {"ASM-1 CLB 17", brk100_4, L"RemainingQuantity", L"30"},
          {"ASM-1 CLB 17", brk100_4, L"Duration", L"5.25"},
          {"ASM-1 CLB 17", brk100_4, L"FlowLine", L"2"},
          {"ASM-1 CLB 17", line2, L"CompCapacity", L"1.75"},
          {"ASM-1 PLB", day(17), L"ConsumedREP", L"1.75"}},
         {{"L-BRK100", "4", "kbst=30"}, {"L-BRK100", "4", "qtcp=10"}}},
        {"a completed quantity on another flow line",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 10, 1); },
         {{"ASM-1 CLB 17", brk100_4, L"FlowLine", L"1"},
          {"ASM-1 CLB 17", brk100_4, L"Duration", L"5.25"},
          {"ASM-1 CLB 17", line1, L"CompCapacity", L"1.75"},
          {"ASM-1 CLB 17", line2, L"CompCapacity", L"0"}},
         {{"L-BRK100", "4", "kbst=30"}, {"L-BRK100", "4", "qtcp=10"}}},
        {"a completed quantity beyond the schedule's",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 50, 2); },
         {{"L-BRK100 4 detail", brk100_4, L"Status", L"30"}, {"ASM-1 CLB 17", brk100_4, L"", L""}},
         {{"L-BRK100", "4", "kbst=30"}}},
        // Booked on a schedule of another day: nothing is booked on today's lines.
        {"a completed quantity of a day to come",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 6, 5, 1); },
         {{"L-BRK100 6 detail", brk100_6, L"Status", L"30"},
          {"L-BRK100 6 detail", brk100_6, L"CompletedQuantity", L"5"},
          {"ASM-1 CLB 19", brk100_6, L"RemainingQuantity", L"35"},
          {"ASM-1 CLB 19", brk100_6, L"Duration", L"6.125"},
          {"ASM-1 CLB 19", brk100_6, L"FlowLine", L"1"},
          {"ASM-1 CLB 17", line1, L"CompCapacity", L"0"}},
         {{"L-BRK100", "6", "kbst=30"}, {"L-BRK100", "6", "qtcp=5"}}},
        // Placed on a flow line a kanban is in process; off the lines with all of it scheduled it
        // is released; with part of it done it stays as it was.
        {"a move on the day's flow lines",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3); },
         {{"ASM-1 CLB 17", brk100_4, L"Status", L"30"},
          {"ASM-1 CLB 17", brk100_4, L"FlowLine", L"1"},
          {"ASM-1 CLB 17", brk100_4, L"ProductionSequence", L"3"}},
         {{"L-BRK100", "4", "kbst=30"}}},
        {"a move of an empty kanban onto a flow line",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 19, L"L-BRK100", 6, 1, 1); },
         {{"ASM-1 CLB 19", brk100_6, L"Status", L"30"}, {"ASM-1 CLB 19", brk100_6, L"FlowLine", L"1"}},
         {{"L-BRK100", "6", "kbst=30"}}},
        {"a move of a released kanban to the same flow line of another day",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 19, L"L-BRK110", 3, 1, 1); },
         {{"ASM-1 CLB 19", brk110_3, L"Status", L"30"},
          {"ASM-1 CLB 19", brk110_3, L"FlowLine", L"1"},
          {"ASM-1 CLB 18", brk110_3, L"", L""}},
         {{"L-BRK110", "3", "kbst=30"}}},
        {"a release onto a flow line",
         [](const auto& m, Variant& t)
         {
             const HRESULT released = Hold(m, t, L"L-BRK110", 6, L"", 0);
             return FAILED(released) ? released : Schedule(m, t, L"ASM-1", 22, L"L-BRK110", 6, 1, 1);
         },
         {{"ASM-1 PLB", brk110_6, L"Status", L"30"},
          {"ASM-1 PLB", brk110_6, L"OnHold", L"0"},
          {"ASM-1 PLB", brk110_6, L"ScheduledDate", L"2027/03/22"}},
         {{"L-BRK110", "6", "kbst=30"}, {"L-BRK110", "6", "hold=20"}}},
        {"a move off the flow lines",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 0, 0); },
         {{"ASM-1 CLB 17", brk100_4, L"Status", L"20"}, {"ASM-1 CLB 17", brk100_4, L"FlowLine", L"0"}},
         {{"L-BRK100", "4", "kbst=20"}}},
        {"a move onto a flow line and off it again",
         [](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3);
             return FAILED(placed) ? placed : Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 0, 0);
         },
         {{"ASM-1 CLB 17", brk100_4, L"Status", L"20"}, {"ASM-1 CLB 17", brk100_4, L"FlowLine", L"0"}},
         {{"L-BRK100", "4", "kbst=20"}}},
        {"a move off the flow lines of a kanban partly made",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 3, 0, 0); },
         {{"ASM-1 CLB 17", brk100_3, L"Status", L"30"}, {"ASM-1 CLB 17", brk100_3, L"FlowLine", L"0"}},
         {{"L-BRK100", "3", "kbst=30"}}},
        {"a hold of a kanban in process",
         [](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3);
             return FAILED(placed) ? placed : Hold(m, t, L"L-BRK100", 4, L"MAT", 1);
         },
         {{"ASM-1 CLB 17", brk100_4, L"OnHold", L"1"}},
         {{"L-BRK100", "4", "hold=10"}}},
        // All of it booked, the ERP keeps no open schedule for it, and its release needs none.
        {"a release of a kanban with nothing left to make",
         [](const auto& m, Variant& t)
         {
             HRESULT result = Booked(m, t, L"L-BRK110", 4, 30, 2);
             if (SUCCEEDED(result))
                 result = Hold(m, t, L"L-BRK110", 4, L"MAT", 1);
             return FAILED(result) ? result : Hold(m, t, L"L-BRK110", 4, L"", 0);
         },
         {{"L-BRK110 4 detail", brk110_4, L"Status", L"30"},
          {"L-BRK110 4 detail", brk110_4, L"CompletedQuantity", L"30"},
          {"L-BRK110 4 detail", brk110_4, L"RemainingQuantity", L"0"},
          {"ASM-1 CLB 18", brk110_4, L"", L""}},
         {{"L-BRK110", "4", "hold=20"}, {"L-BRK110", "4", "kbst=30"}, {"L-BRK110", "4", "qtcp=30"}}},
        // Line 2 of 03/17 holds L-BRK100:5 (late, 2), OT-5101A (2, an item coming later) and L-BRK100:4
        // placed at 2.5: numbered 1, 2, 3 in that order.
        {"a renumbering",
         [&](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 2, 2.5);
             return FAILED(placed) ? placed : m->RescheduleFlowLine(asm1.get(), DateVariant(2027, 3, 17), 2);
         },
         {{"ASM-1 CLB 17", L"KanbanId=\"L-BRK100\" SeqNo=\"5\"", L"ProductionSequence", L"1"},
          {"ASM-1 CLB 17", L"KanbanId=\"OT-5101A\" SeqNo=\"1\"", L"ProductionSequence", L"2"},
          {"ASM-1 CLB 17", brk100_4, L"ProductionSequence", L"3"},
          {"ASM-1 CLB 17", brk100_3, L"ProductionSequence", L"1"}},
         {}},
        {"a line balance",
         [](const auto& m, Variant& t) { return Balance(m, t, L"ASM-1", 17, L"A1"); },
         {{"ASM-1 CLB 17", brk100_4, L"Duration", L"10.416667"}},
         {}},
        {"an assistant's move",
         [](const auto& m, Variant&)
         { return MoveKanban(m, L"L-BRK100", L"4", 18).result.empty() ? S_OK : E_FAIL; },
         {{"ASM-1 CLB 18", brk100_4, L"ScheduledDate", L"2027/03/18"},
          {"ASM-1 CLB 18", brk100_4, L"FlowLine", L"0"},
          {"ASM-1 CLB 18", brk100_4, L"Status", L"20"},
          {"ASM-1 CLB 17", brk100_4, L"", L""}},
         {}},
        {"an assistant's move to a day of another line balance",
         [](const auto& m, Variant&)
         { return MoveKanban(m, L"L-BRK100", L"6", 23).result.empty() ? S_OK : E_FAIL; },
         {{"ASM-1 PLB", brk100_6, L"ScheduledDate", L"2027/03/23"}},
         {}},
    };
    ExpectEachLeavesWhatAPassAndARestartFind(changes);
}

void BusinessObjectWritesTest::ExpectEachLeavesWhatAPassAndARestartFind(const std::vector<Change>& prmChanges)
{
    for (const Change& change : prmChanges)
    {
        SCOPED_TRACE(change.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        Variant stamp = Now();
        ASSERT_EQ(change.make(manager, stamp), S_OK) << WideToUtf8(TakeDescription());
        const std::map<std::string, std::wstring> written = Shown(manager);
        for (const Pin& pin : change.pins)
        {
            const std::wstring shown = Shows(written, pin);
            EXPECT_TRUE(Agrees(pin.value, shown))
                << pin.document << " " << WideToUtf8(pin.key) << " " << WideToUtf8(pin.attribute) << ": "
                << WideToUtf8(shown) << ", not " << WideToUtf8(pin.value);
        }
        for (const ErpPin& pin : change.erp)
            EXPECT_TRUE(ErpHolds(pin))
                << pin.field << " not in the ERP's " << ErpPlantTest::ErpKanban(pin.kanbanId, pin.seqNo);
        ForceChangeListPass(manager);
        EXPECT_EQ(Differences(written, Shown(manager)), "") << "the change-list pass changed the model";
        manager = Restart(false);
        ASSERT_TRUE(manager);
        EXPECT_EQ(Differences(written, Shown(manager)), "") << "a restart loads another plant";
    }
}

// A kanban with two open schedules takes every change the SQL back end takes, and the ERP keeps it.
TEST_F(BusinessObjectWritesTest, AKanbanWithTwoOpenSchedulesTakesEveryChange)
{
    // OT-5102B:1 (80 pieces, released, start 03/19) is on line 1 of ASM-2 twice: 40 pieces at 2 on
    // 03/19 (4.25 h, after L-CAL210:3 at 1) and 40 at 1 on 03/22. The boards show it on the day of its
    // first, the dump both.
    scope_ = {{L"ASM-2"}, {17, 19, 22, 23}, {{L"OT-5102B", 1}}};
    const BStr asm2(L"ASM-2");
    const std::wstring ot = L"KanbanId=\"OT-5102B\" SeqNo=\"1\"";
    const std::wstring cal = L"KanbanId=\"L-CAL210\" SeqNo=\"3\"";
    const std::vector<Change> changes = {
        {"a move on its first day's flow line",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-2", 19, L"OT-5102B", 1, 1, 3); },
         {{"ASM-2 CLB 19", ot, L"Status", L"30"},
          {"ASM-2 CLB 19", ot, L"FlowLine", L"1"},
          {"ASM-2 CLB 19", ot, L"ProductionSequence", L"3"}},
         {{"OT-5102B", "1", "kbst=30"}}},
        // 10 of the first 40 pieces: a day to come, so nothing is booked today; 30 stay on 03/19.
        {"a completed quantity",
         [](const auto& m, Variant& t) { return Booked(m, t, L"OT-5102B", 1, 10, 1); },
         {{"OT-5102B 1 detail", ot, L"Status", L"30"},
          {"OT-5102B 1 detail", ot, L"CompletedQuantity", L"10"},
          {"ASM-2 CLB 19", ot, L"RemainingQuantity", L"30"},
          {"ASM-2 CLB 19", ot, L"Duration", L"3.1875"}},
         {{"OT-5102B", "1", "kbst=30"}, {"OT-5102B", "1", "qtcp=10"}}},
        // Moved past its second, the first is no longer the one the boards show and change: the
        // quantity is booked on the second, which the ERP holds after the first.
        {"a move past its second day, then a completed quantity",
         [](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-2", 23, L"OT-5102B", 1, 1, 1);
             return FAILED(placed) ? placed : Booked(m, t, L"OT-5102B", 1, 10, 1);
         },
         {{"OT-5102B 1 detail", ot, L"CompletedQuantity", L"10"},
          {"ASM-2 CLB 22", ot, L"RemainingQuantity", L"30"},
          {"ASM-2 CLB 22", ot, L"Duration", L"3.1875"},
          {"ASM-2 CLB 19", ot, L"", L""}},
         {{"OT-5102B", "1", "qtcp=10"}}},
        // Moved onto its second's day, the first is still the one the board shows there, and after a
        // completed quantity its rest is, as after a restart: the day shows the schedule it was
        // shown and booked on, not the other one of the day.
        {"a move onto its second day, then a completed quantity",
         [](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-2", 22, L"OT-5102B", 1, 1, 6);
             return FAILED(placed) ? placed : Booked(m, t, L"OT-5102B", 1, 10, 1);
         },
         {{"OT-5102B 1 detail", ot, L"CompletedQuantity", L"10"},
          {"ASM-2 CLB 22", ot, L"ProductionSequence", L"6"},
          {"ASM-2 CLB 22", ot, L"RemainingQuantity", L"30"},
          {"ASM-2 CLB 22", ot, L"Duration", L"3.1875"},
          {"ASM-2 CLB 19", ot, L"", L""}},
         {{"OT-5102B", "1", "qtcp=10"}}},
        {"a renumbering",
         [&](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-2", 19, L"OT-5102B", 1, 1, 0.5);
             return FAILED(placed) ? placed : m->RescheduleFlowLine(asm2.get(), DateVariant(2027, 3, 19), 1);
         },
         {{"ASM-2 CLB 19", ot, L"ProductionSequence", L"1"},
          {"ASM-2 CLB 19", cal, L"ProductionSequence", L"2"}},
         {}},
        {"a line balance",
         [](const auto& m, Variant& t) { return Balance(m, t, L"ASM-2", 19, L"C1"); },
         {{"ASM-2 CLB 19", ot, L"Duration", L"6.45"}},
         {}},
        {"a hold and a release",
         [](const auto& m, Variant& t)
         {
             const HRESULT held = Hold(m, t, L"OT-5102B", 1, L"MAT", 1);
             return FAILED(held) ? held : Hold(m, t, L"OT-5102B", 1, L"", 0);
         },
         {{"ASM-2 CLB 19", ot, L"OnHold", L"0"}, {"ASM-2 CLB 19", ot, L"Duration", L"4.25"}},
         {{"OT-5102B", "1", "hold=20"}}},
        {"a completion",
         [](const auto& m, Variant& t) { return Complete(m, t, L"OT-5102B", 1, 80); },
         {{"OT-5102B 1 detail", ot, L"Status", L"40"},
          {"ASM-2 CLB 19", ot, L"", L""},
          {"ASM-2 CLB 22", ot, L"", L""}},
         {{"OT-5102B", "1", "kbst=40"}, {"OT-5102B", "1", "qtcp=80"}}},
        {"an assistant's move",
         [](const auto& m, Variant&)
         { return MoveKanban(m, L"OT-5102B", L"1", 22).result.empty() ? S_OK : E_FAIL; },
         {{"ASM-2 CLB 19", ot, L"", L""}},
         {}},
    };
    ExpectEachLeavesWhatAPassAndARestartFind(changes);
}

// A call the ERP fails reaches the board as the ERP's own refusal, with the call's code and text,
// whichever write-back, or check before one, made it: a completion's as a failed synchronisation of
// the kanban; nothing of the change is kept.
TEST_F(BusinessObjectWritesTest, AFailedErpCallReachesTheBoardWithTheErpsCodeAndText)
{
    ComPtr<IOstrelManager> manager = Restart(true);
    ASSERT_TRUE(manager);
    const BStr asm1(L"ASM-1");
    struct Refusal
    {
        const char* what;
        const char* object;
        const char* dispid;
        std::function<HRESULT(Variant&)> change;
        HRESULT code = PD_E_COM_ERROR;
    };
    const char* const kanbans = "Q77bkvkanProductionKanbans.ProductionKanbansManager";
    const Refusal refusals[] = {
        {"a line balance", "Q77bkvpcdSchedules.SchedulesManager", "104",
         [&](Variant& t) { return Balance(manager, t, L"ASM-1", 17, L"A1"); }},
        {"a move", "Q77bkvpcdSchedules.SchedulesManager:record", "121",
         [&](Variant& t) { return Schedule(manager, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3); }},
        {"a renumbering", "Q77bkvpcdSchedules.SchedulesManager", "110",
         [&](Variant&) { return manager->RescheduleFlowLine(asm1.get(), DateVariant(2027, 3, 17), 2); }},
        {"a completed quantity", "Q77bkvpcdSchedules.SchedulesManager:record", "141",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, 10, 2); }},
        {"a hold", "Q77bkvkanProductionKanbans.ProductionKanbansManager:record", "112",
         [&](Variant& t) { return Hold(manager, t, L"L-BRK100", 4, L"MAT", 1); }},
        // The release reads the kanban's schedule back from the ERP before it writes.
        {"a release whose schedule cannot be read", "Q77bkvpcdSchedules.SchedulesManager", "138",
         [&](Variant& t) { return Hold(manager, t, L"L-BRK110", 6, L"", 0); }},
        {"a completion whose kanban cannot be read", kanbans, "102",
         [&](Variant& t) { return Complete(manager, t, L"L-BRK100", 4, 40); }, PD_E_KANBAN_COMMIT},
        {"a completion", kanbans, "131", [&](Variant& t) { return Complete(manager, t, L"L-BRK100", 4, 40); },
         PD_E_KANBAN_COMMIT},
    };
    const std::string erp = ErpPlant();
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        Erp({"--company", "100", "fault", "add", refusal.object, refusal.dispid, "0x80070057",
             "the ERP says no", "--count", "1"});
        Variant stamp = Now();
        EXPECT_EQ(refusal.change(stamp), refusal.code);
        const std::wstring text = TakeDescription();
        EXPECT_NE(text.find(std::to_wstring(static_cast<int>(E_INVALIDARG)) + L"||"), std::wstring::npos)
            << WideToUtf8(text);
        EXPECT_NE(text.find(L"the ERP says no"), std::wstring::npos) << WideToUtf8(text);
        EXPECT_EQ(text.find(L"COM Error in Ostrel"), std::wstring::npos) << WideToUtf8(text);
        Erp({"--company", "100", "fault", "clear"});
    }
    EXPECT_EQ(ErpPlant(), erp) << "a refused change wrote to the ERP";
}

// A value the ERP would keep and no load take back (an ERP plant that no longer loads, a change list
// no pass can read) is refused before anything is written, and names what it is.
TEST_F(BusinessObjectWritesTest, AChangeTheLoadsWouldRefuseIsRefusedWithNothingWritten)
{
    // A schedule of 2e9 hours, and a line balance whose takt of 2e9 hours makes every schedule of the
    // day longer: 39 of them for L-BRK100:4's 40 pieces.
    ComPtr<IOstrelManager> manager = Restart(
        true, "UPDATE kvpcd006 SET dutn = 2000000000 WHERE kbid = 'L-BRK100' AND kbsq = 5;"
              "UPDATE kvpcd005 SET takt = 2000000000, tunt = 10 WHERE cell = 'ASM-1' AND lbid = 'A1'");
    ASSERT_TRUE(manager);
    const std::map<std::string, std::wstring> shown = Shown(manager);
    const std::string erp = ErpPlant();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Refusal
    {
        const char* what;
        std::function<HRESULT(Variant&)> change;
        HRESULT code;
        std::wstring text;
    };
    const Refusal refusals[] = {
        {"a completed quantity beyond the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, 3e9, 1); }, E_INVALIDARG, L"<none>"},
        {"a completed quantity of 1e308",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, 1e308, 1); }, E_INVALIDARG, L"<none>"},
        {"a completed quantity that is no number",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, nan, 1); }, E_INVALIDARG, L"<none>"},
        {"a completion beyond the largest real",
         [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, 3e9); }, E_INVALIDARG, L"<none>"},
        {"an infinite completion", [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, inf); },
         E_INVALIDARG, L"<none>"},
        {"a negative completion", [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, -1); },
         E_INVALIDARG, L"<none>"},
        {"a kanban's completed quantity grown beyond the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 3, 2147483640, 1); }, E_INVALIDARG,
         L"The completed quantity of L-BRK100:3: 2.14748e+09 lies beyond 2147483647, the largest real of a "
         L"plant"},
        {"a completion that grows the completed quantity beyond the largest real",
         [&](Variant& t) { return Complete(manager, t, L"L-BRK100", 3, 2147483640); }, E_INVALIDARG,
         L"The completed quantity of L-BRK100:3: 2.14748e+09 lies beyond 2147483647, the largest real of a "
         L"plant"},
        {"a completed part longer than the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 5, 50, 2); }, E_INVALIDARG,
         L"The duration of the completed part of L-BRK100:5: 2.5e+09 lies beyond 2147483647, the largest "
         L"real of a plant"},
        {"a line balance that makes a schedule longer than the largest real",
         [&](Variant& t) { return Balance(manager, t, L"ASM-1", 17, L"A1"); }, E_INVALIDARG,
         L"The duration of the schedule of L-BRK100:4 at line balance A1: 7.8e+10 lies beyond 2147483647, "
         L"the largest real of a plant"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        Variant stamp = Now();
        EXPECT_EQ(refusal.change(stamp), refusal.code);
        EXPECT_EQ(TakeDescription(), refusal.text);
    }
    EXPECT_EQ(ErpPlant(), erp) << "a refused change wrote to the ERP";
    EXPECT_EQ(Differences(shown, Shown(manager)), "");
    ForceChangeListPass(manager);
    manager = Restart(false);
    ASSERT_TRUE(manager);
    EXPECT_EQ(Differences(shown, Shown(manager)), "");
}

// A write-back of each kind on the demo, as a board sends it.
struct WriteBack
{
    const char* what;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, Variant&)> make;
};

void PrintTo(const WriteBack& prmWriteBack, std::ostream* prmOut)
{
    *prmOut << prmWriteBack.what;
}

class RefusedWriteBackTest : public BusinessObjectWritesTest, public testing::WithParamInterface<WriteBack>
{
public:
    static std::vector<WriteBack> All()
    {
        return {
            {"a placement",
             [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3); }},
            {"a renumbering",
             [](const auto& m, Variant&)
             {
                 const BStr cell(L"ASM-1");
                 return m->RescheduleFlowLine(cell.get(), DateVariant(2027, 3, 17), 2);
             }},
            {"a line balance", [](const auto& m, Variant& t) { return Balance(m, t, L"ASM-1", 17, L"A1"); }},
            // Off line 2 onto line 1, where the work was done.
            {"a completed quantity",
             [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 2, 1); }},
            {"a hold", [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK100", 4, L"MAT", 1); }},
            {"a release", [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK110", 6, L"", 0); }},
            {"a completion", [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRK100", 4, 40); }},
            {"an assistant's move", [](const auto& m, Variant&)
             { return MoveKanban(m, L"L-BRK100", L"4", 18).result.empty() ? S_OK : E_FAIL; }},
        };
    }

protected:
    void TearDown() override
    {
        unsetenv("ERPSIM_CALL_LOG");
        BusinessObjectWritesTest::TearDown();
    }
};

std::string WriteBackName(const testing::TestParamInfo<WriteBack>& prmInfo)
{
    return std::regex_replace(prmInfo.param.what, std::regex("[^A-Za-z0-9]"), "_");
}

// Each call the write-back asks of the ERP, made to fail in turn: the write-back is refused with the
// ERP's rows as they were and the boards as they were, or, for a call after the ERP saved the change,
// the change stands; either way the boards show what the ERP holds once a pass has run, and a
// restart shows the same.
TEST_P(RefusedWriteBackTest, AnErpCallThatFailsLeavesTheErpAsItWasOrTheWholeChange)
{
    const WriteBack& writeBack = GetParam();
    const std::string calls = Work() + "/calls.log";
    setenv("ERPSIM_CALL_LOG", calls.c_str(), 1);
    ComPtr<IOstrelManager> manager = Restart(true);
    ASSERT_TRUE(manager);
    std::filesystem::remove(calls);
    Variant stamp = Now();
    ASSERT_EQ(writeBack.make(manager, stamp), S_OK) << WideToUtf8(TakeDescription());
    std::vector<std::pair<std::string, std::string>> asked;
    {
        std::istringstream lines(ReadFile(calls));
        for (std::string object, dispid; lines >> object >> dispid;)
            if (std::find(asked.begin(), asked.end(), std::pair{object, dispid}) == asked.end())
                asked.emplace_back(object, dispid);
    }
    unsetenv("ERPSIM_CALL_LOG");
    ASSERT_FALSE(asked.empty());
    for (const auto& [object, dispid] : asked)
    {
        SCOPED_TRACE(object + " " + dispid);
        manager = Restart(true);
        ASSERT_TRUE(manager);
        const std::map<std::string, std::wstring> before = Shown(manager);
        const std::string erp = ErpPlant();
        Erp({"--company", "100", "fault", "add", object, dispid, "0x80004005", "the ERP says no"});
        Variant t = Now();
        const HRESULT result = writeBack.make(manager, t);
        const std::wstring text = TakeDescription();
        Erp({"--company", "100", "fault", "clear"});
        if (FAILED(result))
        {
            EXPECT_EQ(ErpPlant(), erp) << "refused, yet written: " << WideToUtf8(text);
            EXPECT_EQ(Differences(before, Shown(manager)), "") << "refused, yet the boards changed";
        }
        ForceChangeListPass(manager);
        const std::map<std::string, std::wstring> passed = Shown(manager);
        manager = Restart(false);
        ASSERT_TRUE(manager);
        EXPECT_EQ(Differences(passed, Shown(manager)), "") << "a restart shows another plant";
    }
}

INSTANTIATE_TEST_SUITE_P(EachWriteBack, RefusedWriteBackTest, testing::ValuesIn(RefusedWriteBackTest::All()),
                         WriteBackName);

// A scheduler assistant's move the ERP refuses writes nothing and leaves every board as it was, down
// to the order of its rows: the kanban is not moved after the others of its day.
TEST_F(BusinessObjectWritesTest, ARefusedAssistantsMoveLeavesTheBoardsInTheirOrder)
{
    // L-BRK110:3 and L-BRK110:4 stand on 03/18 of ASM-1, in that order; the assistant moves the
    // first to 03/19.
    const char* const schedules = "Q77bkvpcdSchedules.SchedulesManager";
    const std::pair<const char*, const char*> refusals[] = {
        {schedules, "110"}, {schedules, "124"}, {schedules, "112"}};
    for (const auto& [object, dispid] : refusals)
    {
        SCOPED_TRACE(std::string(object) + " " + dispid);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        const std::map<std::string, std::wstring> before = Shown(manager);
        const std::string erp = ErpPlant();
        Erp({"--company", "100", "fault", "add", object, dispid, "0x80004005", "the ERP says no"});
        EXPECT_FALSE(MoveKanban(manager, L"L-BRK110", L"3", 19).result.empty()) << "not refused";
        Erp({"--company", "100", "fault", "clear"});
        EXPECT_EQ(ErpPlant(), erp) << "refused, yet written";
        const std::map<std::string, std::wstring> after = Shown(manager);
        EXPECT_EQ(Differences(before, after), "");
        for (const auto& [name, document] : before)
            EXPECT_TRUE(after.at(name) == document) << name << " shows its rows in another order";
    }
}

} // namespace
