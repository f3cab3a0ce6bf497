// The production-kanban write-backs against the ERP stand-in, in the test's own process: the
// business-object database loads the stand-in's sample plant (company 100, board date 2024/03/05),
// puts kanban K-1:1 on hold, releases it, meets a refused check, a change by another ERP user and a
// completion refused by the ERP.
#include "BoardClock.h"
#include "PDBOIDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDMeta.h"
#include "PDProductionKanban.h"
#include "PDSchedule.h"

#include "com/Apartment.h"
#include "erp/ErpComponents.h"
#include "erp/ErpEntity.h"
#include "erp/ErpFaults.h"
#include "erp/ErpFixture.h"
#include "erp/ErpStatement.h"
#include "erp/ErpTableWriter.h"
#include "halcyn/HCConfigFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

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

    // On hold: written and saved; the ERP keeps the schedule, the board drops it.
    ASSERT_EQ(Hold(L"R1", true), S_OK);
    EXPECT_EQ(Erp("hold"), "10");
    EXPECT_EQ(Erp("reco"), "R1");
    EXPECT_EQ(ErpOpenSchedules(), 1);
    EXPECT_EQ(Kanban().GetEffectivePDSchedule(false), nullptr);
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

    // Completed: the ERP takes status and quantity and drops the open schedule; once only.
    ASSERT_EQ(Complete(10, text), S_OK) << text;
    EXPECT_EQ(Kanban().GetStatus(), PD_KANBAN_COMPLETED);
    EXPECT_EQ(Erp("kbst"), "40");
    EXPECT_EQ(Erp("qtcp"), "10");
    EXPECT_EQ(ErpOpenSchedules(), 0);
    EXPECT_EQ(Complete(10, text), PD_E_ERP_COMPLETION_REFUSED);
    EXPECT_EQ(text, L"the production kanban K-1:1 is completed already");
}
