// The write-backs against the ERP stand-in, in the test's own process: the business-object database
// loads the stand-in's sample plant (company 100, board date 2024/03/05), puts kanban K-1:1 on hold,
// releases it, meets a refused check, a change by another ERP user and a completion refused by the
// ERP; and places, renumbers, re-balances and partly completes K-1's open schedule and moves it as
// the scheduler assistant would, after which a refresh pass finds nothing to change.
#include "boi/PDBOIDatabase.h"
#include "boi/PDBOISchedule.h"
#include "model/PDDBLock.h"
#include "model/PDDayBooking.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/tests/support/BoardClock.h"

#include "com/Apartment.h"
#include "erp/ErpComponents.h"
#include "erp/ErpEntity.h"
#include "erp/ErpFaults.h"
#include "erp/ErpFixture.h"
#include "erp/ErpStatement.h"
#include "erp/ErpTableWriter.h"
#include "erp/dispids/ProductionKanbans.h"
#include "erp/dispids/Remarks.h"
#include "erp/dispids/Schedules.h"
#include "halcyn/HCConfigFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{
class BOIErpWriteBack : public ::testing::Test
{
protected:
    BOIErpWriteBack() : clock_(L"2024/03/05")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-kwrite-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        setenv("PLANDECK_HOME", dir_.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        RegisterErpComponents();
        erp_ = std::make_unique<ErpFixture>(dir_ + "/erp.db");
        erp_->SampleRows();

        database_ = std::make_unique<PDBOIDatabase>();
        auto configP = std::make_shared<HCConfigFile>();
        configP->LoadFromText(L"[DatabaseConnection]\nNetListRefreshRate=0\n");
        database_->GetMetaP()->SetConfigFile(configP);
        database_->SetNetListRefreshRate(0);
        database_->SetBusComponent(L"100");
        database_->Connect(L"", L"", L"", L"", L"");
        database_->CreateClasses();
        database_->Load();
    }
    ~BOIErpWriteBack() override
    {
        database_.reset();
        erp_.reset();
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        unsetenv("PLANDECK_HOME");
    }

    PDProductionKanban& Kanban()
    {
        return *dynamic_cast<PDProductionKanban*>(database_->FindKanban(L"K-1", 1));
    }
    std::string Erp(const char* prmColumn)
    {
        const ErpEntity& kanbans = *FindErpEntity("kvkan120");
        const ErpRow row = *ErpTableWriter::Get(erp_->Db(), kanbans, {"K-1", "1"});
        return ErpValueText(row[kanbans.IndexOf(prmColumn)]);
    }
    // A column of K-1's schedule of the sequence number.
    std::string ErpSchedule(int prmSeqNo, const char* prmColumn)
    {
        const ErpEntity& schedules = *FindErpEntity("kvpcd006");
        const std::optional<ErpRow> row =
            ErpTableWriter::Get(erp_->Db(), schedules, {"K-1", "1", std::to_string(prmSeqNo)});
        return row ? ErpValueText((*row)[schedules.IndexOf(prmColumn)]) : std::string("none");
    }
    PDSchedule& OpenSchedule() { return *Kanban().GetEffectivePDSchedule(false); }
    PDProductionCell& Cell() { return *database_->FindProductionCell(L"CELL-1"); }
    // What the board shows of K-1, its open schedule and the booked minutes of 2024/03/05.
    std::wstring Board()
    {
        const PDSchedule& schedule = OpenSchedule();
        std::wostringstream text;
        text << schedule.GetSeqNo() << L" " << schedule.GetDate().AsString(L"%Y-%m-%d") << L" "
             << schedule.GetFlowline() << L" " << schedule.GetProductionOrderNumber().Value() << L" "
             << schedule.GetDurationInUnit().Value() << L" " << schedule.GetScheduledQty().Value() << L" "
             << schedule.GetLineBalanceInfoP()->GetLineBalanceId() << L" | " << Kanban().GetStatus() << L" "
             << Kanban().GetCompletedQuantity().Value() << L" |";
        if (const PDDayBooking* bookingP = Cell().FindDayBooking(TestDate(L"2024/03/05")))
        {
            for (uint32_t line = 0; line < bookingP->entryCount; ++line)
                text << L" " << bookingP->oneTimeERP[line].Value() + bookingP->repERP[line].Value() << L"/"
                     << bookingP->oneTimePlanner[line].Value() + bookingP->repPlanner[line].Value();
        }
        return text.str();
    }
    HRESULT Attempt(const std::function<void()>& prmCall, std::wstring* prmTextP = nullptr)
    {
        try
        {
            prmCall();
            return S_OK;
        }
        catch (const PDException& e)
        {
            if (prmTextP != nullptr)
                *prmTextP = e.GetText().str();
            return e.GetCode();
        }
    }
    // The placement as the server interface makes it: the model follows a successful write.
    HRESULT Place(double prmNumber, const wchar_t* prmDate, int32_t prmFlowLine)
    {
        return Attempt(
            [&]
            {
                database_->WriteKanbanSchedule(&OpenSchedule(), prmNumber, TestDate(prmDate), prmFlowLine);
                OpenSchedule().SetProductionOrderNumber(prmNumber);
                OpenSchedule().SetFlowline(prmFlowLine);
                OpenSchedule().ChangeDate(TestDate(prmDate));
            });
    }
    int64_t ErpOpenSchedules()
    {
        ErpStatement statement =
            erp_->Db().Prepare("SELECT count(*) FROM kvpcd006 WHERE kbid = 'K-1' AND cqua < squa");
        statement.Step();
        return statement.Int(0);
    }
    // Another ERP user's change.
    void Tool(const ErpAssignments& prmValues)
    {
        ErpTransaction transaction(erp_->Db());
        ErpTableWriter::Update(erp_->Db(), *FindErpEntity("kvkan120"), {"K-1", "1"}, prmValues);
        transaction.Commit();
    }
    // The hold as the server interface makes it: the flag and reason follow a successful write.
    HRESULT Hold(const wchar_t* prmReason, bool prmHold, std::wstring* prmTextP = nullptr)
    {
        try
        {
            bool hold = prmHold;
            database_->HoldKanban(&Kanban(), prmReason, hold);
            Kanban().SetOnHold(hold);
            Kanban().SetReasonCode(prmReason);
            return S_OK;
        }
        catch (const PDException& e)
        {
            if (prmTextP != nullptr)
                *prmTextP = e.GetText().str();
            return e.GetCode();
        }
    }
    HRESULT Complete(double prmQuantity, std::wstring& prmText)
    {
        try
        {
            database_->CompleteKanban(&Kanban(), prmQuantity);
            return S_OK;
        }
        catch (const PDException& e)
        {
            prmText = e.GetText().str();
            return e.GetCode();
        }
    }

    BoardClock clock_;
    std::string dir_;
    std::unique_ptr<ErpFixture> erp_;
    std::unique_ptr<PDBOIDatabase> database_;
};
} // namespace

TEST_F(BOIErpWriteBack, HoldReleaseAndCompletionReachTheErpAndItsRefusalsTheModel)
{
    ASSERT_NE(Kanban().GetEffectivePDSchedule(false), nullptr);
    EXPECT_EQ(Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);

    // On hold: written and saved; the ERP keeps the schedule, and so does the board.
    ASSERT_EQ(Hold(L"R1", true), S_OK);
    EXPECT_EQ(Erp("hold"), "10");
    EXPECT_EQ(Erp("reco"), "R1");
    EXPECT_EQ(ErpOpenSchedules(), 1);
    EXPECT_NE(Kanban().GetEffectivePDSchedule(false), nullptr);
    // Something is completed already: it stays in process.
    EXPECT_EQ(Kanban().GetStatus(), PD_KANBAN_IN_PROCESS);

    // A check the ERP refuses: nothing is saved, and its edits never reach a later save.
    ErpFaults::AddCallFault(erp_->Db(), "Q77bkvkanProductionKanbans.ProductionKanbansManager", 111,
                            ErpCallFault{0, "", 1}, 1);
    std::wstring text;
    EXPECT_EQ(Hold(L"R2", true, &text), PD_E_KANBAN_COMMIT);
    EXPECT_EQ(text, L"1||The ERP refused to save the changes.||");
    EXPECT_EQ(Erp("reco"), "R1");
    EXPECT_EQ(Kanban().GetReasonCode(), L"R1");

    // Released: the ERP's schedule is back on the board.
    ASSERT_EQ(Hold(L"", false), S_OK);
    EXPECT_EQ(Erp("hold"), "20");
    EXPECT_EQ(Erp("reco"), "");
    const PDSchedule* scheduleP = Kanban().GetEffectivePDSchedule(false);
    ASSERT_NE(scheduleP, nullptr);
    EXPECT_EQ(scheduleP->GetSeqNo(), 2);
    EXPECT_EQ(scheduleP->GetDate(), TestDate(L"2024/03/06"));

    // Another user moved the due date: the hold is refused and the board shows the ERP's date.
    Tool({{"endt", "2024-03-09"}});
    EXPECT_EQ(Hold(L"R1", true), PD_E_TRV_DIFFERS);
    EXPECT_EQ(Kanban().GetDueDate(), TestDate(L"2024/03/09"));
    EXPECT_EQ(Erp("hold"), "20");

    // Completed with the 6 pieces left: the ERP takes the status, adds them to the 4 done and drops
    // the open schedule; once only.
    ASSERT_EQ(Complete(6, text), S_OK) << text;
    EXPECT_EQ(Kanban().GetStatus(), PD_KANBAN_COMPLETED);
    EXPECT_EQ(Erp("kbst"), "40");
    EXPECT_EQ(Erp("qtcp"), "10");
    EXPECT_EQ(ErpOpenSchedules(), 0);
    EXPECT_EQ(Complete(10, text), PD_E_ERP_COMPLETION_REFUSED);
    EXPECT_EQ(text, L"the production kanban K-1:1 is completed already");
}

// A release brings the kanban's schedule back from the ERP: one the ERP keeps none for would stand
// on no board, and is refused before anything is written.
TEST_F(BOIErpWriteBack, AReleaseTheErpKeepsNoScheduleForIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_EQ(Hold(L"R1", true), S_OK);
    erp_->Db().Exec("DELETE FROM kvpcd006 WHERE kbid = 'K-1' AND sseq = 2");
    std::wstring text;
    EXPECT_EQ(Attempt([&] { database_->CheckRelease(Kanban()); }, &text), PD_E_QUANTITY_WITHOUT_SCHEDULE);
    EXPECT_EQ(text, L"K-1:1");
    EXPECT_EQ(Erp("hold"), "10");
    // With its schedule in the ERP again, the release goes through and brings it.
    erp_->Db().Exec(
        "INSERT INTO kvpcd006 (kbid, kbsq, sseq, sdat, cell, lbid, dutn, tunt, flln, pono, squa, cqua) "
        "VALUES ('K-1', 1, 3, '2024-03-07', 'CELL-1', 'LB1', 1.5, 10, 0, 0, 6, 0)");
    EXPECT_EQ(Attempt([&] { database_->CheckRelease(Kanban()); }), S_OK);
    ASSERT_EQ(Hold(L"", false), S_OK);
    EXPECT_EQ(Erp("hold"), "20");
    ASSERT_NE(Kanban().GetEffectivePDSchedule(false), nullptr);
    EXPECT_EQ(OpenSchedule().GetDate(), TestDate(L"2024/03/07"));
}

TEST_F(BOIErpWriteBack, ScheduleWriteBacksReachTheErpAndTheirEchoChangesNothing)
{
    ASSERT_EQ(OpenSchedule().GetSeqNo(), 2);

    // Placed on flow line 2 of the board date.
    ASSERT_EQ(Place(3, L"2024/03/05", 2), S_OK);
    EXPECT_EQ(ErpSchedule(2, "flln"), "2");
    EXPECT_EQ(ErpSchedule(2, "pono"), "3");
    EXPECT_EQ(ErpSchedule(2, "sdat"), "2024-03-05");

    // A check the ERP refuses: neither the ERP nor the board changes.
    ErpFaults::AddCallFault(erp_->Db(), "Q77bkvpcdSchedules.SchedulesManager", 112, ErpCallFault{0, "", 1},
                            1);
    std::wstring text;
    EXPECT_EQ(Attempt([&] { database_->WriteKanbanSchedule(&OpenSchedule(), 5, TestDate(L"2024/03/05"), 1); },
                      &text),
              PD_E_SCHEDULE_COMMIT);
    EXPECT_EQ(text, L"1||The ERP refused to save the changes.||");
    EXPECT_EQ(ErpSchedule(2, "flln"), "2");
    EXPECT_EQ(ErpSchedule(2, "pono"), "3");
    EXPECT_EQ(OpenSchedule().GetFlowline(), 2);

    // Renumbered: the only open schedule of flow line 2 is first.
    ASSERT_EQ(database_->RescheduleFlowLine(&Cell(), TestDate(L"2024/03/05"), 2), S_OK);
    EXPECT_EQ(ErpSchedule(2, "pono"), "1");
    EXPECT_EQ(OpenSchedule().GetProductionOrderNumber().Value(), 1.0);

    // The line balance chosen again: the ERP's duration is the board's.
    Cell().GenerateDailyBucket(TestDate(L"2024/03/05"), TestDate(L"2024/03/05"));
    PDLineBalanceInfo* lineBalanceP = OpenSchedule().GetLineBalanceInfoP();
    ASSERT_TRUE(Cell().ApplyLineBalance(TestDate(L"2024/03/05"), lineBalanceP, L""));
    EXPECT_NEAR(std::stod(ErpSchedule(2, "dutn")), OpenSchedule().GetDurationInUnit().Value(), 1e-9);
    EXPECT_NE(OpenSchedule().GetDurationInUnit().Value(), 1.5);
    // One the ERP does not have is refused with its message.
    PDLineBalanceInfo unknown;
    unknown.SetLineBalanceId(L"LB9");
    EXPECT_EQ(
        Attempt([&] { database_->SetLineBalance(&Cell(), TestDate(L"2024/03/05"), &unknown, L""); }, &text),
        PD_E_COM_ERROR);
    EXPECT_NE(text, L"");

    // 2 of the 6 completed on flow line 2: the ERP splits the schedule, the board books the minutes
    // the ERP gives the completed part.
    double hours = 0;
    ASSERT_EQ(Attempt([&] { database_->CompletedQuantity(&OpenSchedule(), 2, 2, hours); }), S_OK);
    const double erpHours = std::stod(ErpSchedule(2, "dutn"));
    EXPECT_GT(erpHours, 0.0);
    EXPECT_NEAR(hours, erpHours, 1e-9);
    EXPECT_EQ(ErpSchedule(2, "cqua"), "2");
    EXPECT_EQ(ErpSchedule(3, "squa"), "4");
    EXPECT_EQ(ErpSchedule(3, "flln"), "2");
    EXPECT_EQ(Erp("qtcp"), "6");
    EXPECT_EQ(OpenSchedule().GetSeqNo(), 3);
    EXPECT_EQ(Kanban().GetCompletedQuantity().Value(), 6.0);

    // The assistant moves the rest to the next day.
    HCPointerVector<PDKanban> kanbans;
    kanbans.push_back(&Kanban());
    ASSERT_EQ(database_->SetBeingScheduled(kanbans, true, 7), L"");
    OpenSchedule().CopyValues();
    OpenSchedule().ChangeDate(TestDate(L"2024/03/06"));
    const auto* schedulesP =
        dynamic_cast<PDBOISchedule*>(database_->GetMetaP()->GetClassP(PD_CLASS_SCHEDULE));
    ASSERT_NE(schedulesP, nullptr);
    IDispatch* managerP = schedulesP->GetManagerP();
    ASSERT_EQ(Attempt([&] { database_->UpdateTRV(kanbans); }), S_OK);
    // The refresh thread shares the manager: it is never made anew.
    EXPECT_EQ(schedulesP->GetManagerP(), managerP);
    database_->SetBeingScheduled(kanbans, false, 7);
    OpenSchedule().ClearOldValues();
    EXPECT_EQ(ErpSchedule(3, "sdat"), "2024-03-06");

    // The completion is booked once, as the ERP books it, on flow line 2.
    const PDDayBooking* bookingP = Cell().FindDayBooking(TestDate(L"2024/03/05"));
    ASSERT_NE(bookingP, nullptr);
    ASSERT_GE(bookingP->entryCount, 2u);
    EXPECT_NEAR((bookingP->oneTimeERP[1] + bookingP->repERP[1]).Value(), erpHours * 60.0, 1e-6);
    EXPECT_EQ((bookingP->oneTimePlanner[1] + bookingP->repPlanner[1]).Value(), 0.0);

    // The ERP's change list echoes every write: one pass leaves the schedule, the kanban and the
    // booking as they are.
    const std::wstring board = Board();
    database_->ApplyNetList();
    EXPECT_EQ(Board(), board);
    // A second pass books nothing more.
    const std::wstring confirmed = Board();
    database_->ApplyNetList();
    EXPECT_EQ(Board(), confirmed);
}

namespace
{
const std::wstring theSchedulesProgId = L"Q77bkvpcdSchedules.SchedulesManager";

// True for the call with which a pass reads the remarks' change list, the last of its reads.
bool PassReadsItsLastList(const std::wstring& prmSource, int32_t prmDispid)
{
    return prmSource == PDBOIDatabase::theRemarksProgId && prmDispid == ErpDispid::Remarks::ChangeList;
}

// Ends the hook however the test ends.
struct Unhooked
{
    ~Unhooked() { ErpFaults::SetCallHook(nullptr); }
};
} // namespace

// A pass reads the change lists without the lock while write-backs go on. A write-back already
// running when the pass began to read is held in the ERP's save until the pass has read its rows:
// those rows are older than what the write-back brings into the model, and the pass reads again
// rather than put the values from before the write back.
TEST_F(BOIErpWriteBack, APassReadsAgainWhenAWriteBackEndedAfterItsReadBegan)
{
    HCPointerVector<PDKanban> kanbans;
    kanbans.push_back(&Kanban());
    struct Case
    {
        const char* what;
        std::function<void()> write;
        const char* column;
        std::string erp;
        std::function<std::wstring()> model;
        std::wstring shown;
    };
    const Case cases[] = {
        {"a renumbering",
         [&]
         {
             PDDBLock exclusive(database_.get(), PD_UPDATE);
             ASSERT_EQ(database_->RescheduleFlowLine(&Cell(), TestDate(L"2024/03/05"), 2), S_OK);
         },
         "pono", "1", [&] { return std::to_wstring(OpenSchedule().GetProductionOrderNumber().Value()); },
         L"1.000000"},
        {"an assistant's move",
         [&]
         {
             ASSERT_EQ(database_->SetBeingScheduled(kanbans, true, 7), L"");
             OpenSchedule().CopyValues();
             OpenSchedule().ChangeDate(TestDate(L"2024/03/06"));
             ASSERT_EQ(Attempt([&] { database_->UpdateTRV(kanbans); }), S_OK);
             // The pass may be applying by now.
             database_->SetBeingScheduled(kanbans, false, 7);
             PDDBLock exclusive(database_.get(), PD_UPDATE);
             OpenSchedule().ClearOldValues();
         },
         "sdat", "2024-03-06", [&] { return OpenSchedule().GetDate().AsString(L"%Y-%m-%d").str(); },
         L"2024-03-06"},
    };
    const Unhooked unhooked;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The rows the pass reads hold the schedule as this placement leaves it.
        ASSERT_EQ(Place(3, L"2024/03/05", 2), S_OK);
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool read = false;
        HRESULT passed = E_FAIL;
        std::thread pass;
        ErpFaults::SetCallHook(
            [&](const std::wstring& prmSource, int32_t prmDispid)
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (prmSource == theSchedulesProgId && prmDispid == ErpDispid::Schedules::Save && !held)
                {
                    held = true;
                    pass = std::thread([&] { passed = Attempt([&] { database_->ApplyNetList(); }); });
                    changed.wait_for(lock, std::chrono::seconds(30), [&] { return read; });
                }
                else if (PassReadsItsLastList(prmSource, prmDispid) && !read)
                {
                    read = true;
                    changed.notify_all();
                }
            });
        test.write();
        ErpFaults::SetCallHook(nullptr);
        ASSERT_TRUE(pass.joinable()) << "the write-back never saved";
        pass.join();
        EXPECT_TRUE(read) << "the pass never read its rows while the write-back was held";
        EXPECT_EQ(passed, S_OK);
        EXPECT_EQ(ErpSchedule(2, test.column), test.erp);
        EXPECT_EQ(test.model(), test.shown) << "the pass applied rows read before the write-back ended";
    }
}

// Write-backs that overtake every read of a pass do not keep the ERP's rows from the model: the last
// read holds them off, so that a forced refresh answers once the pass has applied what the ERP holds,
// and the period a pass reads never grows pass after pass.
TEST_F(BOIErpWriteBack, AForcedPassThatWriteBacksOvertakeAppliesWhatTheErpHoldsBeforeItAnswers)
{
    ASSERT_EQ(Place(3, L"2024/03/05", 2), S_OK);
    // Another ERP user's change, for the pass to bring (one the placements' re-check does not read,
    // which would refuse them).
    Tool({{"cwar", "W9"}});
    const HCDateTimeEx lastUpdate = database_->GetLastUpdate();
    const Unhooked unhooked;
    std::atomic<int> overtaken{0};
    std::atomic<bool> heldOff{false};
    ErpFaults::SetCallHook(
        [&](const std::wstring& prmSource, int32_t prmDispid)
        {
            if (!PassReadsItsLastList(prmSource, prmDispid))
                return;
            // The read that holds the write-backs off has the lock already.
            if (database_->GetDBLockType() == PD_UPDATE)
            {
                heldOff = true;
                return;
            }
            // Another planner's placement while the pass reads, each with a number of its own.
            const int placement = ++overtaken;
            PDDBLock exclusive(database_.get(), PD_UPDATE);
            EXPECT_EQ(Place(3 + placement, L"2024/03/05", 2), S_OK);
        });
    database_->SetNetListRefreshRate(300);
    ASSERT_TRUE(database_->StartRefreshThread());
    HRESULT code = E_FAIL;
    HCString text;
    ASSERT_TRUE(database_->ForceRefreshPass(60000, code, text)) << "the forced pass never ended";
    database_->StopRefresh();
    ErpFaults::SetCallHook(nullptr);
    EXPECT_EQ(code, S_OK) << text.ToUtf8();
    EXPECT_GE(overtaken.load(), 3) << "write-backs did not overtake the reads";
    EXPECT_TRUE(heldOff.load()) << "no read held the write-backs off";
    EXPECT_EQ(Kanban().GetWarehouse(), L"W9") << "the forced pass did not apply the ERP's change";
    EXPECT_EQ(ErpSchedule(2, "pono"), std::to_string(3 + overtaken.load()));
    EXPECT_EQ(OpenSchedule().GetProductionOrderNumber().Value(), 3.0 + overtaken.load());
    EXPECT_NE(database_->GetLastUpdate(), lastUpdate) << "the pass kept its period";
}

// A release whose schedule another ERP user deletes between the check before it and its write: the
// release is taken back, so that the ERP holds the kanban on hold as it did, and refused as the
// check refuses it.
TEST_F(BOIErpWriteBack, AReleaseWhoseScheduleGoesBeforeItsWriteLeavesTheErpAsItWas)
{
    ASSERT_EQ(Hold(L"R1", true), S_OK);
    ASSERT_EQ(Attempt([&] { database_->CheckRelease(Kanban()); }), S_OK);
    const Unhooked unhooked;
    bool deleted = false;
    ErpFaults::SetCallHook(
        [&](const std::wstring& prmSource, int32_t prmDispid)
        {
            if (prmSource == L"Q77bkvkanProductionKanbans.ProductionKanbansManager" &&
                prmDispid == ErpDispid::ProductionKanbans::Save && !deleted)
            {
                deleted = true;
                erp_->Db().Exec("DELETE FROM kvpcd006 WHERE kbid = 'K-1' AND sseq = 2");
            }
        });
    std::wstring text;
    EXPECT_EQ(Hold(L"", false, &text), PD_E_QUANTITY_WITHOUT_SCHEDULE);
    ErpFaults::SetCallHook(nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(text, L"K-1:1");
    EXPECT_EQ(Erp("hold"), "10");
    EXPECT_EQ(Erp("reco"), "R1");
    EXPECT_TRUE(Kanban().IsOnHold());
}
