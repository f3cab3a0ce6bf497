// The change lists of the reference classes over the fake ERP plant of the change-list tests: what a
// pass asks the ERP, which rows become notifications, and what each
// notification does to the model.
#include "boi/PDBOIClass.h"
#include "boi/tests/BOINetListFixture.h"
#include "model/PDAdjustments.h"
#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDClass.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDNotification.h"
#include "model/PDProductionCell.h"
#include "model/PDReasonCode.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Builds the two key fields of an adjustment notification: the cell code, then the date as text.
const Fields AdjustmentKey(const wchar_t* prmCell, const wchar_t* prmDate)
{
    return {{L"cell", Variant(prmCell)}, {L"date", Variant(prmDate)}};
}

// Builds the three key fields of a line-balance notification. An empty item is passed for the
// mixed-model cell, and in the refused multi-model case further down.
const Fields LineBalanceKey(const wchar_t* prmCell, const wchar_t* prmItem, const wchar_t* prmId)
{
    return {{L"cell", Variant(prmCell)}, {L"item", Variant(prmItem)}, {L"lbid", Variant(prmId)}};
}
} // namespace

// Runs one whole pass and rebuilds one string per change-list call from the fake's call log. The
// strings are then compared, in order, with what each class is expected to request.
TEST_F(BOINetList, EveryClassAsksItsTableWithItsRangesAndColumns)
{
    // Only log lines written after this index belong to the pass, so anything logged while the
    // fixture loaded is ignored.
    const std::size_t start = plant_.Fakes().Log()->size();
    ASSERT_EQ(Pass(), S_OK);
    // Per change-list call: "table@dispid field=[from,to] ... | keys / values".
    std::vector<std::wstring> requests;
    std::wstring current;
    std::wstring keys;
    std::wstring values;
    // Parameter 118 opens " name=[", 116 appends the lower bound and a comma, and 105 appends the
    // upper bound and "]". So the name cell with bounds "" and zzzzzzzzz gives "
    // cell=[,zzzzzzzzz]".
    const std::wregex parameter(L"parameter\\.(118|116|105)\\((.*)\\)");
    // Columns logged with 108 are collected as key columns and those with 110 as value columns,
    // each with a leading blank.
    const std::wregex column(L"out\\.(108|110)\\((.*)\\)");
    // A call whose argument is a kv table name closes a request; the call's DISPID and the table
    // are captured.
    const std::wregex call(L".*\\.(\\d+)\\((kv\\w+),<object>\\)");
    // The supplier kanbans' own call names no table.
    const std::wregex supplierCall(L".*PurchaseKanbansManager\\.(133)\\(.*\\)");
    std::wsmatch match;
    for (std::size_t i = start; i < plant_.Fakes().Log()->size(); ++i)
    {
        const std::wstring& line = (*plant_.Fakes().Log())[i];
        if (std::regex_match(line, match, parameter))
            current += match[1] == L"118"   ? L" " + match[2].str() + L"=["
                       : match[1] == L"116" ? match[2].str() + L","
                                            : match[2].str() + L"]";
        else if (std::regex_match(line, match, column))
            (match[1] == L"108" ? keys : values) += L" " + match[2].str();
        else if (std::regex_match(line, match, call) || std::regex_match(line, match, supplierCall))
        {
            // After a supplier match there is only the whole match and the DISPID, so size is 2
            // and kvkan110 is used. After the general pattern, group 2 holds the table.
            const std::wstring table = match.size() > 2 && match[2].matched ? match[2].str() : L"kvkan110";
            requests.push_back(table + L"@" + match[1].str() + current + L" |" + keys + L" /" + values);
            // Clearing after each call keeps the ranges and columns of one request out of the
            // next.
            current.clear();
            keys.clear();
            values.clear();
        }
    }
    // These are the upper bounds of the expected ranges: nine, twelve and forty-seven letters z,
    // plus a date range wide enough for every date. An empty lower bound shows as nothing before
    // the comma.
    const std::wstring z9 = L"zzzzzzzzz";
    const std::wstring z12 = L"zzzzzzzzzzzz";
    const std::wstring z47(47, L'z');
    const std::wstring dates = L"[1900/01/01 00:00:00,2200/01/01 00:00:00]";
    // The cell request is expected twice in a row, because two separate calls ask the same table
    // with the same ranges and columns.
    const std::wstring cells = L"kvpcd001@132 cell=[," + z9 + L"] | cell / ctyp dsca ccal addc sflt tunt";
    // The vector comparison goes element by element, so any change in the order in which classes
    // ask the ERP fails here.
    EXPECT_EQ(
        requests,
        (std::vector<std::wstring>{
            L"kvpsm001@131 item=[," + z47 + L"] icty=[20,20] | item / dsca kitm cwar ldtm tunt",
            L"kvcom010@134 ccal=[,zzzz] | ccal /",
            L"kvcom011@135 ccal=[,zzzz] date=" + dates + L" | ccal date / whrs", cells, cells,
            L"kvpcd004@132 cell=[," + z9 + L"] item=[," + z47 +
                L"] seqn=[0,9999999999] | cell item seqn / efdt exdt stme tunt",
            L"kvpcd005@132 cell=[," + z9 + L"] item=[," + z47 +
                L"] lbid=[,zzzzz] | cell item lbid / efdt exdt dflb takt cycl tunt nofp",
            L"kvpcd002@132 cell=[," + z9 + L"] seqn=[,9999999999] | cell seqn / efdt exdt nofl noop perc",
            L"kvpcd003@132 cell=[," + z9 + L"] date=" + dates + L" | cell date / adty dutn tunt",
            L"kvkan250@132 sono=[," + z9 + L"] spno=[0,9999999999] | sono spno / ddat",
            L"kvkan120@132 kbid=[," + z12 +
                L"] seqn=[0,9999999999] | kbid seqn / item orno orpo cwar kbqt stdt "
                L"endt cell rldt kbst reco prio pkid pksq type kbct qtcp hold cpdt",
            L"kvkan110@133 kbid=[," + z12 +
                L"] seqn=[,9999999999] | kbid seqn / item cwar kbqt stdt endt akdt "
                L"esdt bpid rldt rcdt kbst reco prio pkid pksq type kbct puor puno rcqt "
                L"orno pono shqt",
            L"kvpcd006@134 kbid=[," + z12 +
                L"] kbsq=[,9999999999] sseq=[,9999999999] | kbid kbsq sseq / sdat "
                L"cell lbid dutn flln pono squa cqua",
            L"kvcom001@135 reco=[,zzz] | reco / dsca"}));
    // Every list goes to the criteria before its call, the BusComponent is not handed again.
    EXPECT_EQ(criteriaP_->CountOf(118), 14u);
    // Fourteen is one per request in the list above, counting both cell requests.
    EXPECT_EQ(criteriaP_->CountOf(117), 14u);
    EXPECT_EQ(plant_.Manager(boi::adjustments).CountOf(115), 1u);
}

TEST_F(BOINetList, AnUpdateRowWithoutCompanionIsSkippedInsertsAndDeletesAreKeptAndTextsAsGiven)
{
    ASSERT_EQ(Pass(), S_OK); // the criteria of a pass
    // Each row carries the same cell, date and three values; only the action letter and whether a
    // companion is present vary.
    const auto adjustment = [](const wchar_t* prmLetter, bool prmCompanion)
    {
        return Row(116, 115, prmLetter,
                   {{113, Variant(L"M1   ")},
                    {101, Variant(L"2024-03-04")},
                    {125, Variant(int32_t{10})},
                    {124, Variant(60.0)},
                    {117, Variant(int32_t{20})}},
                   prmCompanion);
    };
    plant_.Changes(boi::adjustments) = {adjustment(L"U", false), adjustment(L"I", false),
                                        adjustment(L"D", false), adjustment(L"M", true)};
    // Without value columns no companion is read and no row skipped.
    plant_.Changes(boi::calendars) = {Row(110, 0, L"U", {{109, Variant(L"CAL ")}}, false)};
    // No pass runs here, so the notifications the two loaders make stay queued for inspection.
    Loader(PD_CLASS_ADJUSTMENT).GetNetList(HCDateTimeEx(), HCDateTimeEx());
    Loader(PD_CLASS_CALENDAR).GetNetList(HCDateTimeEx(), HCDateTimeEx());
    const HCPointerVector<PDNotification>& queue = Database().GetNotificationPV();
    // Four is three adjustments (the U row skipped) plus the calendar's one update.
    ASSERT_EQ(queue.size(), 4u);
    std::vector<int32_t> actions;
    for (const PDNotification* notificationP : queue)
        actions.push_back(notificationP->GetAction());
    EXPECT_EQ(actions,
              (std::vector<int32_t>{PD_NOTIFY_INSERT, PD_NOTIFY_DELETE, PD_NOTIFY_UPDATE, PD_NOTIFY_UPDATE}));
    const PDNotification& first = *queue[0];
    EXPECT_EQ(first.GetClassId(), PD_CLASS_ADJUSTMENT);
    // As the load keeps them: a code with blanks at its end is still that code.
    EXPECT_EQ(BstrToWide(first.GetKeyFields().at(L"cell").bstrVal), L"M1   ");
    // The value types follow the rows: the int32 type arrives as VT_I4 and the double duration as
    // VT_R8.
    EXPECT_EQ(first.GetValueFields().at(L"adty").Type(), VT_I4);
    EXPECT_EQ(first.GetValueFields().at(L"dutn").Type(), VT_R8);
    EXPECT_EQ(BstrToWide(queue[3]->GetKeyFields().at(L"ccal").bstrVal), L"CAL ");
    // The calendar row has no value columns, so its update carries keys only.
    EXPECT_TRUE(queue[3]->GetValueFields().empty());
    // The adjustment's key getters are property gets.
    const FakeDispatch& rowP = *plant_.Changes(boi::adjustments)[1].get();
    for (const FakeDispatch::Call& c : rowP.Calls())
    {
        if (c.id == 113 || c.id == 101)
        {
            EXPECT_EQ(c.flags, DISPATCH_PROPERTYGET);
        }
    }
    // Nothing applied the queued notifications, so the queue is emptied by hand.
    Database().ClearNotifications();
}

TEST_F(BOINetList, AnInsertOfAnObjectThatExistsADeleteOfOneMissingAndAnUpdateOfOneMissingChangeNothing)
{
    // Counts occurrences of the end line in the captured text, searching again one character past
    // each hit.
    const auto endLines = [](const std::wstring& prmText)
    {
        std::size_t count = 0;
        for (std::size_t pos = prmText.find(L"NetList Call End"); pos != std::wstring::npos;
             pos = prmText.find(L"NetList Call End", pos + 1))
            ++count;
        return count;
    };
    struct Case
    {
        const char* name;
        int32_t action;
        const wchar_t* code;
        std::size_t endLines;
        const wchar_t* assertion;
    };
    // Inserting R1 and deleting R9 are ignored with no end line. Updating R9 reports the missing
    // object, and an unknown action reports the default assertion. Only the update of R1 reaches
    // the end line.
    const Case cases[] = {
        {"insert of an existing code", PD_NOTIFY_INSERT, L"R1", 0, nullptr},
        {"delete of a missing code", PD_NOTIFY_DELETE, L"R9", 0, nullptr},
        {"update of a missing code", PD_NOTIFY_UPDATE, L"R9", 0, L"objP != NULL"},
        {"unknown action", PD_NOTIFY_UNKNOWN, L"R1", 1, L"(\"Default assertion failed\", 0)"},
        {"update of an existing code", PD_NOTIFY_UPDATE, L"R1", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps each case's lines apart from the previous case's.
        LogCapture log(2);
        Apply(PD_CLASS_REASON_CODE, c.action, {{L"reco", Variant(c.code)}}, {{L"dsca", Variant(L"Changed")}});
        const std::wstring text = log.Text();
        EXPECT_EQ(endLines(text), c.endLines) << text;
        if (c.assertion != nullptr)
        {
            EXPECT_NE(text.find(c.assertion), std::wstring::npos) << text;
            // A reported assertion must also name the reason-code source it came from.
            EXPECT_NE(text.find(L"BOIClasses/Src/PDBOIReasonCode"), std::wstring::npos) << text;
        }
        EXPECT_EQ(Database().FindReasonCode(L"R9"), nullptr);
        // The index holds one entry whatever the action: R1 stays and R9 is never added.
        EXPECT_EQ(Database().GetReasonCodeIndexP()->size(), 1u);
    }
    // Only the update of R1 changes the description, so it is checked once, after all cases.
    EXPECT_EQ(Database().FindReasonCode(L"R1")->GetDescription(), L"Changed");
}

TEST_F(BOINetList, AdjustmentsChangeTheDaysCapacityAndADeletedOneComesBackWithItsNewValues)
{
    // Two flow lines of 8 hours; an adjustment counts on each.
    const wchar_t* day = L"2024/03/04";
    // 960 = two lines × 480.
    EXPECT_EQ(Capacity(L"M1", day), 960.0);
    Apply(PD_CLASS_ADJUSTMENT, PD_NOTIFY_INSERT, AdjustmentKey(L"M1", L"2024-03-04"),
          {{L"adty", Variant(int32_t{10})}, {L"dutn", Variant(60.0)}, {L"tunt", Variant(int32_t{20})}});
    // 1080 = 960 + 60 on each of the two lines.
    EXPECT_EQ(Capacity(L"M1", day), 1080.0);
    // The pointer is kept to show that the later delete and re-insert work on this same object.
    PDAdjustments* adjustmentP = Cell(L"M1").GetAdjustmentPV().at(0);
    // Only the duration carried: type and unit stay.
    Apply(PD_CLASS_ADJUSTMENT, PD_NOTIFY_UPDATE, AdjustmentKey(L"M1", L"2024-03-04"),
          {{L"dutn", Variant(30.0)}});
    EXPECT_EQ(adjustmentP->GetAdjustmentType(), 10);
    EXPECT_EQ(adjustmentP->GetTimeUnit(), 20);
    // 1020 = 960 + 30 on each line; the type and unit are still those of the insert.
    EXPECT_EQ(Capacity(L"M1", day), 1020.0);

    Apply(PD_CLASS_ADJUSTMENT, PD_NOTIFY_DELETE, AdjustmentKey(L"M1", L"2024-03-04"));
    // The delete marks the object removed and it stops counting, so capacity is back to 960.
    EXPECT_TRUE(adjustmentP->IsRemoved());
    EXPECT_EQ(Capacity(L"M1", day), 960.0);
    // A removed adjustment is not found by an update.
    {
        LogCapture log(1);
        Apply(PD_CLASS_ADJUSTMENT, PD_NOTIFY_UPDATE, AdjustmentKey(L"M1", L"2024-03-04"),
              {{L"dutn", Variant(5.0)}});
        EXPECT_NE(log.Text().find(L"objP != NULL"), std::wstring::npos);
    }
    // The refused update left the duration at 30, the value of the last update that was applied.
    EXPECT_EQ(adjustmentP->GetDuration().Value(), 30.0);

    // Re-created in the ERP: one hour taken off.
    Apply(PD_CLASS_ADJUSTMENT, PD_NOTIFY_INSERT, AdjustmentKey(L"M1", L"2024-03-04"),
          {{L"adty", Variant(int32_t{20})}, {L"dutn", Variant(1.0)}, {L"tunt", Variant(int32_t{10})}});
    // The insert reactivates the removed object rather than adding a second one, as the list size
    // of one shows.
    EXPECT_TRUE(adjustmentP->IsActive());
    EXPECT_EQ(Cell(L"M1").GetAdjustmentPV().size(), 1u);
    // 840 = 960 − 2 × 60: with type 20 the hour is taken off each of the two lines instead of
    // added.
    EXPECT_EQ(Capacity(L"M1", day), 840.0);

    // An insert for a cell the model lacks makes nothing.
    const long before = Database().GetObjectCount(PD_CLASS_ADJUSTMENT);
    // ApplyFailure returns the refusal's code; the count taken before shows nothing was made.
    EXPECT_EQ(ApplyFailure(PD_CLASS_ADJUSTMENT, PD_NOTIFY_INSERT, AdjustmentKey(L"X9", L"2024-03-04"),
                           {{L"dutn", Variant(1.0)}}),
              PD_E_CELL_NOT_FOUND);
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_ADJUSTMENT), before);
}

// Inserts a calendar's lines in descending date order and checks that the date searches and the
// cell's daily buckets still see them by date. It then updates and deletes lines.
TEST_F(BOINetList, CalendarLinesInsertedOutOfOrderGiveTheRightClosestDatesAndBuckets)
{
    const auto line = [this](int32_t prmAction, const wchar_t* prmDate, double prmHours)
    {
        Apply(PD_CLASS_CALENDAR_LINE, prmAction, {{L"ccal", Variant(L"CAL")}, {L"date", Variant(prmDate)}},
              {{L"whrs", Variant(prmHours)}});
    };
    line(PD_NOTIFY_INSERT, L"2024-03-07", 6.0);
    line(PD_NOTIFY_INSERT, L"2024-03-06", 0.0);
    line(PD_NOTIFY_INSERT, L"2024-03-05", 4.0);
    PDCalendar* calendarP = Database().FindCalendar(L"CAL");
    // 03-06 has zero working hours, so both searches step over it: forward to 03-07 and backward
    // to 03-05.
    EXPECT_EQ(calendarP->GetForwardClosestDate(TestDate(L"2024/03/06")), TestDate(L"2024/03/07"));
    EXPECT_EQ(calendarP->GetBackwardClosestDate(TestDate(L"2024/03/06")), TestDate(L"2024/03/05"));
    PDProductionCell& cell = Cell(L"M1");
    cell.GenerateDailyBucket(TestDate(L"2024/03/04"), TestDate(L"2024/03/10"));
    std::vector<std::pair<std::wstring, double>> buckets;
    for (const PDDailyBucket& bucket : cell.GetDailyBuckets())
        buckets.emplace_back(bucket.GetDate().AsString(L"%m-%d").str(), bucket.GetCapacity().Value());
    // Each bucket is the line's hours × 60 on two lines: 4 h gives 480, 6 h gives 720, and the
    // zero day gives 0.
    EXPECT_EQ(buckets, (std::vector<std::pair<std::wstring, double>>{
                           {L"03-04", 960.0}, {L"03-05", 480.0}, {L"03-06", 0.0}, {L"03-07", 720.0}}));

    // 1e-9 hours is held as zero working hours.
    line(PD_NOTIFY_UPDATE, L"2024-03-05", 1.0e-9);
    EXPECT_TRUE(calendarP->FindCalendarLine(TestDate(L"2024/03/05"))->GetWorkingHours().IsZero());
    line(PD_NOTIFY_DELETE, L"2024-03-07", 0.0);
    // The deleted line can no longer be found by its date.
    EXPECT_EQ(calendarP->FindCalendarLine(TestDate(L"2024/03/07")), nullptr);
    EXPECT_EQ(calendarP->GetCalendarLinePV().size(), 3u);

    // A line of a calendar the model lacks changes nothing.
    LogCapture log(1);
    Apply(PD_CLASS_CALENDAR_LINE, PD_NOTIFY_INSERT,
          {{L"ccal", Variant(L"NONE")}, {L"date", Variant(L"2024-03-05")}}, {{L"whrs", Variant(8.0)}});
    // The insert for calendar NONE fails its calendar check, which the log shows, and makes no
    // line.
    EXPECT_NE(log.Text().find(L"calendarP != NULL"), std::wstring::npos);
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_CALENDAR_LINE), 4);
}

TEST_F(BOINetList, ALineBalanceChangeMovesTheCellsStampOnlyWhenAValueChanges)
{
    PDLineBalanceInfo* lineBalanceP = Cell(L"C1").FindLineBalanceInfo(L"LB1", L"I1");
    ASSERT_NE(lineBalanceP, nullptr);
    // These are the base values; each case below is built from them, not from the previous case.
    const Fields values = {{L"efdt", Variant(L"2024-01-01")}, {L"exdt", Variant(L"2024-12-31")},
                           {L"dflb", Variant(int32_t{10})},   {L"takt", Variant(1.5)},
                           {L"cycl", Variant(3.0)},           {L"tunt", Variant(int32_t{20})},
                           {L"nofp", Variant(int32_t{2})}};
    // Returns a copy of the base values with one field replaced. So "operators changed" also
    // brings takt back from 2.0 to 1.5.
    const auto with = [&values](const wchar_t* prmName, const Variant& prmValue)
    {
        Fields changed = values;
        for (auto& [name, value] : changed)
        {
            if (std::wstring(name) == prmName)
                value = prmValue;
        }
        return changed;
    };
    struct Case
    {
        const char* name;
        Fields values;
        bool moves;
    };
    // The first case differs from the fixture's line balance, and a takt 1e-9 away counts as
    // unchanged. Both empty-effective-date cases are expected to move the stamp, the second with
    // values equal to the first.
    const Case cases[] = {
        {"new validity", values, true},
        {"the same values again", values, false},
        {"takt below the precision", with(L"takt", Variant(1.5 + 1e-9)), false},
        {"takt changed", with(L"takt", Variant(2.0)), true},
        {"operators changed", with(L"nofp", Variant(int32_t{3})), true},
        {"the first values with an empty effective date", with(L"efdt", Variant(L"")), true},
        {"and once more", with(L"efdt", Variant(L"")), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HCDateTimeEx before = Cell(L"C1").GetCellTimeStamp();
        Apply(PD_CLASS_LINE_BALANCE_INFO, PD_NOTIFY_UPDATE, LineBalanceKey(L"C1", L"I1", L"LB1"), c.values);
        // "Moves" means the stamp after the update differs from the one read just before it.
        EXPECT_EQ(Cell(L"C1").GetCellTimeStamp() != before, c.moves);
    }
    // The last case's values remain: the empty effective date became the minimum date, and the
    // rest come from the base values.
    EXPECT_EQ(lineBalanceP->GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(lineBalanceP->GetExpiryDate(), TestDate(L"2024/12/31"));
    EXPECT_EQ(lineBalanceP->GetNumberOfOperators(), 2u);
    EXPECT_EQ(lineBalanceP->GetTaktTime().Value(), 1.5);
}

TEST_F(BOINetList, ADeletedLineBalanceStopsCountingAndComesBackWithNewValues)
{
    PDLineBalanceInfo* lineBalanceP = Cell(L"C1").FindLineBalanceInfo(L"LB1", L"I1");
    PDItem* itemP = Database().FindItem(L"I1");
    const HCDateEx day = TestDate(L"2024/03/04");
    ASSERT_EQ(Cell(L"C1").GetEffectiveLineBalanceInfo(day, itemP), lineBalanceP);
    const HCDateTimeEx stamp = Cell(L"C1").GetCellTimeStamp();
    // A delete needs no item of the model.
    Apply(PD_CLASS_LINE_BALANCE_INFO, PD_NOTIFY_DELETE, LineBalanceKey(L"C1", L"I1", L"LB1"));
    // The delete only marks the line balance removed. It stops being the effective one for I1, and
    // the stamp stays.
    EXPECT_TRUE(lineBalanceP->IsRemoved());
    EXPECT_EQ(Cell(L"C1").GetEffectiveLineBalanceInfo(day, itemP), nullptr);
    EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), stamp);

    Apply(PD_CLASS_LINE_BALANCE_INFO, PD_NOTIFY_INSERT, LineBalanceKey(L"C1", L"I1", L"LB1"),
          {{L"efdt", Variant(L"")},
           {L"exdt", Variant(L"")},
           {L"dflb", Variant(int32_t{10})},
           {L"takt", Variant(4.0)},
           {L"cycl", Variant(1.0)},
           {L"tunt", Variant(int32_t{20})},
           {L"nofp", Variant(int32_t{1})}});
    // The re-insert brings the same object back with the new takt. The list still holds one entry,
    // and empty dates make it effective on the day again.
    EXPECT_TRUE(lineBalanceP->IsActive());
    EXPECT_EQ(lineBalanceP->GetTaktTime().Value(), 4.0);
    EXPECT_EQ(Cell(L"C1").GetLineBalancePV().size(), 1u);
    EXPECT_EQ(Cell(L"C1").GetEffectiveLineBalanceInfo(day, itemP), lineBalanceP);
    // Unlike the delete, the re-insert moves the cell's stamp.
    EXPECT_NE(Cell(L"C1").GetCellTimeStamp(), stamp);

    // On the mixed-model cell a notification without item names the first line balance of the id.
    Apply(PD_CLASS_LINE_BALANCE_INFO, PD_NOTIFY_DELETE, LineBalanceKey(L"M1", L"", L"LB1"));
    // After the delete, M1 no longer finds LB1 under an empty item.
    EXPECT_EQ(Cell(L"M1").FindLineBalanceInfo(L"LB1", L""), nullptr);
}

TEST_F(BOINetList, ANotificationNamingAnItemTheModelLacksLoadsItOrIsRefusedBeforeAnythingIsMade)
{
    const Fields values = {{L"takt", Variant(2.0)}, {L"tunt", Variant(int32_t{20})}};
    // I3 is not in the model before this insert; it is loaded from the fake ERP together with its
    // description.
    Apply(PD_CLASS_LINE_BALANCE_INFO, PD_NOTIFY_INSERT, LineBalanceKey(L"C1", L"I3", L"LB2"), values);
    PDItem* itemP = Database().FindItem(L"I3");
    ASSERT_NE(itemP, nullptr);
    EXPECT_EQ(itemP->GetDescription(), L"Item I3");
    ASSERT_NE(Cell(L"C1").FindLineBalanceInfo(L"LB2", L"I3"), nullptr);
    EXPECT_EQ(Cell(L"C1").FindLineBalanceInfo(L"LB2", L"I3")->GetItemP(), itemP);

    // The assignment on M1 finds I3 already in the model, since the insert above loaded it.
    Apply(PD_CLASS_CELL_ASSIGNMENT, PD_NOTIFY_INSERT,
          {{L"cell", Variant(L"M1")}, {L"item", Variant(L"I3")}, {L"seqn", Variant(int32_t{1})}},
          {{L"efdt", Variant(L"")},
           {L"exdt", Variant(L"")},
           {L"stme", Variant(5.0)},
           {L"tunt", Variant(int32_t{20})}});
    EXPECT_NE(Cell(L"M1").GetCellAssignments(TestDate(L"2024/03/04"), itemP), nullptr);

    struct Case
    {
        const char* name;
        int32_t classId;
        Fields keys;
        HRESULT code;
    };
    // I9 is unknown to the ERP. An empty item is refused on C1, a multi-model cell, although M1
    // accepted one above.
    const Case cases[] = {
        {"line balance of an item the ERP lacks", PD_CLASS_LINE_BALANCE_INFO,
         LineBalanceKey(L"C1", L"I9", L"LB3"), PD_E_ITEM_NOT_FOUND},
        {"assignment of an item the ERP lacks",
         PD_CLASS_CELL_ASSIGNMENT,
         {{L"cell", Variant(L"M1")}, {L"item", Variant(L"I9")}, {L"seqn", Variant(int32_t{1})}},
         PD_E_ITEM_NOT_FOUND},
        {"line balance without item on a multi-model cell", PD_CLASS_LINE_BALANCE_INFO,
         LineBalanceKey(L"C1", L"", L"LB4"), PD_E_LINE_BALANCE_WITHOUT_ITEM},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const long objects = Database().GetObjectCount(c.classId);
        EXPECT_EQ(ApplyFailure(c.classId, PD_NOTIFY_INSERT, c.keys, values), c.code);
        // The unchanged count and the absence of I9 show that the refusal came before anything was
        // made.
        EXPECT_EQ(Database().GetObjectCount(c.classId), objects);
        EXPECT_EQ(Database().FindItem(L"I9"), nullptr);
    }
}

// Runs a full pass with one refused line-balance insert and one valid adjustment insert, to show
// that one failure does not stop the others.
TEST_F(BOINetList, AnItemTheErpDoesNotKnowSkipsItsChangeWhileThePassAppliesTheOthers)
{
    LogCapture log(1);
    const std::size_t lineBalances = Cell(L"C1").GetLineBalancePV().size();
    // This row names item I9, which the fake ERP does not know.
    plant_.Changes(boi::lineBalances) = {Row(126, 109, L"I",
                                             {{151, Variant(L"C1")},
                                              {125, Variant(L"I9")},
                                              {108, Variant(L"LB9")},
                                              {130, Variant(L"")},
                                              {127, Variant(L"")},
                                              {135, Variant(int32_t{20})},
                                              {147, Variant(1.0)},
                                              {122, Variant(1.0)},
                                              {128, Variant(int32_t{20})},
                                              {123, Variant(int32_t{1})}})};
    // This adjustment adds 60 on each of M1's two lines.
    plant_.Changes(boi::adjustments) = {Row(116, 115, L"I",
                                            {{113, Variant(L"M1")},
                                             {101, Variant(L"2024-03-04")},
                                             {125, Variant(int32_t{10})},
                                             {124, Variant(60.0)},
                                             {117, Variant(int32_t{20})}})};
    EXPECT_EQ(Pass(), S_OK);
    // 1080 = 960 + 2 × 60: the adjustment was applied although the line balance failed.
    EXPECT_EQ(Capacity(L"M1", L"2024/03/04"), 1080.0);
    EXPECT_EQ(Cell(L"C1").FindLineBalanceInfo(L"LB9", L"I9"), nullptr);
    // The refused line balance was freed: the cell must not list it.
    EXPECT_EQ(Cell(L"C1").GetLineBalancePV().size(), lineBalances);
    // The log line names the class, its keys in key order, and the failure's code and text.
    EXPECT_NE(
        log.Text().find(L"NetList change of Line Balance Info (cell=C1, item=I9, lbid=LB9) not applied: "
                        L"0x800C0103 I9"),
        std::wstring::npos)
        << log.Text();
}

TEST_F(BOINetList, ADeletedResourceOrAssignmentStopsCountingAndComesBackWithNewValues)
{
    const HCDateEx day = TestDate(L"2024/03/04");
    PDResources* resourceP = Cell(L"M1").GetResourcePV().at(0);
    const HCDateTimeEx stamp = Cell(L"M1").GetCellTimeStamp();
    const Fields key = {{L"cell", Variant(L"M1")}, {L"seqn", Variant(int32_t{1})}};
    // The delete marks the resource removed, leaves nothing effective on 03-04, and keeps the
    // stamp.
    Apply(PD_CLASS_RESOURCE, PD_NOTIFY_DELETE, key);
    EXPECT_TRUE(resourceP->IsRemoved());
    EXPECT_EQ(Cell(L"M1").GetEffectiveResources(day), nullptr);
    EXPECT_EQ(Cell(L"M1").GetCellTimeStamp(), stamp);
    // Effective from 03-01, so it covers 03-04. The same object is reactivated with three flow
    // lines, and the stamp moves.
    Apply(PD_CLASS_RESOURCE, PD_NOTIFY_INSERT, key,
          {{L"efdt", Variant(L"2024-03-01")},
           {L"exdt", Variant(L"")},
           {L"nofl", Variant(int32_t{3})},
           {L"noop", Variant(int32_t{5})},
           {L"perc", Variant(40.0)}});
    EXPECT_EQ(Cell(L"M1").GetEffectiveResources(day), resourceP);
    EXPECT_EQ(resourceP->GetNumberOfFlowlines(), 3u);
    EXPECT_EQ(Cell(L"M1").GetResourcePV().size(), 1u);
    EXPECT_NE(Cell(L"M1").GetCellTimeStamp(), stamp);

    PDItem* itemP = Database().FindItem(L"I1");
    const Fields assignment = {
        {L"cell", Variant(L"M1")}, {L"item", Variant(L"I1")}, {L"seqn", Variant(int32_t{2})}};
    // Empty effective and expiry dates become the minimum and maximum dates, so the assignment
    // holds on any day.
    Apply(PD_CLASS_CELL_ASSIGNMENT, PD_NOTIFY_INSERT, assignment,
          {{L"efdt", Variant(L"")},
           {L"exdt", Variant(L"")},
           {L"stme", Variant(5.0)},
           {L"tunt", Variant(int32_t{20})}});
    PDCellAssignments* assignmentP = Cell(L"M1").GetCellAssignments(day, itemP);
    ASSERT_NE(assignmentP, nullptr);
    EXPECT_EQ(assignmentP->GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(assignmentP->GetExpiryDate(), HCDateEx::maximum);
    Apply(PD_CLASS_CELL_ASSIGNMENT, PD_NOTIFY_DELETE, assignment);
    EXPECT_EQ(Cell(L"M1").GetCellAssignments(day, itemP), nullptr);
    // The re-insert reactivates the same assignment with an extra time of 7.0, and the list still
    // has one entry.
    Apply(PD_CLASS_CELL_ASSIGNMENT, PD_NOTIFY_INSERT, assignment,
          {{L"efdt", Variant(L"")},
           {L"exdt", Variant(L"")},
           {L"stme", Variant(7.0)},
           {L"tunt", Variant(int32_t{20})}});
    EXPECT_EQ(Cell(L"M1").GetCellAssignments(day, itemP), assignmentP);
    EXPECT_EQ(assignmentP->GetExtraTime().Value(), 7.0);
    EXPECT_EQ(Cell(L"M1").GetCellAssignmentPV().size(), 1u);
}

// Applies each cell notification through both cell classes and checks that only the class matching
// the cell's kind acts on it.
TEST_F(BOINetList, CellsAreChangedByTheLoaderOfTheirKindOnly)
{
    // Builds a full set of cell values; the calendar is always CAL and addc is always 10.
    const auto cellValues =
        [](int32_t prmType, const wchar_t* prmDescription, double prmExtraTime, int32_t prmUnit)
    {
        return Fields{{L"ctyp", Variant(prmType)},      {L"dsca", Variant(prmDescription)},
                      {L"ccal", Variant(L"CAL")},       {L"addc", Variant(int32_t{10})},
                      {L"sflt", Variant(prmExtraTime)}, {L"tunt", Variant(prmUnit)}};
    };
    // Each notification goes first to the multi-model class, then to the mixed-model class, with
    // the same keys and values.
    const auto both = [&](int32_t prmAction, const wchar_t* prmCode, const Fields& prmValues)
    {
        for (int32_t classId : {PD_CLASS_MULTI_MODEL_CELL, PD_CLASS_MIXED_MODEL_CELL})
            Apply(classId, prmAction, {{L"cell", Variant(prmCode)}}, prmValues);
    };
    // The change list keeps the fraction of a minute the load cuts off.
    both(PD_NOTIFY_INSERT, L"M2", cellValues(10, L"New", 7.9, 20));
    // Type 10 makes M2 a mixed-model cell, and 7.9 in unit 20 is kept as 7.9.
    PDProductionCell& m2 = Cell(L"M2");
    EXPECT_EQ(m2.GetProductionCellType(), PD_MIXED_MODEL_CELL);
    EXPECT_DOUBLE_EQ(m2.GetExtraTime().Value(), 7.9);
    EXPECT_EQ(m2.GetCalendarP(), Database().FindCalendar(L"CAL"));
    EXPECT_NE(m2.GetCellTimeStamp(), HCDateTimeEx::minimum);
    // There is still only one multi-model cell, because M2 was made by the mixed-model class
    // alone.
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_MULTI_MODEL_CELL), 1);

    // The same values again leave the stamp; another description moves it.
    HCDateTimeEx stamp = m2.GetCellTimeStamp();
    both(PD_NOTIFY_UPDATE, L"M2", cellValues(10, L"New", 7.9, 20));
    EXPECT_EQ(m2.GetCellTimeStamp(), stamp);
    both(PD_NOTIFY_UPDATE, L"M2", cellValues(10, L"Newer", 0.5, 10));
    EXPECT_NE(m2.GetCellTimeStamp(), stamp);
    // 0.5 in unit 10 is stored as 30.0.
    EXPECT_EQ(m2.GetExtraTime().Value(), 30.0);

    // Re-typed in the ERP: C1 stays multi-model and takes the other values.
    both(PD_NOTIFY_UPDATE, L"C1", cellValues(10, L"Retyped", 0.0, 20));
    // Type 10 would make a mixed-model cell, but C1 keeps its multi-model type and takes only the
    // description.
    EXPECT_EQ(Cell(L"C1").GetProductionCellType(), PD_MULTI_MODEL_CELL);
    EXPECT_EQ(Cell(L"C1").GetDescription(), L"Retyped");

    // A calendar the model lacks: the cell keeps its own.
    stamp = m2.GetCellTimeStamp();
    Apply(PD_CLASS_MIXED_MODEL_CELL, PD_NOTIFY_UPDATE, {{L"cell", Variant(L"M2")}},
          {{L"ccal", Variant(L"NONE")}});
    // Neither the calendar nor the stamp changes.
    EXPECT_EQ(m2.GetCalendarP(), Database().FindCalendar(L"CAL"));
    EXPECT_EQ(m2.GetCellTimeStamp(), stamp);

    // A delete goes through the loader of the cell's kind only.
    Apply(PD_CLASS_MIXED_MODEL_CELL, PD_NOTIFY_DELETE, {{L"cell", Variant(L"C1")}});
    EXPECT_NE(Database().FindProductionCell(L"C1"), nullptr);
    Apply(PD_CLASS_MULTI_MODEL_CELL, PD_NOTIFY_DELETE, {{L"cell", Variant(L"C1")}});
    EXPECT_EQ(Database().FindProductionCell(L"C1"), nullptr);
}

// For items, calendars, sales orders and reason codes, inserts a key that sorts first and deletes
// another, then checks the index order and the lookups.
TEST_F(BOINetList, InsertedAndDeletedKeysOfTheIndexedClassesKeepTheirIndexesInOrder)
{
    Apply(PD_CLASS_ITEM, PD_NOTIFY_INSERT, {{L"item", Variant(L"I0")}},
          {{L"dsca", Variant(L"Zero")},
           {L"kitm", Variant(int32_t{20})},
           {L"cwar", Variant(L"W2")},
           {L"ldtm", Variant(1.0e-9)},
           {L"tunt", Variant(int32_t{20})}});
    // I0 sorts before the fixture's items, so it must head the index. Its lead time of 1e-9 is
    // held as zero.
    ASSERT_NE(Database().FindItem(L"I0"), nullptr);
    EXPECT_EQ((*Database().GetItemIndexP()->begin())->GetCode(), L"I0");
    EXPECT_TRUE(Database().FindItem(L"I0")->GetLeadTime().IsZero());
    Apply(PD_CLASS_ITEM, PD_NOTIFY_DELETE, {{L"item", Variant(L"I2")}});
    EXPECT_EQ(Database().FindItem(L"I2"), nullptr);
    EXPECT_EQ(Database().GetItemIndexP()->size(), 2u);

    Apply(PD_CLASS_CALENDAR, PD_NOTIFY_INSERT, {{L"ccal", Variant(L"AAA")}});
    EXPECT_EQ((*Database().GetCalendarIndexP()->begin())->GetCode(), L"AAA");
    Apply(PD_CLASS_CALENDAR, PD_NOTIFY_DELETE, {{L"ccal", Variant(L"AAA")}});
    EXPECT_EQ(Database().FindCalendar(L"AAA"), nullptr);

    Apply(PD_CLASS_SALES_ORDER, PD_NOTIFY_INSERT,
          {{L"sono", Variant(L"ORD1")}, {L"spno", Variant(int32_t{1})}}, {{L"ddat", Variant(L"2024-03-21")}});
    // Position 1 of ORD1 heads the sales-order index, and the date text becomes the delivery date.
    EXPECT_EQ((*Database().GetSalesOrderIndexP()->begin())->GetPositionNumber(), 1);
    EXPECT_EQ(Database().FindSalesOrder(L"ORD1", 1)->GetDeliveryDate(), TestDate(L"2024/03/21"));
    // The delete names position 2; afterwards ORD1 position 2 cannot be found.
    Apply(PD_CLASS_SALES_ORDER, PD_NOTIFY_DELETE,
          {{L"sono", Variant(L"ORD1")}, {L"spno", Variant(int32_t{2})}});
    EXPECT_EQ(Database().FindSalesOrder(L"ORD1", 2), nullptr);

    Apply(PD_CLASS_REASON_CODE, PD_NOTIFY_INSERT, {{L"reco", Variant(L"R0")}},
          {{L"dsca", Variant(L"First")}});
    // R0 sorts before R1, so its description "First" heads the reason-code index.
    EXPECT_EQ((*Database().GetReasonCodeIndexP()->begin())->GetDescription(), L"First");
    Apply(PD_CLASS_REASON_CODE, PD_NOTIFY_DELETE, {{L"reco", Variant(L"R1")}});
    EXPECT_EQ(Database().FindReasonCode(L"R1"), nullptr);
}
