// The change lists against the ERP stand-in in the test's own process: a small plant of reference
// data, one change made with the erpsim tool, one refresh pass, and the model's flat-file dump shows
// exactly that change.
#include "ErpSim.h"
#include "boi/PDBOIDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDKanban.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDReasonCode.h"
#include "model/tests/support/BoardClock.h"
#include "model/tests/support/LogCapture.h"

#include "com/Apartment.h"
#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpComponents.h"
#include "erp/ErpFixture.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HMMemoryPool.h"
#include "halcyn/tests/PoolUnderSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> Minus(const std::multiset<std::string>& prmA, const std::multiset<std::string>& prmB)
{
    std::vector<std::string> difference;
    std::set_difference(prmA.begin(), prmA.end(), prmB.begin(), prmB.end(), std::back_inserter(difference));
    return difference;
}

class BOINetListErp : public ::testing::Test
{
protected:
    // prmSample: the ERP's sample plant (kanbans, schedules, a completion) in place of the reference
    // data of ReferenceRows. prmLoad: the model loaded from it at once.
    explicit BOINetListErp(bool prmSample = false, bool prmLoad = true) : clock_(L"2024/03/05")
    {
        std::string pattern = (fs::temp_directory_path() / "plandeck-netlist-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        setenv("PLANDECK_HOME", dir_.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RegisterErpComponents();
        erp_ = std::make_unique<ErpFixture>(dir_ + "/erp.db");
        if (prmSample)
            erp_->SampleRows();
        else
            ReferenceRows();
        if (prmLoad)
            Load();
    }
    // A new model of what the ERP holds now.
    void Load()
    {
        Connect();
        databaseP_->Load();
    }
    // A new database connected to the ERP, its classes created, nothing loaded.
    void Connect()
    {
        databaseP_.reset();
        databaseP_ = std::make_unique<PDBOIDatabase>();
        auto configP = std::make_shared<HCConfigFile>();
        configP->LoadFromText(L"[DatabaseConnection]\nNetListRefreshRate=0\n[TimeHorizon]\nBackTimeFence=1\n"
                              L"FrontTimeFence=10\n[DatabaseDump]\nFlatFileDirectory=" +
                              fs::path(dir_ + "/dump").wstring() + L"\n");
        databaseP_->GetMetaP()->SetConfigFile(configP);
        databaseP_->SetNetListRefreshRate(0);
        databaseP_->SetBusComponent(L"100");
        databaseP_->Connect(L"", L"", L"", L"", L"");
        databaseP_->CreateClasses();
    }
    ~BOINetListErp() override
    {
        databaseP_.reset();
        erp_.reset();
        CoUninitialize();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        unsetenv("PLANDECK_HOME");
    }

    void ReferenceRows()
    {
        erp_->Row("calendars", {{"ccal", "C1"}}).Row("calendars", {{"ccal", "C2"}});
        erp_->Row("calendar-lines", {{"ccal", "C1"}, {"date", "2024-03-05"}, {"whrs", "8"}});
        erp_->Row("cells", {{"cell", "CELL-1"}, {"dsca", "Assembly"}, {"ctyp", "10"}, {"ccal", "C1"}});
        erp_->Row("cells", {{"cell", "CELL-2"}, {"dsca", "Machining"}, {"ctyp", "20"}, {"ccal", "C2"}});
        erp_->Row("items", {{"item", "ITEM-1"}, {"dsca", "Brake"}, {"kitm", "10"}, {"tunt", "10"}});
        erp_->Row("items", {{"item", "ITEM-2"}, {"dsca", "Pad"}, {"kitm", "20"}, {"tunt", "10"}});
        erp_->Row("cell-assignments", {{"cell", "CELL-1"}, {"item", "ITEM-1"}, {"seqn", "1"}, {"stme", "5"}});
        erp_->Row("line-balances", {{"cell", "CELL-1"}, {"item", "ITEM-1"}, {"lbid", "LB1"}, {"takt", "2"}});
        erp_->Row("resources", {{"cell", "CELL-1"}, {"seqn", "1"}, {"nofl", "2"}, {"noop", "4"}});
        erp_->Row("adjustments",
                  {{"cell", "CELL-1"}, {"date", "2024-03-05"}, {"dutn", "30"}, {"tunt", "20"}});
        erp_->Row("remarks", {{"reco", "R1"}, {"dsca", "Material missing"}});
        erp_->Row("sales-orders", {{"sono", "SO-1"}, {"spno", "1"}, {"ddat", "2024-03-08"}});
    }

    // A command of the tool and the dump lines it takes away and brings, after one pass.
    struct Change
    {
        std::vector<std::string> command;
        std::vector<std::string> gone;
        std::vector<std::string> come;
    };
    void ExpectEachChange(const std::vector<Change>& prmChanges)
    {
        for (const Change& c : prmChanges)
        {
            std::string name;
            for (const std::string& part : c.command)
                name += part + " ";
            SCOPED_TRACE(name);
            const std::multiset<std::string> before = Dump();
            ASSERT_EQ(Tool(c.command), "");
            // The change lies within the pass's period.
            ASSERT_EQ(Tool({"clock", "step", "60"}), "");
            databaseP_->ApplyNetList();
            const std::multiset<std::string> after = Dump();
            EXPECT_EQ(Minus(before, after), c.gone);
            EXPECT_EQ(Minus(after, before), c.come);
        }
    }

    // Every line of the dump as "file: line".
    std::multiset<std::string> Dump()
    {
        databaseP_->DumpFlatFiles();
        std::multiset<std::string> lines;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ + "/dump"))
        {
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line))
                lines.insert(entry.path().filename().string() + ": " + line);
        }
        return lines;
    }
    // The tool's command on the company; its error output when it fails.
    std::string Tool(std::vector<std::string> prmArgs)
    {
        prmArgs.insert(prmArgs.begin(), {"--company", "100"});
        std::ostringstream out;
        std::ostringstream err;
        return RunErpSim(prmArgs, out, err) == 0 ? std::string() : err.str() + out.str();
    }

    BoardClock clock_;
    std::string dir_;
    std::unique_ptr<ErpFixture> erp_;
    std::unique_ptr<PDBOIDatabase> databaseP_;
};

class BOIKanbanNetListErp : public BOINetListErp
{
protected:
    BOIKanbanNetListErp() : BOINetListErp(true) {}
};

// The sample plant, loaded by each test.
class BOIShortMemory : public BOINetListErp
{
protected:
    BOIShortMemory() : BOINetListErp(true, false) {}
};

// Plant data that the OLE DB load refuses, in the ERP's tables: the sample plant, loaded by each test.
class BOIBadPlantData : public BOINetListErp
{
protected:
    BOIBadPlantData() : BOINetListErp(true, false) {}
    // The sample plant again, then the statement.
    void Fresh(const std::string& prmSql)
    {
        databaseP_.reset();
        erp_ = std::make_unique<ErpFixture>(dir_ + "/erp.db");
        erp_->SampleRows();
        if (!prmSql.empty())
            erp_->Db().Exec(prmSql);
    }
    // Another ERP user's change of the tables, inside the next pass's period.
    void Change(const std::string& prmSql)
    {
        erp_->Db().Exec(prmSql);
        ASSERT_EQ(Tool({"clock", "step", "60"}), "");
    }
    PDKanban* Kanban(const wchar_t* prmId) { return databaseP_->FindKanban(prmId, 1); }
};

} // namespace

TEST_F(BOINetListErp, EachReferenceTableChangedWithTheToolShowsInTheModelAfterOnePass)
{
    using Case = Change;
    const std::vector<Case> cases = {
        {{"insert", "adjustments", "cell=CELL-1", "date=2024-03-06", "adty=20", "dutn=60", "tunt=20"},
         {},
         {"Adjustment.txt: 2024/03/06,20,60,20,CELL-1"}},
        {{"set", "adjustments", "CELL-1", "2024-03-05", "dutn=90"},
         {"Adjustment.txt: 2024/03/05,0,30,20,CELL-1"},
         {"Adjustment.txt: 2024/03/05,0,90,20,CELL-1"}},
        {{"delete", "adjustments", "CELL-1", "2024-03-05"},
         {"Adjustment.txt: 2024/03/05,0,90,20,CELL-1"},
         {}},
        // Deleted and re-created: it comes back with the new values.
        {{"insert", "adjustments", "cell=CELL-1", "date=2024-03-05", "dutn=45", "tunt=20"},
         {},
         {"Adjustment.txt: 2024/03/05,0,45,20,CELL-1"}},
        {{"insert", "calendar-lines", "ccal=C1", "date=2024-03-07", "whrs=6"},
         {},
         {"CalendarLine.txt: \"C1\",2024/03/07,6"}},
        {{"insert", "calendars", "ccal=C3"}, {}, {"Calendar.txt: \"C3\""}},
        {{"set", "cells", "CELL-1", "dsca=Final assembly"},
         {"ProductionCell.txt: \"CELL-1\",\"Assembly\",\"C1\",10,0,20"},
         {"ProductionCell.txt: \"CELL-1\",\"Final assembly\",\"C1\",10,0,20"}},
        {{"set", "items", "ITEM-2", "dsca=Brake pad"},
         {"item.txt: \"ITEM-2\",\"Pad\",20,\"\",0,10"},
         {"item.txt: \"ITEM-2\",\"Brake pad\",20,\"\",0,10"}},
        {{"set", "cell-assignments", "CELL-1", "ITEM-1", "1", "stme=8"},
         {"CellAssignment.txt: \"CELL-1\",1,\"ITEM-1\",0001/01/01,9999/12/31,5,0"},
         {"CellAssignment.txt: \"CELL-1\",1,\"ITEM-1\",0001/01/01,9999/12/31,8,0"}},
        {{"set", "line-balances", "CELL-1", "ITEM-1", "LB1", "takt=3"},
         {"LineBalanceInfo.txt: \"\",\"LB1\",0001/01/01,9999/12/31,20,2,0,0,0,\"CELL-1\""},
         {"LineBalanceInfo.txt: \"\",\"LB1\",0001/01/01,9999/12/31,20,3,0,0,0,\"CELL-1\""}},
        {{"delete", "resources", "CELL-1", "1"},
         {"Resource.txt: \"CELL-1\",1,0001/01/01,9999/12/31,2,4,0"},
         {}},
        {{"insert", "sales-orders", "sono=SO-2", "spno=1", "ddat=2024-03-09"},
         {},
         {"SalesOrderTest.txt: \"SO-2\",1,2024/03/09"}},
    };
    ExpectEachChange(cases);
    // The remarks are not dumped: the model's reason code shows the change.
    ASSERT_EQ(Tool({"set", "remarks", "R1", "dsca=Parts missing"}), "");
    databaseP_->ApplyNetList();
    ASSERT_NE(databaseP_->FindReasonCode(L"R1"), nullptr);
    EXPECT_EQ(databaseP_->FindReasonCode(L"R1")->GetDescription(), L"Parts missing");
}

TEST_F(BOIKanbanNetListErp, KanbanAndScheduleChangesMadeWithTheToolShowInTheModelAfterOnePass)
{
    using Case = Change;
    const std::vector<Case> cases = {
        {{"set", "production-kanbans", "K-2", "1", "hold=10", "reco=R1"},
         {"ProductionKanban.txt: "
          "K-2,1,20,\"ITEM-1\",\"FG\",5,0,2024/03/06,2024/03/07,\"CELL-1\",\"\",,0,10,20,\"\",0,20"},
         {"ProductionKanban.txt: "
          "K-2,1,20,\"ITEM-1\",\"FG\",5,0,2024/03/06,2024/03/07,\"CELL-1\",\"R1\",,0,10,10,\"\",0,20"}},
        {{"set", "schedules", "K-1", "1", "2", "sdat=2024-03-07"},
         {"Schedule.txt: \"CELL-1\",2,2024/03/06,K-1,1,1.5,10,1,\"LB1\",6,0,2"},
         {"Schedule.txt: \"CELL-1\",2,2024/03/07,K-1,1,1.5,10,1,\"LB1\",6,0,2"}},
        {{"set", "purchase-kanbans", "P-1", "1", "kbqt=120"},
         {"SupplierKanban.txt: "
          "P-1,1,\"ITEM-2\",\"RM\",100,2024/03/01,2024/03/07,\"SUP-1\",20,\"\",,1970/01/01 "
          "00:00:00,2024/03/01 07:30:00,,0,10,,30,,0"},
         {"SupplierKanban.txt: "
          "P-1,1,\"ITEM-2\",\"RM\",120,2024/03/01,2024/03/07,\"SUP-1\",20,\"\",,1970/01/01 "
          "00:00:00,2024/03/01 07:30:00,,0,10,,30,,0"}},
        // The kanban takes its open schedule along, in the ERP as in the model.
        {{"delete", "production-kanbans", "K-1", "1"},
         {"ProductionKanban.txt: "
          "K-1,1,30,\"ITEM-1\",\"FG\",10,4,2024/03/05,2024/03/06,\"CELL-1\",\"\",,0,20,20,"
          "\"SO-1\",1,10",
          "Schedule.txt: \"CELL-1\",2,2024/03/07,K-1,1,1.5,10,1,\"LB1\",6,0,2"},
         {}},
    };
    ExpectEachChange(cases);
}

TEST_F(BOIKanbanNetListErp, ACompletionReportedOnTheShopFloorIsBookedOnceOnItsFlowLine)
{
    PDProductionCell* cellP = databaseP_->FindProductionCell(L"CELL-1");
    ASSERT_NE(cellP, nullptr);
    const auto booked = [&]
    {
        const PDDayBooking* bookingP = cellP->FindDayBooking(TestDate(L"2024/03/05"));
        return bookingP != nullptr ? bookingP->repERP.at(0).Value() : 0.0;
    };
    const double before = booked();
    // K-2 is a replenishment kanban: 1.5 hours on flow line 1.
    ASSERT_EQ(Tool({"history", "add", "CELL-1", "K-2", "1", "1", "1", "1.5"}), "");
    ASSERT_EQ(Tool({"clock", "step", "60"}), "");
    databaseP_->ApplyNetList();
    EXPECT_DOUBLE_EQ(booked() - before, 90.0);
    ASSERT_EQ(Tool({"clock", "step", "60"}), "");
    databaseP_->ApplyNetList();
    EXPECT_DOUBLE_EQ(booked() - before, 90.0);
}

// A value the ERP's table holds that is no value of its column ends the load with the table, the
// column and the row's key, as the OLE DB load does; an optional date that is no date is logged
// and the row kept, as there.
TEST_F(BOIBadPlantData, TheLoadEndsNamingTheTableTheColumnAndTheRowOfAValueThatIsNone)
{
    struct Case
    {
        const char* sql;
        HRESULT code;
        const wchar_t* place;
    };
    const Case cases[] = {
        {"UPDATE kvkan120 SET kbqt = 'x' WHERE kbid = 'K-1'", DISP_E_TYPEMISMATCH,
         L"Table kvkan120, column kbqt, row kbid=K-1, seqn=1: "},
        {"UPDATE kvkan120 SET kbqt = 1e300 WHERE kbid = 'K-2'", DISP_E_OVERFLOW,
         L"Table kvkan120, column kbqt, row kbid=K-2, seqn=1: "},
        {"UPDATE kvkan120 SET kbst = 'open' WHERE kbid = 'K-2'", DISP_E_TYPEMISMATCH,
         L"Table kvkan120, column kbst, row kbid=K-2, seqn=1: "},
        {"UPDATE kvkan120 SET stdt = 'soon' WHERE kbid = 'K-2'", DISP_E_TYPEMISMATCH,
         L"Table kvkan120, column stdt, row kbid=K-2, seqn=1: \"soon\" is no date of the form YYYY-MM-DD"},
        {"UPDATE kvpcd006 SET sdat = 'hello' WHERE sseq = 2", DISP_E_TYPEMISMATCH,
         L"Table kvpcd006, column sdat, row kbid=K-1, kbsq=1, sseq=2: \"hello\" is no date of the form "
         L"YYYY-MM-DD"},
        {"UPDATE kvpcd006 SET squa = 1e300 WHERE sseq = 2", DISP_E_OVERFLOW,
         L"Table kvpcd006, column squa, row kbid=K-1, kbsq=1, sseq=2: "},
        {"UPDATE kvpcd005 SET takt = 'fast'", DISP_E_TYPEMISMATCH,
         L"Table kvpcd005, column takt, row cell=CELL-1, item=ITEM-1, lbid=LB1: "},
        {"UPDATE kvkan110 SET kbqt = -1e300", DISP_E_OVERFLOW,
         L"Table kvkan110, column kbqt, row kbid=P-1, seqn=1: "},
        {"UPDATE kvkan250 SET ddat = 'monday'", DISP_E_TYPEMISMATCH,
         L"Table kvkan250, column ddat, row sono=SO-1, spno=1: \"monday\" is no date of the form YYYY-MM-DD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        Fresh(c.sql);
        try
        {
            Load();
            ADD_FAILURE() << "loaded";
        }
        catch (const ComError& e)
        {
            EXPECT_EQ(e.Error(), c.code);
            EXPECT_EQ(e.Description().rfind(c.place, 0), 0u) << WideToUtf8(e.Description());
        }
    }

    LogCapture log(2);
    Fresh("UPDATE kvkan110 SET akdt = 'soon'");
    Load();
    ASSERT_NE(Kanban(L"P-1"), nullptr);
    EXPECT_EQ(Kanban(L"P-1")->GetAckDate(), HCDateEx::minimum) << "the kanban's own date stays";
    EXPECT_NE(log.Text().find(L"Table kvkan110, column akdt, row kbid=P-1, seqn=1: \"soon\" is no date"),
              std::wstring::npos)
        << log.Text();
}

// Two remarks the look-ups cannot tell apart are one key twice, refused as every table's repeated
// key is; the reason-code document would list the code twice.
TEST_F(BOIBadPlantData, ARepeatedReasonCodeEndsTheLoad)
{
    for (const char* again : {"R1 ", "r1"})
    {
        SCOPED_TRACE(again);
        Fresh(std::string("INSERT INTO kvcom001 (reco, dsca, rtyp) VALUES ('") + again + "', 'Again', 20)");
        try
        {
            Load();
            ADD_FAILURE() << "loaded";
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), E_FAIL);
            EXPECT_EQ(e.GetText(),
                      HCString(L"Table kvcom001 repeats the key reco=") + HCString::FromUtf8(again));
        }
    }
}

// In the change list the same values are logged with their place and passed over: the rest of the
// pass is applied, and the pass keeps its period, so the next one reads the row again.
TEST_F(BOIBadPlantData, AChangeRowOfBadDataIsPassedOverAndReadAgainByTheNextPass)
{
    Fresh("");
    Load();
    struct Case
    {
        const char* sql;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"UPDATE kvkan120 SET kbqt = 'x' WHERE kbid = 'K-1'",
         L"NetList change row passed over: Table kvkan120, column kbqt, row kbid=K-1, seqn=1: "},
        {"UPDATE kvkan120 SET kbqt = 1e300 WHERE kbid = 'K-1'",
         L"NetList change row passed over: Table kvkan120, column kbqt, row kbid=K-1, seqn=1: "},
        {"UPDATE kvpcd006 SET sdat = 'hello' WHERE sseq = 2",
         L"NetList change row passed over: Table kvpcd006, column sdat, row kbid=K-1, kbsq=1, sseq=2: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        const HCDateTimeEx lastUpdate = databaseP_->GetLastUpdate();
        const std::multiset<std::string> before = Dump();
        {
            LogCapture log(1);
            Change(c.sql);
            ASSERT_EQ(Tool({"set", "purchase-kanbans", "P-1", "1", "kbqt=120"}), "");
            databaseP_->ApplyNetList();
            EXPECT_NE(log.Text().find(c.line), std::wstring::npos) << log.Text();
        }
        EXPECT_EQ(Kanban(L"P-1")->GetQuantity().Value(), 120.0) << "the rest of the pass is applied";
        std::vector<std::string> changed = Minus(Dump(), before);
        EXPECT_EQ(changed.size(), 1u) << "only the good row";
        EXPECT_EQ(databaseP_->GetLastUpdate(), lastUpdate) << "the period is read again";
        {
            LogCapture log(1);
            databaseP_->ApplyNetList();
            EXPECT_NE(log.Text().find(c.line), std::wstring::npos) << "read again: " << log.Text();
        }
        // Mended in the ERP, it is taken and the change list moves on.
        Change("UPDATE kvkan120 SET kbqt = 12 WHERE kbid = 'K-1'");
        Change("UPDATE kvpcd006 SET sdat = '2024-03-06' WHERE sseq = 2");
        Change("UPDATE kvkan110 SET kbqt = 100");
        databaseP_->ApplyNetList();
        EXPECT_EQ(Kanban(L"K-1")->GetQuantity().Value(), 12.0);
        EXPECT_NE(databaseP_->GetLastUpdate(), lastUpdate);
    }

    // An optional date that is no date is logged, and the kanban keeps its own, as in the load; the
    // rest of the row is taken.
    const HCDateEx ackDate = Kanban(L"P-1")->GetAckDate();
    LogCapture log(2);
    Change("UPDATE kvkan110 SET akdt = 'soon', kbqt = 130");
    databaseP_->ApplyNetList();
    EXPECT_NE(log.Text().find(L"Table kvkan110, column akdt, row kbid=P-1, seqn=1: \"soon\" is no date"),
              std::wstring::npos)
        << log.Text();
    EXPECT_EQ(Kanban(L"P-1")->GetQuantity().Value(), 130.0);
    EXPECT_EQ(Kanban(L"P-1")->GetAckDate(), ackDate);
}

// An item code that ends in a blank is the ERP's code as it stands, in the load and in the change
// list alike: the change list finds the item the load made, for a change of its kanban and for a
// new one; a new kanban whose values cannot all be taken leaves the model again.
TEST_F(BOIBadPlantData, CodesEndingInABlankAreFoundOnEveryPath)
{
    Fresh("INSERT INTO kvpsm001 (item, dsca, kitm, cwar, ldtm, tunt) VALUES ('ITEM-C ', 'Spaced', 10, 'FG', "
          "0, 10);"
          "UPDATE kvkan120 SET item = 'ITEM-C ' WHERE kbid = 'K-2'");
    Load();
    ASSERT_NE(databaseP_->FindItem(L"ITEM-C "), nullptr);
    ASSERT_EQ(Kanban(L"K-2")->GetItemP(), databaseP_->FindItem(L"ITEM-C "));
    LogCapture log(1);
    Change("UPDATE kvkan120 SET kbqt = 7 WHERE kbid = 'K-2'");
    Change(
        "INSERT INTO kvkan120 (kbid, seqn, item, orno, orpo, cwar, kbqt, stdt, endt, cell, kbst, reco, pkid, "
        "pksq, type, kbct, hold) VALUES ('K-3', 1, 'ITEM-C ', '', 0, 'FG', 4, '2024-03-07', '2024-03-08', "
        "'CELL-1', 10, '', '', 0, 10, 10, 20)");
    // A new kanban of a cell the plant lacks: its insert cannot be applied in full.
    Change(
        "INSERT INTO kvkan120 (kbid, seqn, item, orno, orpo, cwar, kbqt, stdt, endt, cell, kbst, reco, pkid, "
        "pksq, type, kbct, hold) VALUES ('K-4', 1, 'ITEM-1', '', 0, 'FG', 4, '2024-03-07', '2024-03-08', "
        "'CELL-9', 10, '', '', 0, 10, 10, 20)");
    databaseP_->ApplyNetList();
    EXPECT_EQ(Kanban(L"K-2")->GetQuantity().Value(), 7.0) << log.Text();
    PDKanban* newP = Kanban(L"K-3");
    ASSERT_NE(newP, nullptr) << log.Text();
    EXPECT_EQ(newP->GetItemP(), databaseP_->FindItem(L"ITEM-C "));
    EXPECT_EQ(newP->GetStatus(), 10);
    EXPECT_EQ(newP->GetStartDate(), TestDate(L"2024/03/07"));
    EXPECT_EQ(Kanban(L"K-4"), nullptr) << "a kanban of status -1 and no start date would stand on the boards";
    EXPECT_NE(log.Text().find(L"not applied: 0x800C0101 CELL-9"), std::wstring::npos) << log.Text();
    EXPECT_NE(log.Text().find(L"seqn=1"), std::wstring::npos) << "its key, the number too";
}

// Memory that runs out while the model loads, in the loaders or in the ERP's components they call,
// fails the load with E_OUTOFMEMORY and what it was loading, as on the SQL back end, and the next
// load is whole. Each load refuses one block of the loading threads, a later one each time, until
// one is never asked.
TEST_F(BOIShortMemory, MemoryThatRunsOutWhileTheModelLoadsFailsTheLoadSayingWhatItLoaded)
{
    SKIP_WHERE_THE_POOL_SERVES_NO_NEW();
    HMMemoryPool::CountThisThread();
    std::set<std::wstring> failures;
    for (std::size_t nth = 1;; nth += nth / 4 + 1)
    {
        SCOPED_TRACE(nth);
        Connect();
        HMMemoryPool::FailCountedBlock(nth);
        std::optional<PDException> failure;
        try
        {
            databaseP_->Load();
        }
        catch (const PDException& e)
        {
            failure = e;
        }
        const bool refused = HMMemoryPool::GetCountedBlocksLeft() == 0;
        HMMemoryPool::FailCountedBlock(0);
        if (!failure)
        {
            if (!refused)
                break;
            continue;
        }
        const std::wstring text = failure->GetText().str();
        EXPECT_TRUE(refused) << WideToUtf8(text);
        EXPECT_EQ(failure->GetCode(), E_OUTOFMEMORY) << WideToUtf8(text);
        EXPECT_EQ(text.substr(0, 21), L"Not enough memory to ") << WideToUtf8(text);
        failures.insert(text);
    }
    // The memory ran out in more than one table, each named by its table as the SQL back end names
    // its own.
    EXPECT_GE(failures.size(), 3u) << ::testing::PrintToString(failures);
    EXPECT_EQ(failures.count(L"Not enough memory to load Item (table kvpsm001)"), 1u)
        << ::testing::PrintToString(failures);
    Load();
    EXPECT_NE(databaseP_->FindKanban(L"K-1", 1), nullptr);
}
