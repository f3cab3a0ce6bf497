// The re-checks of a kanban or schedule against its ERP record, and the production-kanban
// write-backs (hold, release, completion, commit), over the recording fakes: board date 2024/03/04,
// items I1 and I2, a multi-model cell C1 (line balances LB1 and LB2 of I1) and a mixed-model cell M1
// (LB1), kanban K1:3 of I1 on C1 in process with its open schedule 1 on 2024/03/05, flow line 1.
#include "boi/PDBOIDispatch.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOISchedule.h"
#include "boi/PDScheduleFlowLineLess.h"
#include "boi/tests/BOITestPlant.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/tests/support/BoardClock.h"
#include "model/tests/support/KanbanSourcesCheck.h"
#include "model/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The code and text of the PDException a call threw, as Attempt reports them; a call that returns
// normally leaves the defaults, S_OK and an empty text.
struct Outcome
{
    // S_OK by default, so the empty result Attempt returns for a normal return compares equal to
    // an Expected that names no error.
    HRESULT code = S_OK;
    std::wstring text;
};

// What a case expects: the code and how its text begins.
struct Expected
{
    // The cases that compare only a prefix take wcslen of this text, so the default empty text
    // compares zero characters and only the code decides.
    HRESULT code = S_OK;
    const wchar_t* text = L"";
};

// Runs the call and turns a PDException into an Outcome. Any other exception type is not caught
// here and fails the enclosing test instead.
Outcome Attempt(const std::function<void()>& prmCall)
{
    try
    {
        prmCall();
        return {};
    }
    catch (const PDException& e)
    {
        // GetText is converted to a std::wstring so the cases can compare it and take prefixes of
        // it.
        return {e.GetCode(), e.GetText().str()};
    }
}

ComPtr<FakeDispatch> Object(const std::wstring& prmLabel)
{
    return FakeDispatch::Make(prmLabel);
}

// An ERP answer object: its error flag under prmFlagId and its message list.
ComPtr<FakeDispatch> ErpAnswer(DISPID prmFlagId, int32_t prmFlag, std::vector<std::wstring> prmTexts)
{
    // The message list answers dispid 112 with the number of texts and dispid 106 with the message
    // at an index. A caller can therefore read the count first and then fetch messages 0 to
    // count-1.
    ComPtr<FakeDispatch> messagesP = Object(L"messages");
    messagesP->On(112, Variant(static_cast<int32_t>(prmTexts.size())));
    // Each fetch builds a new message object. prmTexts is copied into the lambda, so the list
    // outlives this function; at() throws std::out_of_range for an index past the end.
    messagesP->On(106,
                  [prmTexts](const std::vector<Variant>& prmArgs, Variant& prmResult)
                  {
                      ComPtr<FakeDispatch> messageP = Object(L"message");
                      // The index is read from the first argument's lVal, so the code under test
                      // must pass it as a 32-bit integer variant.
                      messageP->On(129, Variant(prmTexts.at(static_cast<std::size_t>(prmArgs.at(0).lVal))));
                      prmResult.vt = VT_DISPATCH;
                      // Detach hands the one reference to the result variant, so the fake keeps no
                      // reference of its own to the message.
                      prmResult.pdispVal = messageP.Detach();
                      return S_OK;
                  });
    ComPtr<FakeDispatch> answerP = Object(L"answer");
    // The error flag goes under the caller's dispid and the message list under 101. The completion
    // cases pass 108 and the line balance cases pass 109.
    answerP->On(prmFlagId, Variant(prmFlag)).OnObject(101, messagesP);
    return answerP;
}

// The plant loaded, and the ERP answering the fetches of K1:3 and of its schedule with the records
// the test changes; the call log starts empty after the load.
class WritePlant
{
public:
    // prmMore adds the test's own records before the load.
    explicit WritePlant(const std::function<void(BOITestPlant&)>& prmMore = {})
    {
        // Every plant starts from the same records: two items, one calendar, the cells C1 and M1
        // and a resource for each.
        plant_.Records(boi::items) = {boi::Item(L"I1"), boi::Item(L"I2")};
        plant_.Records(boi::calendars) = {boi::Calendar(L"CAL")};
        plant_.Records(boi::cells) = {boi::Cell(L"C1", 20), boi::Cell(L"M1", 10)};
        plant_.Records(boi::resources) = {boi::Resource(L"C1", 1), boi::Resource(L"M1", 1)};
        // C1 gets two line balances of I1, so a schedule can switch from LB1 to LB2. M1's single
        // line balance has an empty item code.
        plant_.Records(boi::lineBalances) = {boi::LineBalance(L"C1", L"I1", L"LB1"),
                                             boi::LineBalance(L"C1", L"I1", L"LB2"),
                                             boi::LineBalance(L"M1", L"", L"LB1")};
        // K1:3 is kept as a pointer so the tests can change the ERP's answers after the load. The
        // "status" and "completed" comparison cases change this same dispid 141 to 20 and 40.
        kanbanP_ = boi::ProductionKanban(L"K1", 3, L"I1", L"C1");
        kanbanP_->On(141, Variant(int32_t{30}));
        // The open schedule 1 of K1:3 on C1 with LB1 on 2024-03-05. Its pointer is kept for the
        // same reason.
        scheduleP_ = boi::Schedule(L"K1", 3, 1, L"C1", L"LB1", L"2024-03-05", 0.0);
        plant_.Records(boi::productionKanbans) = {kanbanP_};
        plant_.Records(boi::schedules) = {scheduleP_};
        // prmMore runs after the base records are set and before the load. That order lets
        // FlowLinePlant append its kanbans and schedules to these lists and have them loaded with
        // the rest.
        if (prmMore)
            prmMore(plant_);
        plant_.Connect();
        plant_.Load();

        // The log is shared: the setter handlers capture it, and Calls reads it.
        const auto logP = plant_.Fakes().Log();
        // The setters are hooked only on these dispids; a write under any other dispid of these
        // records does not appear in Calls.
        LogSetters(*kanbanP_.get(), {125, 112});
        LogSetters(*scheduleP_.get(), {153, 121, 167, 141});
        // The kanban manager fetches K1:3 through 102, checks through 111 and saves through 120.
        // The hold cases refuse the check with Status(1) and fail the save, and so stop at each of
        // these steps.
        Kanbans().OnObject(102, kanbanP_).On(111, Status(0)).On(120, Variant());
        // The schedule manager fetches through 138 and commits through 112 then 123, the pair
        // theCommit lists. These answers replace whatever the load needed, so they are set only
        // after Load.
        Schedules().OnObject(138, scheduleP_).On(112, Status(0)).On(123, Variant());
        // Cleared last, so Calls starts with the first call of the code under test and not with
        // the load's calls.
        logP->clear();
    }

    // The record's setters write "record.dispid(value)" into the call log and answer the status 0.
    void LogSetters(FakeDispatch& prmRecord, std::initializer_list<DISPID> prmSetters)
    {
        const auto logP = plant_.Fakes().Log();
        for (const DISPID setter : prmSetters)
        {
            prmRecord.On(setter,
                         [logP, setter](const std::vector<Variant>& prmArgs, Variant& prmResult)
                         {
                             // The argument is copied and converted to a BSTR, so numbers and
                             // dates print as text; for example, the hold write of 10 shows as
                             // "record.112(10)".
                             Variant value = prmArgs.at(0);
                             value.ChangeType(VT_BSTR);
                             // Every record logs with the same "record." prefix. Calls therefore
                             // shows which dispid was written and with what value, but not which
                             // record.
                             logP->push_back(L"record." + std::to_wstring(setter) + L"(" +
                                             BstrToWide(value.bstrVal) + L")");
                             // Answering 0 lets the code under test go on, as an accepted write
                             // would.
                             prmResult = Variant(int32_t{0});
                             return S_OK;
                         });
        }
    }

    // The check's answer: the status as its code and as its result.
    static FakeDispatch::Answer Status(int32_t prmStatus)
    {
        // Builds an answer that reports prmStatus both as the call's result and through the
        // HRESULT: S_OK for 0 and S_FALSE otherwise. A fake can then refuse without a COM failure;
        // Status(1) yields the "1||The ERP refused ...||" texts below.
        return [prmStatus](const std::vector<Variant>&, Variant& prmResult)
        {
            prmResult = Variant(prmStatus);
            return prmStatus == 0 ? S_OK : S_FALSE;
        };
    }

    // The ERP's answer to each registration.
    void AnswerRegistered(std::function<std::vector<ComPtr<FakeDispatch>>()> prmRecords)
    {
        // Dispid 124 answers with a new enumeration on every call, and prmRecords is called again
        // each time. A second registration within one call therefore sees the records as they are
        // at that moment.
        Schedules().On(124,
                       [prmRecords](const std::vector<Variant>&, Variant& prmResult)
                       {
                           ComPtr<FakeDispatch> enumP = FakeDispatch::Enumeration(prmRecords());
                           prmResult.vt = VT_DISPATCH;
                           // The enumeration's reference passes to the result variant.
                           prmResult.pdispVal = enumP.Detach();
                           return S_OK;
                       });
    }

    BOITestPlant& Plant() { return plant_; }
    FakeComponents& Fakes() { return plant_.Fakes(); }
    FakeDispatch& Kanbans() { return plant_.Manager(boi::productionKanbans); }
    FakeDispatch& Schedules() { return plant_.Manager(boi::schedules); }
    // The ERP's current records of K1:3 and of its schedule.
    FakeDispatch& KanbanRecord() { return *kanbanP_.get(); }
    FakeDispatch& ScheduleRecord() { return *scheduleP_.get(); }
    const ComPtr<FakeDispatch>& ScheduleRecordP() const { return scheduleP_; }

    PDBOIDatabase& Database() { return plant_.Database(); }
    PDBOIProductionKanban& KanbanLoader()
    {
        // The loaders are looked up through the database's meta classes and cast to their BOI
        // types. The tests call the comparison and write-back entry points directly through them.
        return *dynamic_cast<PDBOIProductionKanban*>(
            Database().GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_KANBAN));
    }
    PDBOISchedule& ScheduleLoader()
    {
        return *dynamic_cast<PDBOISchedule*>(Database().GetMetaP()->GetClassP(PD_CLASS_SCHEDULE));
    }
    PDProductionKanban& Kanban()
    {
        // Looks K1:3 up again on each call, so it reflects what the load and later changes made of
        // the kanban.
        return *dynamic_cast<PDProductionKanban*>(Database().FindKanban(L"K1", 3));
    }
    PDSchedule* Schedule()
    {
        // The kanban's first schedule, or nullptr once it has none. The cases use nullptr to see
        // that the schedule was dropped, for example after a completion.
        return Kanban().GetSchedulePV().empty() ? nullptr : Kanban().GetSchedulePV()[0];
    }
    PDProductionCell& Cell(const wchar_t* prmCode) { return *Database().FindProductionCell(prmCode); }

    // The calls since the load, the managers by their short names.
    std::vector<std::wstring> Calls()
    {
        std::vector<std::wstring> calls;
        // Each log line is taken by value so its prefix can be rewritten without touching the
        // shared log.
        for (std::wstring line : *plant_.Fakes().Log())
        {
            for (const auto& [progId, name] :
                 {std::pair<std::wstring, std::wstring>{boi::productionKanbans, L"kanbans"},
                  {boi::schedules, L"schedules"}})
            {
                // rfind with position 0 is a starts-with test. A line that starts with a manager's
                // prog id gets the short name in its place, so "…138(K1,3)" reads
                // "schedules.138(K1,3)"; "record." lines stay as they are.
                if (line.rfind(progId, 0) == 0)
                    line = name + line.substr(progId.size());
            }
            calls.push_back(line);
        }
        return calls;
    }

private:
    BOITestPlant plant_;
    ComPtr<FakeDispatch> kanbanP_;
    ComPtr<FakeDispatch> scheduleP_;
};

class BOIWriteBack : public ::testing::Test
{
protected:
    // Every test starts on the board date 2024/03/04. The completion test moves the current date
    // and sets it back at the end of each case.
    BOIWriteBack() : clock_(L"2024/03/04") {}

    BoardClock clock_;
};

} // namespace

// ---- Schedules

TEST_F(BOIWriteBack, TheScheduleComparisonAnswersPerFieldAndBringsTheModelToTheErp)
{
    // Each case changes the plant, then expects RefreshFromTRV to answer 0 when the schedule and
    // record match. It expects 1 when a difference was found and the record's value taken. It
    // expects 2 when the record names something the model lacks, in which case the old value
    // stays.
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        int result;
        std::function<void(WritePlant&)> check;
    };
    const Case cases[] = {
        {"same", [](WritePlant&) {}, 0, [](WritePlant&) {}},
        // Compared, not copied: the copy after the check brings it.
        {"completed", [](WritePlant& p) { p.ScheduleRecord().On(164, Variant(2.0)); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetCompletedQty().Value(), 0.0); }},
        {"scheduled", [](WritePlant& p) { p.ScheduleRecord().On(158, Variant(8.0)); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetScheduledQty().Value(), 8.0); }},
        {"flow line from none",
         [](WritePlant& p)
         {
             p.Schedule()->SetFlowline(0);
             p.Kanban().SetStatus(PD_KANBAN_RELEASED);
             p.ScheduleRecord().On(117, Variant(int32_t{2}));
         },
         1,
         [](WritePlant& p)
         {
             EXPECT_EQ(p.Schedule()->GetFlowline(), 2);
             EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);
         }},
        {"cell", [](WritePlant& p) { p.ScheduleRecord().On(162, Variant(L"M1")); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetProductionCellP(), &p.Cell(L"M1")); }},
        {"unknown cell", [](WritePlant& p) { p.ScheduleRecord().On(162, Variant(L"C9")); }, 2,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetProductionCellP(), &p.Cell(L"C1")); }},
        {"date", [](WritePlant& p) { p.ScheduleRecord().On(138, Variant(L"2024-03-07")); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/07")); }},
        {"duration", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(2.5)); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDurationInUnit().Value(), 2.5); }},
        // The ERP keeps four decimals of an hour: what its rounding makes of the model's is the same.
        {"duration as the ERP rounds it", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(1.50004)); },
         0, [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDurationInUnit().Value(), 1.5); }},
        {"duration below it", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(1.49996)); }, 0,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDurationInUnit().Value(), 1.5); }},
        {"duration one decimal off", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(1.5001)); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDurationInUnit().Value(), 1.5001); }},
        {"line balance", [](WritePlant& p) { p.ScheduleRecord().On(112, Variant(L"LB2")); }, 1,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB2"); }},
        {"unknown line balance", [](WritePlant& p) { p.ScheduleRecord().On(112, Variant(L"LB9")); }, 2,
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB1"); }},
        // During a move the ERP's date is the one the move started from.
        {"date while being scheduled",
         [](WritePlant& p)
         {
             p.Kanban().SetBeingScheduled(true);
             p.Schedule()->CopyValues();
             p.Schedule()->ChangeDate(TestDate(L"2024/03/06"));
             p.ScheduleRecord().On(138, Variant(L"2024-03-07"));
         },
         1,
         [](WritePlant& p)
         {
             EXPECT_EQ(p.Schedule()->GetOldDate(), TestDate(L"2024/03/07"));
             EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/06"));
         }},
    };
    // Each case builds its own plant, so no change of one case reaches the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        c.change(plant);
        // The schedule and record are compared field by field; the check then reads the model to
        // see which fields were taken over.
        EXPECT_EQ(plant.ScheduleLoader().RefreshFromTRV(plant.Schedule(), &plant.ScheduleRecord()), c.result);
        c.check(plant);
    }
}

TEST_F(BOIWriteBack, TheCheckRefusesADifferenceOnceTheModelShowsTheErp)
{
    {
        WritePlant plant;
        PDSchedule* scheduleP = plant.Schedule();
        // The day stamp of 2024/03/05 on C1 before the check. Only a check that finds a difference
        // is expected to change it.
        const HCDateTimeEx loaded = plant.Cell(L"C1").GetDayTimeStamp(TestDate(L"2024/03/05"));
        // With the record as loaded, CheckSchedule answers 0 and leaves the cell's stamp as it
        // was.
        EXPECT_EQ(plant.ScheduleLoader().CheckSchedule(scheduleP, &plant.ScheduleRecord()), 0);
        EXPECT_EQ(plant.Cell(L"C1").GetDayTimeStamp(TestDate(L"2024/03/05")), loaded);

        // Only the completed quantity differs: the copy brings it.
        plant.ScheduleRecord().On(164, Variant(2.0));
        // A difference makes CheckSchedule throw PD_E_TRV_DIFFERS with the kanban's key "K1:3",
        // after the record's values have already reached the schedule.
        const Outcome outcome =
            Attempt([&] { plant.ScheduleLoader().CheckSchedule(scheduleP, &plant.ScheduleRecord()); });
        EXPECT_EQ(outcome.code, PD_E_TRV_DIFFERS);
        EXPECT_EQ(outcome.text, L"K1:3");
        EXPECT_EQ(scheduleP->GetCompletedQty().Value(), 2.0);
        // The change of the day counts since the stamp taken before, so boards showing 2024/03/05
        // on C1 reload.
        EXPECT_TRUE(plant.Cell(L"C1").HasChangedSince(TestDate(L"2024/03/05"), 1, loaded));
    }

    // A new date in the ERP: the cell's list follows it, and the boards of both days reload.
    WritePlant moved;
    PDSchedule* movedP = moved.Schedule();
    PDProductionCell& cell = moved.Cell(L"C1");
    // The ERP now holds 2024-03-08 for the loaded schedule, while a second schedule of K1:3 is
    // added on 2024-03-06.
    moved.ScheduleRecord().On(138, Variant(L"2024-03-08"));
    ComPtr<FakeDispatch> laterP = boi::Schedule(L"K1", 3, 2, L"C1", L"LB1", L"2024-03-06", 0.0);
    // The second schedule is built from its record before it is added to the database, so it is
    // added with its cell and date already set.
    auto* secondP = static_cast<PDSchedule*>(moved.ScheduleLoader().NewObject(false));
    moved.ScheduleLoader().CopyFromTRV(secondP, laterP.get());
    moved.Database().AddObject(secondP);
    // Sorted by date, the schedule on 03-05 comes before the one on 03-06; the ASSERT checks this
    // starting order.
    cell.SortSchedules();
    ASSERT_EQ(cell.GetSchedulePV()[0], movedP);
    const HCDateTimeEx left = cell.GetDayTimeStamp(TestDate(L"2024/03/05"));
    EXPECT_EQ(Attempt([&] { moved.ScheduleLoader().CheckSchedule(movedP, &moved.ScheduleRecord()); }).code,
              PD_E_TRV_DIFFERS);
    EXPECT_EQ(movedP->GetDate(), TestDate(L"2024/03/08"));
    // Once the check moves the first schedule to 03-08, the cell's sorted list puts the 03-06
    // schedule first.
    EXPECT_EQ(cell.GetSchedulePV()[0], secondP);
    EXPECT_TRUE(cell.HasChangedSince(TestDate(L"2024/03/05"), 1, left));
    EXPECT_TRUE(cell.HasChangedSince(TestDate(L"2024/03/08"), 1, left));
}

TEST_F(BOIWriteBack, TheCheckRefusesWhatTheModelCannotPlaceWithoutUsingIt)
{
    // Each case makes the record or schedule something the model cannot place, and expects the
    // check to throw the given code and text. When a text to find is given, it must appear in the
    // captured log.
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        HRESULT code;
        std::wstring text;
        const wchar_t* logged;
    };
    // Schedule errors carry "kanban:sequence" or, for the no-cell case, "kanban:sequence:schedule
    // sequence", as in "K1:3:1".
    const Case cases[] = {
        {"unknown cell", [](WritePlant& p) { p.ScheduleRecord().On(162, Variant(L"C9")); },
         PD_E_SCHEDULE_NOT_SYNCHRONIZED, L"K1:3", nullptr},
        // The copy meets a kanban the model lacks.
        {"failing copy",
         [](WritePlant& p) { p.ScheduleRecord().On(164, Variant(2.0)).On(107, Variant(L"K9")); },
         PD_E_SCHEDULE_NOT_SYNCHRONIZED, L"K9:3", nullptr},
        {"no cell", [](WritePlant& p) { p.Schedule()->SetProductionCellP(nullptr); },
         PD_E_NO_EFFECTIVE_SCHEDULE, L"K1:3:1", L"productionCellP != NULL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The schedule pointer is taken before the change, because the no-cell case changes the
        // schedule itself.
        WritePlant plant;
        PDSchedule* scheduleP = plant.Schedule();
        c.change(plant);
        // LogCapture collects the log text while it is alive, so only the check's lines are
        // searched.
        LogCapture log(2);
        const Outcome outcome =
            Attempt([&] { plant.ScheduleLoader().CheckSchedule(scheduleP, &plant.ScheduleRecord()); });
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.text, c.text);
        if (c.logged != nullptr)
        {
            EXPECT_NE(log.Text().find(c.logged), std::wstring::npos) << log.Text();
        }
        // Nothing of the record reached the schedule.
        EXPECT_EQ(scheduleP->GetCompletedQty().Value(), 0.0);
    }

    // A schedule without kanban: refused by every re-check, before the ERP is asked.
    WritePlant plant;
    PDSchedule* scheduleP = plant.Schedule();
    // With no kanban the schedule's key reads ":0:1": an empty kanban id, sequence 0 and schedule
    // sequence 1.
    scheduleP->SetProductionKanbanP(nullptr);
    LogCapture log(2);
    ComPtr<IDispatch> recordP;
    // The three Outcomes are built while the initializer list is formed, so all three calls run
    // before the loop checks any of them.
    for (const Outcome& outcome :
         {Attempt([&] { plant.ScheduleLoader().CheckSchedule(scheduleP, &plant.ScheduleRecord()); }),
          Attempt([&] { plant.ScheduleLoader().RefreshFromTRV(scheduleP, &plant.ScheduleRecord()); }),
          Attempt([&] { plant.ScheduleLoader().LoadScheduleRecord(scheduleP, recordP); })})
    {
        EXPECT_EQ(outcome.code, PD_E_NO_EFFECTIVE_SCHEDULE);
        EXPECT_EQ(outcome.text, L":0:1");
    }
    EXPECT_NE(log.Text().find(L"pkP != NULL"), std::wstring::npos);
    // No call reached either manager, so every re-check refuses before asking the ERP.
    EXPECT_TRUE(plant.Calls().empty());
}

TEST_F(BOIWriteBack, AScheduleTheErpLacksLeavesTheModelAsThePassWouldLetItGo)
{
    {
        WritePlant plant;
        ComPtr<IDispatch> recordP;
        // The schedule's record is fetched through 116 and then 138 with the kanban's key, and the
        // fetched record is the one the ERP answered with.
        plant.ScheduleLoader().LoadScheduleRecord(plant.Schedule(), recordP);
        EXPECT_EQ(recordP.get(), static_cast<IDispatch*>(&plant.ScheduleRecord()));
        EXPECT_EQ(plant.Calls(), (std::vector<std::wstring>{L"schedules.116(ACME)", L"schedules.138(K1,3)"}));
    }
    // In each case the ERP answers the schedule fetch with nothing. The case then expects an error
    // code and text, and expects the model's schedule to be removed or kept.
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        HRESULT code;
        std::wstring text;
        bool scheduleGone;
    };
    const Case cases[] = {
        // Another ERP user deleted it: the kanban is left without open schedule, as after the pass.
        {"open with quantity left", [](WritePlant&) {}, PD_E_TRV_DIFFERS, L"K1:3", true},
        {"on hold in both",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
         },
         PD_E_TRV_DIFFERS, L"K1:3", true},
        {"gone from the ERP", [](WritePlant& p) { p.Kanbans().On(102, Variant()); }, PD_E_KANBAN_NOT_FOUND,
         L"K1:3", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        // Set before the case's change, so a case may still replace the kanban fetch as well.
        plant.Schedules().On(138, Variant());
        c.change(plant);
        PDSchedule* scheduleP = plant.Schedule();
        ComPtr<IDispatch> recordP;
        const Outcome outcome =
            Attempt([&] { plant.ScheduleLoader().LoadScheduleRecord(scheduleP, recordP); });
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.text, c.text);
        // In all three cases the model's schedule is removed, including when the kanban itself is
        // gone from the ERP.
        EXPECT_EQ(scheduleP->IsRemoved(), c.scheduleGone);
    }
}

// ---- Kanbans

TEST_F(BOIWriteBack, TheKanbanComparisonTakesTheErpsStateStampsAndRefuses)
{
    // Each case changes one field of the ERP's kanban record (or the model's hold flag), then
    // checks that the comparison took the ERP's value.
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        std::function<void(WritePlant&)> check;
    };
    const Case cases[] = {
        {"reason code", [](WritePlant& p) { p.KanbanRecord().On(193, Variant(L"R9")); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetReasonCode(), L"R9"); }},
        {"priority", [](WritePlant& p) { p.KanbanRecord().On(239, Variant(L"P9")); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetSalesOrderPriority(), L"P9"); }},
        {"due date", [](WritePlant& p) { p.KanbanRecord().On(107, Variant(L"2024-03-09")); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetDueDate(), TestDate(L"2024/03/09")); }},
        {"start date", [](WritePlant& p) { p.KanbanRecord().On(132, Variant(L"2024-03-02")); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetStartDate(), TestDate(L"2024/03/02")); }},
        // Released in the ERP: the ERP's schedule comes back into the model.
        {"released",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.ScheduleRecord().On(138, Variant(L"2024-03-07"));
         },
         [](WritePlant& p)
         {
             EXPECT_FALSE(p.Kanban().IsOnHold());
             EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/07"));
         }},
        // Held in the ERP: the record is mapped again; the schedule stays, as the ERP keeps it.
        {"held", [](WritePlant& p) { p.KanbanRecord().On(181, Variant(int32_t{10})).On(246, Variant(12.0)); },
         [](WritePlant& p)
         {
             EXPECT_TRUE(p.Kanban().IsOnHold());
             EXPECT_EQ(p.Kanban().GetQuantity().Value(), 12.0);
             EXPECT_NE(p.Schedule(), nullptr);
         }},
        // Held in the ERP on another cell as a one-time kanban: the boards of its new cell show it.
        {"held elsewhere",
         [](WritePlant& p) {
             p.KanbanRecord()
                 .On(181, Variant(int32_t{10}))
                 .On(150, Variant(L"M1"))
                 .On(198, Variant(int32_t{20}));
         },
         [](WritePlant& p)
         {
             EXPECT_EQ(p.Kanban().GetProductionCellP(), &p.Cell(L"M1"));
             EXPECT_TRUE(p.Kanban().GetIsOneTime());
         }},
        // The quantities and the status another ERP user set.
        {"quantity", [](WritePlant& p) { p.KanbanRecord().On(246, Variant(12.0)); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetQuantity().Value(), 12.0); }},
        {"completed quantity", [](WritePlant& p) { p.KanbanRecord().On(241, Variant(4.0)); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetCompletedQuantity().Value(), 4.0); }},
        {"status", [](WritePlant& p) { p.KanbanRecord().On(141, Variant(int32_t{20})); },
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_RELEASED); }},
        {"completed", [](WritePlant& p) { p.KanbanRecord().On(141, Variant(int32_t{40})); },
         [](WritePlant& p)
         {
             EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_COMPLETED);
             EXPECT_EQ(p.Schedule(), nullptr);
         }},
    };
    {
        // With the record as loaded, RefreshFromTRV does not throw and leaves the kanban's last
        // update unchanged.
        WritePlant plant;
        const HCDateTimeEx before = plant.Kanban().GetLastUpdate();
        plant.KanbanLoader().RefreshFromTRV(&plant.Kanban(), &plant.KanbanRecord());
        EXPECT_EQ(plant.Kanban().GetLastUpdate(), before);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        c.change(plant);
        const HCDateTimeEx before = plant.Kanban().GetLastUpdate();
        const HCDateTimeEx cellBefore = plant.Cell(L"C1").GetCellTimeStamp();
        // LearnedCount of the stamp sequence before the refresh. A difference must raise it, so
        // the change counts as one made by another user.
        const uint64_t learnedBefore = plant.Database().GetStampSequence().LearnedCount();
        const Outcome outcome =
            Attempt([&] { plant.KanbanLoader().RefreshFromTRV(&plant.Kanban(), &plant.KanbanRecord()); });
        EXPECT_EQ(outcome.code, PD_E_TRV_DIFFERS);
        EXPECT_EQ(outcome.text, L"K1:3");
        c.check(plant);
        // The kanban sources of the database must still follow the board order after the
        // comparison changed the kanban.
        ExpectSourcesFollowTheBoardOrder(plant.Database());
        EXPECT_GT(plant.Kanban().GetLastUpdate(), before);
        // Every board of its cell reloads, whatever it shows of the kanban, and the change counts as
        // one of another user's.
        EXPECT_GT(plant.Cell(L"C1").GetCellTimeStamp(), cellBefore);
        EXPECT_GT(plant.Database().GetStampSequence().LearnedCount(), learnedBefore);
        // Nothing is written by a comparison.
        for (const std::wstring& call : plant.Calls())
            EXPECT_EQ(call.find(L"record."), std::wstring::npos) << call;
    }
}

// The kanban is held and has lost its schedule in the model; releasing it must take the ERP's
// schedule. The schedule joins the cell and kanban lists only once the ERP's record has been
// copied into it.
TEST_F(BOIWriteBack, AReleaseRescheduleAddsItsScheduleOnlyOnceItIsCopied)
{
    WritePlant plant;
    PDProductionKanban& kanban = plant.Kanban();
    kanban.SetOnHold(true);
    plant.Database().RemoveObject(plant.Schedule());
    PDProductionCell& cell = plant.Cell(L"C1");
    // Precondition: removing the schedule took it off the cell's list.
    ASSERT_TRUE(cell.GetSchedulePV().empty());

    // With no schedule in the ERP, RescheduleFromTRV throws PD_E_NO_EFFECTIVE_SCHEDULE with a text
    // naming K1:3.
    plant.Schedules().On(138, Variant());
    Outcome outcome = Attempt([&] { plant.KanbanLoader().RescheduleFromTRV(&kanban); });
    EXPECT_EQ(outcome.code, PD_E_NO_EFFECTIVE_SCHEDULE);
    EXPECT_EQ(outcome.text, L"CRITICAL LOGIC ERROR:K1:3");

    plant.Schedules().OnObject(138, plant.ScheduleRecordP());
    // A record on the unknown cell C9 makes the copy fail with PD_E_CELL_NOT_FOUND. The next two
    // expectations show the half-built schedule was added to neither list.
    plant.ScheduleRecord().On(162, Variant(L"C9"));
    EXPECT_EQ(Attempt([&] { plant.KanbanLoader().RescheduleFromTRV(&kanban); }).code, PD_E_CELL_NOT_FOUND);
    EXPECT_TRUE(cell.GetSchedulePV().empty());
    EXPECT_TRUE(kanban.GetSchedulePV().empty());
    // The record goes back to C1, so the last call differs from the loaded schedule only in the
    // line balance.
    plant.ScheduleRecord().On(162, Variant(L"C1"));

    plant.ScheduleRecord().On(112, Variant(L"LB2"));
    plant.KanbanLoader().RescheduleFromTRV(&kanban);
    ASSERT_EQ(cell.GetSchedulePV().size(), 1u);
    // One object is shared by the kanban's and the cell's lists, and it is active with the ERP's
    // LB2.
    EXPECT_EQ(kanban.GetSchedulePV()[0], cell.GetSchedulePV()[0]);
    EXPECT_EQ(kanban.GetSchedulePV()[0]->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB2");
    EXPECT_TRUE(kanban.GetSchedulePV()[0]->IsActive());
}

// ---- Hold, release and completion

TEST_F(BOIWriteBack, HoldAndReleaseWriteTheRecordCommitAndThenMoveTheSchedule)
{
    // Every hold or release starts by fetching K1:3 through 114 and 102; with() appends a case's
    // further calls to that fetch.
    const std::vector<std::wstring> fetch = {L"kanbans.114(ACME)", L"kanbans.102(K1,3)"};
    const auto with = [&fetch](std::vector<std::wstring> prmMore)
    {
        std::vector<std::wstring> calls = fetch;
        calls.insert(calls.end(), prmMore.begin(), prmMore.end());
        return calls;
    };
    // The hold flag says whether HoldKanban holds (true) or releases (false). The expected calls
    // show a hold writing 10 and a release writing 20 under 112, after the reason under 125, and
    // each followed by the check 111 and the save 120.
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        bool hold;
        Expected outcome;
        std::vector<std::wstring> calls;
        std::function<void(WritePlant&)> check;
    };
    const Case cases[] = {
        // The schedule stays, as the ERP keeps it, and the status is the ERP's to change.
        {"put on hold in process",
         [](WritePlant&) {},
         true,
         {},
         with({L"record.125(R1)", L"record.112(10)", L"kanbans.111()", L"kanbans.120()"}),
         [](WritePlant& p)
         {
             EXPECT_NE(p.Schedule(), nullptr);
             EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);
             // The caller sets the flag.
             EXPECT_FALSE(p.Kanban().IsOnHold());
         }},
        {"held again",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
         },
         true,
         {},
         with({L"record.125(R1)", L"record.112(10)", L"kanbans.111()", L"kanbans.120()"}),
         [](WritePlant& p)
         {
             EXPECT_NE(p.Schedule(), nullptr);
             EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);
         }},
        {"something completed stays in process",
         [](WritePlant& p)
         {
             p.Kanban().SetCompletedQuantity(2.0);
             p.KanbanRecord().On(241, Variant(2.0));
         },
         true,
         {},
         with({L"record.125(R1)", L"record.112(10)", L"kanbans.111()", L"kanbans.120()"}),
         [](WritePlant& p) { EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_IN_PROCESS); }},
        {"released",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
             p.ScheduleRecord().On(138, Variant(L"2024-03-07"));
         },
         false,
         {},
         with({L"record.125(R1)", L"record.112(20)", L"kanbans.111()", L"kanbans.120()",
               L"schedules.116(ACME)", L"schedules.138(K1,3)"}),
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/07")); }},
        {"differs in the ERP",
         [](WritePlant& p) { p.KanbanRecord().On(107, Variant(L"2024-03-09")); },
         true,
         {PD_E_TRV_DIFFERS, L"K1:3"},
         fetch,
         [](WritePlant& p)
         {
             EXPECT_EQ(p.Kanban().GetDueDate(), TestDate(L"2024/03/09"));
             EXPECT_NE(p.Schedule(), nullptr);
         }},
        {"check refuses",
         [](WritePlant& p) { p.Kanbans().On(111, WritePlant::Status(1)); },
         true,
         {PD_E_KANBAN_COMMIT, L"1||The ERP refused to save the changes.||"},
         with({L"record.125(R1)", L"record.112(10)", L"kanbans.111()"}),
         [](WritePlant& p)
         {
             EXPECT_NE(p.Schedule(), nullptr);
             EXPECT_EQ(p.Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);
         }},
        {"save fails",
         [](WritePlant& p) { p.Kanbans().Fail(120, E_FAIL, L"locked"); },
         true,
         {PD_E_KANBAN_COMMIT, L"-2147467259||locked||"},
         with({L"record.125(R1)", L"record.112(10)", L"kanbans.111()", L"kanbans.120()"}),
         [](WritePlant& p) { EXPECT_NE(p.Schedule(), nullptr); }},
        // The ERP is committed already when its schedule turns out to be missing: the release is
        // taken back, and refused as the check before it refuses one without a schedule.
        {"released without an ERP schedule",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
             p.Schedules().On(138, Variant());
         },
         false,
         {PD_E_QUANTITY_WITHOUT_SCHEDULE, L"K1:3"},
         with({L"record.125(R1)", L"record.112(20)", L"kanbans.111()", L"kanbans.120()",
               L"schedules.116(ACME)", L"schedules.138(K1,3)", L"kanbans.114(ACME)", L"kanbans.102(K1,3)",
               L"record.125()", L"record.112(10)", L"kanbans.111()", L"kanbans.120()"}),
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/05")); }},
        // The take-back the ERP refuses: the release stands there, and the missing schedule is said.
        {"released without an ERP schedule, the take-back refused",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
             p.Schedules().On(138, Variant());
             auto checks = std::make_shared<int>(0);
             // A shared counter makes the first check answer 0 and every later one 1, so only the
             // take-back's check is refused. The counter lives in a shared_ptr so that copies of
             // the std::function share it.
             p.Kanbans().On(111, [checks](const std::vector<Variant>& prmArgs, Variant& prmResult)
                            { return WritePlant::Status(++*checks == 1 ? 0 : 1)(prmArgs, prmResult); });
         },
         false,
         {PD_E_NO_EFFECTIVE_SCHEDULE, L"CRITICAL LOGIC ERROR:K1:3"},
         with({L"record.125(R1)", L"record.112(20)", L"kanbans.111()", L"kanbans.120()",
               L"schedules.116(ACME)", L"schedules.138(K1,3)", L"kanbans.114(ACME)", L"kanbans.102(K1,3)",
               L"record.125()", L"record.112(10)", L"kanbans.111()"}),
         [](WritePlant& p) { EXPECT_EQ(p.Schedule()->GetDate(), TestDate(L"2024/03/05")); }},
        // All of it booked, the ERP keeps no open schedule, and none is needed.
        {"released with nothing left to make",
         [](WritePlant& p)
         {
             p.Kanban().SetOnHold(true);
             p.KanbanRecord().On(181, Variant(int32_t{10}));
             // The completed quantity equals the quantity, and neither the model nor the ERP holds
             // a schedule. The release then succeeds without any take-back.
             p.Kanban().SetCompletedQuantity(p.Kanban().GetQuantity());
             p.KanbanRecord().On(241, Variant(p.Kanban().GetQuantity().Value()));
             p.Database().RemoveObject(p.Schedule());
             p.Schedules().On(138, Variant());
         },
         false,
         {},
         with({L"record.125(R1)", L"record.112(20)", L"kanbans.111()", L"kanbans.120()",
               L"schedules.116(ACME)", L"schedules.138(K1,3)"}),
         [](WritePlant& p) { EXPECT_EQ(p.Schedule(), nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        c.change(plant);
        // A modifiable copy of the case's flag is passed.
        bool hold = c.hold;
        const Outcome outcome = Attempt([&] { plant.Database().HoldKanban(&plant.Kanban(), L"R1", hold); });
        EXPECT_EQ(outcome.code, c.outcome.code);
        // Only the prefix of the error text is compared, as long as the expected text.
        EXPECT_EQ(outcome.text.substr(0, std::wcslen(c.outcome.text)), c.outcome.text);
        EXPECT_EQ(plant.Calls(), c.calls);
        c.check(plant);
    }
}

TEST_F(BOIWriteBack, AHoldIsLoggedWithItsKanbanAndReason)
{
    WritePlant plant;
    LogCapture log(2);
    bool hold = true;
    // A hold answers 0 and logs the kanban id, sequence, "Yes" for the flag and the reason.
    EXPECT_EQ(plant.KanbanLoader().HoldKanban(&plant.Kanban(), L"R1", hold), 0);
    EXPECT_NE(log.Text().find(L"Modifying OnHold Flag: KanbanId:K1, seqNo:3, OnHold:Yes, ReasonCode:R1"),
              std::wstring::npos)
        << log.Text();
}

TEST_F(BOIWriteBack, ACompletionIsTheErpsToAcceptAndItsRefusalCarriesTheFirstMessage)
{
    // Completion answers carry their error flag under 108.
    const auto answer = [](int32_t prmFlag, std::vector<std::wstring> prmTexts)
    { return ErpAnswer(108, prmFlag, std::move(prmTexts)); };
    struct Case
    {
        const char* name;
        std::function<void(FakeDispatch&)> erp;
        Expected outcome;
        int32_t status;
    };
    const Case cases[] = {
        {"accepted", [&](FakeDispatch& m) { m.OnObject(131, answer(0, {})); }, {}, PD_KANBAN_COMPLETED},
        {"refused with messages",
         [&](FakeDispatch& m) {
             m.OnObject(131, answer(1, {L"Kanban is on hold", L"second"}));
         },
         {PD_E_ERP_COMPLETION_REFUSED, L"Kanban is on hold"},
         PD_KANBAN_IN_PROCESS},
        {"refused without message",
         [&](FakeDispatch& m) { m.OnObject(131, answer(1, {})); },
         {PD_E_ERP_COMPLETION_REFUSED, L"The ERP refused the completion without a message."},
         PD_KANBAN_IN_PROCESS},
        {"COM error",
         [](FakeDispatch& m) { m.Fail(131, E_INVALIDARG, L"bad quantity"); },
         {PD_E_KANBAN_COMMIT, L"-2147024809||bad quantity||"},
         PD_KANBAN_IN_PROCESS},
        {"no answer",
         [](FakeDispatch& m) { m.On(131, Variant()); },
         {PD_E_KANBAN_COMMIT, L"-2147467261||"},
         PD_KANBAN_IN_PROCESS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        c.erp(plant.Kanbans());
        // The kanban is completed with a quantity of 4.5.
        const Outcome outcome = Attempt([&] { plant.Database().CompleteKanban(&plant.Kanban(), 4.5); });
        EXPECT_EQ(outcome.code, c.outcome.code);
        EXPECT_EQ(outcome.text.substr(0, std::wcslen(c.outcome.text)), c.outcome.text);
        EXPECT_EQ(plant.Kanban().GetStatus(), c.status);
        // The ERP deletes the open schedule of the kanban it completes.
        EXPECT_EQ(plant.Schedule() == nullptr, c.status == PD_KANBAN_COMPLETED);
        // One fetch and one completion call, with no separate check or save. The call passes the
        // key, the quantity 4.5 and 40, the value the "completed" comparison case maps to
        // PD_KANBAN_COMPLETED.
        EXPECT_EQ(plant.Calls(), (std::vector<std::wstring>{L"kanbans.114(ACME)", L"kanbans.102(K1,3)",
                                                            L"kanbans.131(K1,3,4.5,40)"}));
    }
}

// ---- Schedule write-backs

namespace
{
// The schedule fetch of K1:3 through 116 and 138, which some write-backs make again at their end.
const std::vector<std::wstring> theScheduleFetch = {L"schedules.116(ACME)", L"schedules.138(K1,3)"};
// What a write-back that changes the kanban reads first: the kanban's record, then the schedule's.
const std::vector<std::wstring> theRechecks = {L"kanbans.114(ACME)", L"kanbans.102(K1,3)",
                                               L"schedules.116(ACME)", L"schedules.138(K1,3)"};
// A schedule save: the check through 112, then the save through 123 once the check answers 0.
const std::vector<std::wstring> theCommit = {L"schedules.112()", L"schedules.123()"};

// Concatenates the call lists in the order given; an empty part adds nothing.
std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> prmParts)
{
    std::vector<std::wstring> calls;
    for (const std::vector<std::wstring>& part : prmParts)
        calls.insert(calls.end(), part.begin(), part.end());
    return calls;
}

// Whether prmLine appears anywhere in the captured log text.
bool Logged(const LogCapture& prmLog, const std::wstring& prmLine)
{
    return prmLog.Text().find(prmLine) != std::wstring::npos;
}
} // namespace

TEST_F(BOIWriteBack, APlacementIsWrittenAfterTheChecksAndSavedOnlyAfterACheckThatAnswersZero)
{
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        const wchar_t* date;
        Expected outcome;
        std::vector<std::wstring> calls;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"same date",
         [](WritePlant&) {},
         L"2024/03/05",
         {},
         Joined({theRechecks, {L"record.153(2.5)", L"record.121(2)"}, theCommit}),
         L"Update of Prod Sequence: KanbanId:K1, seqNo:3, schSeqNo:1, FlowLine:2, ProdSeqNo:2.500000, Date:  "
         L"\n"},
        {"new date",
         [](WritePlant&) {},
         L"2024/03/06",
         {},
         Joined({theRechecks, {L"record.153(2.5)", L"record.121(2)", L"record.167(2024-03-06)"}, theCommit}),
         L"ProdSeqNo:2.500000, Date:2024-03-06  \n"},
        {"check refuses",
         [](WritePlant& p) { p.Schedules().On(112, WritePlant::Status(1)); },
         L"2024/03/05",
         {PD_E_SCHEDULE_COMMIT, L"1||The ERP refused to save the changes.||"},
         Joined({theRechecks, {L"record.153(2.5)", L"record.121(2)", L"schedules.112()"}}),
         nullptr},
        {"check fails",
         [](WritePlant& p) { p.Schedules().Fail(112, E_FAIL, L"locked"); },
         L"2024/03/05",
         {PD_E_SCHEDULE_COMMIT, L"-2147467259||locked||"},
         Joined({theRechecks, {L"record.153(2.5)", L"record.121(2)", L"schedules.112()"}}),
         nullptr},
        // Another ERP user moved it: the model follows and nothing is written.
        {"differs in the ERP",
         [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(2.5)); },
         L"2024/03/05",
         {PD_E_TRV_DIFFERS, L"K1:3"},
         theRechecks,
         nullptr},
        {"no cell",
         [](WritePlant& p) { p.Schedule()->SetProductionCellP(nullptr); },
         L"2024/03/05",
         {PD_E_NO_EFFECTIVE_SCHEDULE, L"K1:3:1"},
         {},
         L"prmScheduleP->GetProductionCellP()"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        c.change(plant);
        // The log capture is started after the case's change, so only the write-back's lines are
        // searched.
        LogCapture log(2);
        const Outcome outcome = Attempt(
            [&] { plant.Database().WriteKanbanSchedule(plant.Schedule(), 2.5, TestDate(c.date), 2); });
        EXPECT_EQ(outcome.code, c.outcome.code);
        EXPECT_EQ(outcome.text.substr(0, std::wcslen(c.outcome.text)), c.outcome.text);
        EXPECT_EQ(plant.Calls(), c.calls);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(Logged(log, c.logged)) << log.Text();
        }
        // The model is the caller's to change.
        EXPECT_EQ(plant.Schedule()->GetFlowline(), 1);
    }
}

namespace
{
// Kanbans KA:1, KB:1 and KC:1 of items A1, B1 and C1 on the mixed-model cell M1, each with one open
// schedule on 2024/03/05, flow line 1, production order numbers 2, 2 and 1.
class FlowLinePlant : public WritePlant
{
public:
    // The kanbans KA, KB and KC are added through the base plant's prmMore hook, so they load
    // together with K1:3.
    FlowLinePlant()
        : WritePlant(
              [](BOITestPlant& prmPlant)
              {
                  // The item of KC is named C1, the same code as the cell C1, but the two are
                  // unrelated.
                  for (const auto& [kanban, item, number] :
                       {std::tuple{L"KA", L"A1", 2.0}, std::tuple{L"KB", L"B1", 2.0},
                        std::tuple{L"KC", L"C1", 1.0}})
                  {
                      prmPlant.Records(boi::items).push_back(boi::Item(item));
                      prmPlant.Records(boi::productionKanbans)
                          .push_back(boi::ProductionKanban(kanban, 1, item, L"M1"));
                      ComPtr<FakeDispatch> recordP =
                          boi::Schedule(kanban, 1, 1, L"M1", L"LB1", L"2024-03-05", 0.0);
                      // The value under 105 is the loaded production order number; Places shows
                      // 1/2, 1/2 and 1/1 before any change.
                      recordP->On(105, Variant(number));
                      prmPlant.Records(boi::schedules).push_back(recordP);
                  }
              })
    {
        // Every schedule record is kept by the text it answers under 107. The lookups by KA, KB
        // and KC show this text to be the kanban id; K1's schedule is kept too.
        for (const ComPtr<FakeDispatch>& recordP : Plant().Records(boi::schedules))
        {
            records_[PDBOIDispatch::Text(recordP.get(), 107).str()] = recordP;
            // Only the number write under 153 is logged for these records.
            LogSetters(*recordP.get(), {153});
        }
        // Every registration through 110 is accepted unless a case replaces this answer.
        Schedules().On(110, Status(0));
    }

    FakeDispatch& Record(const std::wstring& prmKanban) { return *records_.at(prmKanban).get(); }
    // The ERP answers the registrations with the records of these kanbans, in this order.
    void Answer(std::vector<std::wstring> prmKanbans)
    {
        // The lookups run when the ERP is asked, not when Answer is called. The lambda keeps this
        // plant's address, so the plant must outlive the call.
        AnswerRegistered(
            [this, prmKanbans]
            {
                std::vector<ComPtr<FakeDispatch>> records;
                for (const std::wstring& kanban : prmKanbans)
                    records.push_back(records_.at(kanban));
                return records;
            });
    }
    PDSchedule& ScheduleOf(const wchar_t* prmKanban)
    {
        // The kanban's first schedule; at() throws once the kanban has none.
        return *dynamic_cast<PDProductionKanban*>(Database().FindKanban(prmKanban, 1))->GetSchedulePV().at(0);
    }
    // "flow line/number" of KA, KB and KC.
    std::vector<std::wstring> Places()
    {
        std::vector<std::wstring> places;
        for (const wchar_t* kanban : {L"KA", L"KB", L"KC"})
        {
            const PDSchedule& schedule = ScheduleOf(kanban);
            // The number is cast to int for printing, so 2.0 prints as "2".
            places.push_back(std::to_wstring(schedule.GetFlowline()) + L"/" +
                             std::to_wstring(static_cast<int>(schedule.GetProductionOrderNumber().Value())));
        }
        return places;
    }

private:
    std::map<std::wstring, ComPtr<FakeDispatch>> records_;
};
} // namespace

TEST_F(BOIWriteBack, ARenumberingNumbersWhatTheErpHoldsUnchangedAndMovesTheModelAfterTheCommit)
{
    // KC is registered first, then KA, then KB. That is the flow-line order: number 1 before 2,
    // and between the two 2s, item A1 before B1.
    const std::vector<std::wstring> registrations = {L"schedules.116(ACME)", L"schedules.110(KC,1,1)",
                                                     L"schedules.110(KA,1,1)", L"schedules.110(KB,1,1)"};
    // The places as loaded, which every refused case must leave unchanged.
    const std::vector<std::wstring> unchanged = {L"1/2", L"1/2", L"1/1"};
    struct Case
    {
        const char* name;
        std::function<void(FlowLinePlant&)> change;
        Expected outcome;
        std::vector<std::wstring> calls;
        std::vector<std::wstring> places;
    };
    const Case cases[] = {
        // In flow-line order C, A, B; the ERP returns C and B only: A leaves the flow line.
        {"C A B",
         [](FlowLinePlant& p) {
             p.Answer({L"KC", L"KB"});
         },
         {},
         Joined({registrations, {L"schedules.124()", L"record.153(1)", L"record.153(2)"}, theCommit}),
         {L"0/0", L"1/2", L"1/1"}},
        {"a changed record keeps its number",
         [](FlowLinePlant& p)
         {
             p.Record(L"KC").On(164, Variant(1.0));
             p.Answer({L"KC", L"KA", L"KB"});
         },
         {},
         Joined({registrations, {L"schedules.124()", L"record.153(1)", L"record.153(2)"}, theCommit}),
         {L"1/1", L"1/2", L"1/1"}},
        {"a registration refused",
         [](FlowLinePlant& p) { p.Schedules().On(110, WritePlant::Status(1)); },
         {PD_E_SCHEDULE_COMMIT, L"1||The ERP refused the renumbering.||"},
         {L"schedules.116(ACME)", L"schedules.110(KC,1,1)"},
         unchanged},
        {"a number refused",
         [](FlowLinePlant& p)
         {
             // KA's number write answers the status 3, which leads the error text. Only KC's
             // earlier write appears, because this handler replaces KA's logging setter.
             p.Record(L"KA").On(153, WritePlant::Status(3));
             p.Answer({L"KC", L"KA", L"KB"});
         },
         {PD_E_SCHEDULE_COMMIT, L"3||The ERP refused the renumbering.||"},
         Joined({registrations, {L"schedules.124()", L"record.153(1)"}}),
         unchanged},
        {"the check refuses",
         [](FlowLinePlant& p)
         {
             p.Schedules().On(112, WritePlant::Status(1));
             p.Answer({L"KC", L"KB"});
         },
         {PD_E_SCHEDULE_COMMIT, L"1||The ERP refused to save the changes.||"},
         Joined(
             {registrations, {L"schedules.124()", L"record.153(1)", L"record.153(2)", L"schedules.112()"}}),
         unchanged},
        // Numbers left pending by an earlier call are dropped: A and B, never matched, keep theirs.
        {"numbers pending from before",
         [](FlowLinePlant& p)
         {
             // Pending numbers of 7 on KA and KB are set before the call. Only KC is returned and
             // written, and neither 7 reaches the places.
             p.ScheduleOf(L"KA").SetPendingProductionOrderNumber(7.0);
             p.ScheduleOf(L"KB").SetPendingProductionOrderNumber(7.0);
             p.Answer({L"KC"});
         },
         {},
         Joined({registrations, {L"schedules.124()", L"record.153(1)"}, theCommit}),
         {L"1/2", L"1/2", L"1/1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlowLinePlant plant;
        c.change(plant);
        LogCapture log(2);
        // Starts as a failure value, and is checked only in the cases that expect S_OK.
        HRESULT result = E_FAIL;
        const Outcome outcome = Attempt(
            [&] {
                result = plant.Database().RescheduleFlowLine(&plant.Cell(L"M1"), TestDate(L"2024/03/05"), 1);
            });
        EXPECT_EQ(outcome.code, c.outcome.code);
        // The whole text is compared here, not just a prefix.
        EXPECT_EQ(outcome.text, c.outcome.text);
        if (c.outcome.code == S_OK)
        {
            EXPECT_EQ(result, S_OK);
        }
        EXPECT_EQ(plant.Calls(), c.calls);
        // The model's places are compared after every case, so a refused call must not move any
        // schedule.
        EXPECT_EQ(plant.Places(), c.places);
    }

    FlowLinePlant plant;
    plant.Answer({L"KC"});
    LogCapture log(2);
    EXPECT_EQ(plant.Database().RescheduleFlowLine(&plant.Cell(L"M1"), TestDate(L"2024/03/05"), 1), S_OK);
    // The log prints the kanban, its sequences, the flow line and the number written, to six
    // decimals.
    EXPECT_TRUE(Logged(log, L"Reschedule of Prod Sequence: KanbanId:KC, seqNo:1, schSeqNo:1, FlowLine:1, "
                            L"ProdSeqNo:1.000000"))
        << log.Text();
    // A day without schedules has no bucket: nothing is asked.
    plant.Fakes().Log()->clear();
    // 2024/03/20 has no schedules on M1: the call answers S_OK without any call to the ERP.
    EXPECT_EQ(plant.Database().RescheduleFlowLine(&plant.Cell(L"M1"), TestDate(L"2024/03/20"), 1), S_OK);
    EXPECT_TRUE(plant.Calls().empty());
}

TEST_F(BOIWriteBack, ARecordIsMatchedByItsKeysAndChangedByQuantityDateOrFlowLine)
{
    // Each case changes one field of a fresh record of K1:3's schedule. It then expects whether
    // IsSameSchedule matches it to the loaded schedule and, when it does, whether HasChanged sees
    // a difference.
    struct Case
    {
        const char* name;
        DISPID field;
        Variant value;
        bool same;
        bool changed;
    };
    const Case cases[] = {
        {"as loaded", 0, Variant(), true, false},
        {"kanban id", 107, Variant(L"K2"), false, false},
        {"kanban sequence", 122, Variant(int32_t{4}), false, false},
        {"schedule sequence", 106, Variant(int32_t{2}), false, false},
        {"completed", 164, Variant(1.0), true, true},
        {"completed within the precision", 164, Variant(HCDouble::thePrecision / 2), true, false},
        {"date", 138, Variant(L"2024-03-06"), true, true},
        {"flow line", 117, Variant(int32_t{2}), true, true},
    };
    // One plant serves every case, since no call here changes the model.
    WritePlant plant;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new record per case, so each case differs from the loaded schedule in one field at
        // most.
        ComPtr<FakeDispatch> recordP = boi::Schedule(L"K1", 3, 1, L"C1", L"LB1", L"2024-03-05", 0.0);
        if (c.field != 0)
            recordP->On(c.field, c.value);
        EXPECT_EQ(plant.ScheduleLoader().IsSameSchedule(plant.Schedule(), recordP.get()), c.same);
        if (c.same)
        {
            EXPECT_EQ(plant.ScheduleLoader().HasChanged(plant.Schedule(), recordP.get()), c.changed);
        }
    }
}

TEST_F(BOIWriteBack, TheFlowLineOrderIsByNumberWithinThePrecisionByItemCode)
{
    FlowLinePlant plant;
    const PDScheduleFlowLineLess less;
    PDSchedule& a = plant.ScheduleOf(L"KA");
    PDSchedule& b = plant.ScheduleOf(L"KB");
    PDSchedule& c = plant.ScheduleOf(L"KC");
    // KC, numbered 1, comes before KA, numbered 2.
    EXPECT_TRUE(less(&c, &a));
    EXPECT_FALSE(less(&a, &c));
    // KA and KB are both numbered 2, so the item codes decide: A1 before B1.
    EXPECT_TRUE(less(&a, &b));
    EXPECT_FALSE(less(&b, &a));
    // No schedule comes before itself.
    EXPECT_FALSE(less(&a, &a));
    // Closer than the precision counts as equal.
    c.SetProductionOrderNumber(HCDouble(2.0 + HCDouble::thePrecision / 2));
    EXPECT_TRUE(less(&a, &c));
    EXPECT_FALSE(less(&c, &a));
}

TEST_F(BOIWriteBack, ALineBalanceChoiceIsTheErpsToApplyAndItsRefusalCarriesTheFirstMessage)
{
    struct Case
    {
        const char* name;
        ComPtr<FakeDispatch> answer;
        Expected outcome;
    };
    // Line balance answers carry their error flag under 109. A refusal reports PD_E_COM_ERROR with
    // the first message, or a fixed text when the list is empty.
    const Case cases[] = {
        {"accepted", ErpAnswer(109, 0, {}), {}},
        {"refused with messages",
         ErpAnswer(109, 1, {L"LB2 is not in force", L"second"}),
         {PD_E_COM_ERROR, L"LB2 is not in force"}},
        {"refused without message",
         ErpAnswer(109, 1, {}),
         {PD_E_COM_ERROR, L"The ERP refused the line balance without a message."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        // SetLineBalance's call through 104 answers with the case's answer object.
        plant.Schedules().OnObject(104, c.answer);
        // LB2 of I1 on C1, one of the two line balances C1 holds for I1.
        PDLineBalanceInfo* lineBalanceP = plant.Cell(L"C1").FindLineBalanceInfo(L"LB2", L"I1");
        ASSERT_NE(lineBalanceP, nullptr);
        LogCapture log(2);
        const Outcome outcome = Attempt(
            [&] {
                plant.Database().SetLineBalance(&plant.Cell(L"C1"), TestDate(L"2024/03/05"), lineBalanceP,
                                                L"I1");
            });
        EXPECT_EQ(outcome.code, c.outcome.code);
        EXPECT_EQ(outcome.text, c.outcome.text);
        // No commit follows.
        EXPECT_EQ(plant.Calls(), (std::vector<std::wstring>{L"schedules.116(ACME)",
                                                            L"schedules.104(C1,2024-03-05,LB2,I1)"}));
        // The line balance request is logged with the cell, the ERP-format date, the line balance
        // and the item, whether or not the ERP accepts it.
        EXPECT_TRUE(Logged(log, L"Update of lineBalance: Cell:C1, Date:2024-03-05, LineBalance:LB2, Item:I1"))
            << log.Text();
    }

    // Without a line balance the call throws PD_E_NO_LINE_BALANCE before asking the ERP, and logs
    // the condition that failed.
    WritePlant plant;
    LogCapture log(2);
    const Outcome outcome = Attempt(
        [&]
        { plant.Database().SetLineBalance(&plant.Cell(L"C1"), TestDate(L"2024/03/05"), nullptr, L"I1"); });
    EXPECT_EQ(outcome.code, PD_E_NO_LINE_BALANCE);
    EXPECT_TRUE(Logged(log, L"prmLineBalanceInfoP != NULL"));
    EXPECT_TRUE(plant.Calls().empty());
}

TEST_F(BOIWriteBack, ACompletedQuantityIsBookedInTheErpAndOnTheBoardDateOnTheCell)
{
    struct Case
    {
        const char* name;
        bool sameFlowLine;
        bool boardDate;
        bool recordLeft;
    };
    std::vector<Case> cases;
    for (const bool same : {true, false})
        for (const bool boardDate : {true, false})
            for (const bool left : {true, false})
                cases.push_back({"", same, boardDate, left});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.sameFlowLine ? "same flow line" : "other flow line") +
                     (c.boardDate ? ", board date" : ", tomorrow") +
                     (c.recordLeft ? ", record left" : ", none"));
        WritePlant plant;
        // The schedule stands on 2024/03/05: the board date, or the day after it.
        SetCurrentDate(TestDate(c.boardDate ? L"2024/03/05" : L"2024/03/04"));
        plant.ScheduleRecord().On(156, Variant(int32_t{c.sameFlowLine ? 2 : 1}));
        // Once the quantity is saved the ERP holds the open rest, or nothing, and the completed part
        // under the schedule's own key, with the share of the duration the ERP gives it.
        ComPtr<FakeDispatch> restP = boi::Schedule(L"K1", 3, 2, L"C1", L"LB1", L"2024-03-05", 0.0);
        restP->On(158, Variant(6.0)).On(117, Variant(int32_t{2}));
        ComPtr<FakeDispatch> partP = boi::Schedule(L"K1", 3, 1, L"C1", L"LB1", L"2024-03-05", 4.0);
        partP->On(158, Variant(4.0)).On(117, Variant(int32_t{2})).On(157, Variant(0.6));
        plant.Schedules().On(110, WritePlant::Status(0));
        // A registration returns only the completed part.
        plant.AnswerRegistered([partP] { return std::vector<ComPtr<FakeDispatch>>{partP}; });
        FakeDispatch* recordP = &plant.ScheduleRecord();
        const ComPtr<FakeDispatch> original = plant.ScheduleRecordP();
        // The fetch answers the loaded record until the fake has seen a call under 141 on it,
        // which the quantity write makes. After that it answers the rest, or nothing when the case
        // keeps no open rest.
        plant.Schedules().On(138,
                             [&](const std::vector<Variant>&, Variant& prmResult)
                             {
                                 // The result is cleared first, so an empty answer leaves an empty
                                 // variant.
                                 prmResult.Clear();
                                 IDispatch* answerP = recordP->CountOf(141) == 0 ? original.get()
                                                      : c.recordLeft             ? restP.get()
                                                                                 : nullptr;
                                 if (answerP != nullptr)
                                 {
                                     // The variant takes a reference of its own, because the fakes
                                     // keep theirs.
                                     answerP->AddRef();
                                     prmResult.vt = VT_DISPATCH;
                                     prmResult.pdispVal = answerP;
                                 }
                                 return S_OK;
                             });
        PDSchedule* scheduleP = plant.Schedule();
        PDProductionKanban& kanban = plant.Kanban();
        PDProductionCell& cell = plant.Cell(L"C1");
        // -1 marks hours as untouched; the call sets it only when the completed part is read back.
        double hours = -1;
        LogCapture log(2);
        EXPECT_EQ(plant.ScheduleLoader().CompletedQuantity(scheduleP, 4.0, 2, hours), 0);

        // The move onto the flow line and the quantity in one save.
        const std::vector<std::wstring> move =
            c.sameFlowLine ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"record.121(2)"};
        const std::vector<std::wstring> quantity = {L"record.141(4)", L"schedules.112()", L"schedules.123()"};
        // On the board date the completed part is read back by its key.
        const std::vector<std::wstring> part =
            c.boardDate ? std::vector<std::wstring>{L"schedules.110(K1,3,1)", L"schedules.124()"}
                        : std::vector<std::wstring>{};
        // The two re-checks come first, then the move if needed. The quantity write and the commit
        // follow, then the read-back of the part on the board date, and last the fetch of what the
        // ERP keeps open.
        EXPECT_EQ(plant.Calls(), Joined({theRechecks, move, quantity, part, theScheduleFetch}));
        EXPECT_TRUE(Logged(log,
                           L"Completing Quantity: KanbanId:K1, seqNo:3, scheduleSeqNo:1, Quantity:4.000000, "
                           L"FlowLine:2"))
            << log.Text();
        const PDDayBooking* bookingP = cell.FindDayBooking(TestDate(L"2024/03/05"));
        if (c.boardDate)
        {
            // The minutes the ERP gives the completed part, booked as its change list books them.
            EXPECT_DOUBLE_EQ(hours, 0.6);
            ASSERT_NE(bookingP, nullptr);
            ASSERT_GE(bookingP->entryCount, 2u);
            // 0.6 hours make 36 minutes (0.6 × 60), booked on the day at index 1 as the ERP's,
            // one-time or repetitive.
            EXPECT_DOUBLE_EQ((bookingP->oneTimeERP[1] + bookingP->repERP[1]).Value(), 36.0);
            // Nothing of it is booked as the planner's.
            EXPECT_EQ((bookingP->oneTimePlanner[1] + bookingP->repPlanner[1]).Value(), 0.0);
        }
        else
        {
            EXPECT_EQ(hours, -1);
            EXPECT_EQ(bookingP, nullptr);
        }
        EXPECT_EQ(kanban.GetStatus(), PD_KANBAN_IN_PROCESS);
        if (c.recordLeft)
        {
            EXPECT_EQ(scheduleP->GetSeqNo(), 2);
            EXPECT_EQ(scheduleP->GetFlowline(), 2);
            EXPECT_EQ(kanban.GetCompletedQuantity().Value(), 4.0);
            EXPECT_TRUE(kanban.IsCompletionBooked());
            EXPECT_EQ(kanban.GetEffectivePDSchedule(false), scheduleP);
        }
        else
        {
            // With nothing left the kanban shows a completed quantity of 10 and has no effective
            // schedule, yet its status stays in process.
            EXPECT_EQ(kanban.GetCompletedQuantity().Value(), 10.0);
            EXPECT_EQ(kanban.GetEffectivePDSchedule(false), nullptr);
        }
        // Sets the board date back to 2024/03/04 for the next case.
        SetCurrentDate(TestDate(L"2024/03/04"));
    }
}

// The move onto the flow line the work was done on and the quantity are saved together: whichever
// the ERP refuses, nothing is saved and the model keeps the schedule where it stood.
TEST_F(BOIWriteBack, ACompletedQuantityTheErpRefusesMovesNothing)
{
    // Fails, in turn, the move write under 121, the quantity write under 141 and the check under
    // 112.
    for (const DISPID refused : {DISPID{121}, DISPID{141}, DISPID{112}})
    {
        SCOPED_TRACE(refused);
        WritePlant plant;
        plant.ScheduleRecord().On(156, Variant(int32_t{1}));
        plant.Schedule()->SetFlowline(1);
        if (refused == 112)
            plant.Schedules().Fail(112, E_FAIL, L"locked");
        else
            plant.ScheduleRecord().Fail(refused, E_INVALIDARG, L"no");
        double hours = -1;
        const Outcome outcome =
            Attempt([&] { plant.Database().CompletedQuantity(plant.Schedule(), 4.0, 2, hours); });
        EXPECT_NE(outcome.code, S_OK);
        // No save through 123 was made, whichever step failed.
        for (const std::wstring& call : plant.Calls())
            EXPECT_NE(call, L"schedules.123()");
        EXPECT_EQ(plant.Schedule()->GetFlowline(), 1);
        EXPECT_EQ(plant.Kanban().GetCompletedQuantity().Value(), 0.0);
        // The duration is returned only after a successful save, so it stays -1 here.
        EXPECT_EQ(hours, -1);
    }
}

namespace
{
// K1:3 reserved by request 7 and moved by the assistant from 2024/03/05 to prmDate; the ERP returns
// its record for every registration.
void Reserve(WritePlant& prmPlant, const HCDateEx& prmDate)
{
    HCPointerVector<PDKanban> kanbans;
    kanbans.push_back(&prmPlant.Kanban());
    // Request 7 reserves the kanban; an empty text is the success answer SetBeingScheduled gives
    // here.
    EXPECT_EQ(prmPlant.Database().SetBeingScheduled(kanbans, true, 7), L"");
    // The current values are copied before the date changes, so the reset can restore 2024/03/05.
    prmPlant.Schedule()->CopyValues();
    prmPlant.Schedule()->ChangeDate(prmDate);
    prmPlant.Schedules().On(110, WritePlant::Status(0));
    const ComPtr<FakeDispatch> recordP = prmPlant.ScheduleRecordP();
    // Every registration returns K1:3's own schedule record.
    prmPlant.AnswerRegistered([recordP] { return std::vector<ComPtr<FakeDispatch>>{recordP}; });
}

HCPointerVector<PDKanban> Only(PDKanban& prmKanban)
{
    HCPointerVector<PDKanban> kanbans;
    kanbans.push_back(&prmKanban);
    return kanbans;
}
} // namespace

TEST_F(BOIWriteBack, TheAssistantsDatesAreWrittenOnlyForSchedulesTheErpReturnsAndThenReadBack)
{
    // A registration of K1:3's schedule by its keys, then the enumeration of what the ERP returns.
    const std::vector<std::wstring> registration = {L"schedules.110(K1,3,1)", L"schedules.124()"};
    struct Case
    {
        const char* name;
        std::function<void(WritePlant&)> change;
        Expected outcome;
        std::vector<std::wstring> calls;
    };
    const Case cases[] = {
        // Read back without a save of its own.
        {"written",
         [](WritePlant&) {},
         {},
         Joined({{L"schedules.116(ACME)"},
                 registration,
                 {L"record.167(2024-03-06)"},
                 theCommit,
                 registration,
                 {L"kanbans.114(ACME)", L"kanbans.102(K1,3)"}})},
        {"no record returned",
         [](WritePlant& p) { p.AnswerRegistered([] { return std::vector<ComPtr<FakeDispatch>>{}; }); },
         {PD_E_SCHEDULE_NOT_SYNCHRONIZED, L"K1:3"},
         Joined({{L"schedules.116(ACME)"}, registration})},
        {"another record returned",
         [](WritePlant& p)
         {
             // A record of the same kanban but schedule sequence 4 does not match the schedule, so
             // nothing is written.
             ComPtr<FakeDispatch> otherP = boi::Schedule(L"K1", 3, 4, L"C1", L"LB1", L"2024-03-05", 0.0);
             p.AnswerRegistered([otherP] { return std::vector<ComPtr<FakeDispatch>>{otherP}; });
         },
         {PD_E_SCHEDULE_NOT_SYNCHRONIZED, L"K1:3"},
         Joined({{L"schedules.116(ACME)"}, registration})},
        {"registration refused",
         [](WritePlant& p) { p.Schedules().On(110, WritePlant::Status(2)); },
         {PD_E_SCHEDULE_NOT_SYNCHRONIZED, L"K1:3"},
         {L"schedules.116(ACME)", L"schedules.110(K1,3,1)"}},
        {"check refuses",
         [](WritePlant& p) { p.Schedules().On(112, WritePlant::Status(1)); },
         {PD_E_SCHEDULE_COMMIT, L"1||The ERP refused to save the changes.||"},
         Joined({{L"schedules.116(ACME)"}, registration, {L"record.167(2024-03-06)", L"schedules.112()"}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        Reserve(plant, TestDate(L"2024/03/06"));
        c.change(plant);
        // The reservation's own calls are dropped, so Calls shows only the update.
        plant.Fakes().Log()->clear();
        LogCapture log(2);
        const Outcome outcome = Attempt([&] { plant.Database().UpdateTRV(Only(plant.Kanban())); });
        EXPECT_EQ(outcome.code, c.outcome.code);
        EXPECT_EQ(outcome.text, c.outcome.text);
        EXPECT_EQ(plant.Calls(), c.calls);
        // The update is logged exactly when the date was written: the lists with more than three
        // calls are the written and the refused-check cases.
        EXPECT_EQ(Logged(log, L"Scheduler Assistant Update: KanbanId:K1, seqNo:3, scheduleSeqNo:1, "
                              L"scheduleDate:2024-03-06"),
                  c.calls.size() > 3)
            << log.Text();
        // A refused update leaves the reservation to the assistant's reset, which restores the day.
        if (c.outcome.code != S_OK)
        {
            // The reset of request 7 puts the schedule back on 2024/03/05 after a failed update.
            plant.Database().ResetBeingScheduled(7);
            EXPECT_EQ(plant.Schedule()->GetDate(), TestDate(L"2024/03/05"));
        }
    }
}

TEST_F(BOIWriteBack, AnOpenDateTheErpRefusesLeavesTheMoveToTheReset)
{
    WritePlant plant;
    // The assistant moves the schedule to the minimum date, which the record's date write receives
    // as an empty text.
    Reserve(plant, HCDateEx::minimum);
    const auto logP = plant.Fakes().Log();
    // This handler replaces the logging setter, so it logs the write itself before refusing it
    // with E_INVALIDARG.
    plant.ScheduleRecord().On(167,
                              [logP](const std::vector<Variant>& prmArgs, Variant&)
                              {
                                  logP->push_back(L"record.167(" + BstrToWide(prmArgs.at(0).bstrVal) + L")");
                                  return E_INVALIDARG;
                              });
    logP->clear();
    const Outcome outcome = Attempt([&] { plant.Database().UpdateTRV(Only(plant.Kanban())); });
    EXPECT_EQ(outcome.code, PD_E_COM_ERROR);
    // The update stops at the refused write: no commit follows, and a COM error is thrown.
    EXPECT_EQ(plant.Calls(), (std::vector<std::wstring>{L"schedules.116(ACME)", L"schedules.110(K1,3,1)",
                                                        L"schedules.124()", L"record.167()"}));
    plant.Database().ResetBeingScheduled(7);
    EXPECT_EQ(plant.Schedule()->GetDate(), TestDate(L"2024/03/05"));
    // The reset also ends the reservation, not just the move.
    EXPECT_FALSE(plant.Kanban().IsBeingScheduled());
}

TEST_F(BOIWriteBack, TheReadBackReportsWhatTheErpHoldsOtherwise)
{
    // The banner logged before a reported difference between the ERP and the model.
    const wchar_t* banner = L"*************************** ERROR **********************";
    struct Case
    {
        const char* name;
        // What the ERP holds once saved.
        std::function<void(WritePlant&)> saved;
        std::wstring report;
    };
    const Case cases[] = {
        {"line balance", [](WritePlant& p) { p.ScheduleRecord().On(112, Variant(L"LB2")); },
         L"LB different in TRV and PD: kanban:K1:3, TRV LB:LB2, PD LB:LB1, OldDate: 2024-03-05, "
         L"NewDate:2024-03-06"},
        // Within the ERP's four decimals of an hour the durations agree: nothing is reported.
        {"duration as the ERP rounds it", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(1.50004)); },
         L""},
        {"duration", [](WritePlant& p) { p.ScheduleRecord().On(157, Variant(2.5)); },
         L"Duration different in TRV and PD: kanban:K1:3, TRV Duration:2.500000, PD Duration:1.500000, "
         L"OldDate: 2024-03-05, NewDate:2024-03-06"},
        {"another schedule",
         [](WritePlant& p)
         {
             ComPtr<FakeDispatch> otherP = boi::Schedule(L"K1", 3, 4, L"C1", L"LB1", L"2024-03-05", 0.0);
             p.AnswerRegistered([otherP] { return std::vector<ComPtr<FakeDispatch>>{otherP}; });
         },
         L"Different schedule found..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePlant plant;
        Reserve(plant, TestDate(L"2024/03/06"));
        // The save runs the case's change, so the read-back after the commit finds the ERP holding
        // something else.
        plant.Schedules().On(123,
                             [&plant, &c](const std::vector<Variant>&, Variant&)
                             {
                                 c.saved(plant);
                                 return S_OK;
                             });
        LogCapture log(2);
        // A difference found in the read-back is only logged: UpdateTRV still answers with an
        // empty text.
        EXPECT_EQ(plant.Database().UpdateTRV(Only(plant.Kanban())), L"");
        // The banner line comes right before the report of a difference.
        const std::wstring text = log.Text();
        const std::size_t report = text.find(c.report);
        // For the empty report, find returns 0, so this only asserts that a report is there when
        // one is expected.
        ASSERT_NE(report, std::wstring::npos) << text;
        const std::size_t bannerAt = text.find(banner);
        if (c.report.empty())
        {
            EXPECT_EQ(bannerAt, std::wstring::npos) << text;
            EXPECT_EQ(text.find(L"different in TRV and PD"), std::wstring::npos) << text;
        }
        else if (c.report.rfind(L"Different", 0) == 0)
        {
            EXPECT_EQ(bannerAt, std::wstring::npos) << text;
        }
        else
        {
            ASSERT_NE(bannerAt, std::wstring::npos) << text;
            // The line ending after the banner is the last one before the report, so the banner is
            // the line just before it.
            EXPECT_EQ(text.find(L'\n', bannerAt), text.rfind(L'\n', report)) << text;
        }
        const std::vector<std::wstring> calls = plant.Calls();
        // The read-back makes no save of its own: exactly one save in each case.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), L"schedules.123()"), 1);
    }
}
