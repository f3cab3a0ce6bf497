// The demo plant loaded with the demo's settings and dumped: the twelve files must match the golden
// files byte for byte, and a change of one row must change exactly its line.
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/PDDumpLine.h"
#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDMeta.h"
#include "model/PDProductionKanban.h"

#include "ado/tests/AdoTestSupport.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
namespace fs = std::filesystem;

const fs::path sourceDir = PLANDECK_SOURCE_DIR;
const fs::path goldenDir = sourceDir / "server/oledb/tests/golden/dump";

// The file names the demo's settings give the twelve entities: their tables.
const char* const dumpFiles[] = {"kvpsm001", "kvcom010", "kvcom011", "kvpcd001", "kvpcd004", "kvpcd005",
                                 "kvpcd002", "kvpcd003", "kvkan250", "kvkan120", "kvkan110", "kvpcd006"};

std::string ReadFile(const fs::path& prmPath)
{
    std::ifstream file(prmPath, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + prmPath.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& prmText)
{
    std::vector<std::string> lines;
    std::istringstream stream(prmText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The demo's settings with the value of each key given replaced.
std::wstring DemoSettings(const std::vector<std::pair<std::wstring, std::wstring>>& prmValues)
{
    std::wstring settings = Utf8ToWide(ReadFile(sourceDir / "demo/Ostrel.ini"));
    for (const auto& [key, value] : prmValues)
    {
        const std::wstring start = L"\n" + key + L"=";
        const size_t at = settings.find(start);
        if (at == std::wstring::npos)
            throw std::runtime_error("demo/Ostrel.ini has no key " + WideToUtf8(key));
        const size_t valueAt = at + start.size();
        settings.replace(valueAt, settings.find(L'\n', valueAt) - valueAt, value);
    }
    return settings;
}

class PDFlatFileDumpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        HCConfigFile settings;
        settings.LoadFromText(Utf8ToWide(ReadFile(sourceDir / "demo/Ostrel.ini")));
        HCDateEx boardDate;
        ASSERT_TRUE(boardDate.FromString(settings.Get(L"TimeHorizon", L"PDDefaultDate")));
        SetCurrentDate(boardDate);
    }
    void TearDown() override { SetCurrentDate(HCDateEx::null); }

    // Loads the database file with the demo's settings and dumps it into the folder.
    void LoadAndDump(const fs::path& prmDatabase, const fs::path& prmDumpDir)
    {
        OLEDBLoad load =
            LoadDatabase(DemoSettings({{L"ConnectionString", SqliteConnectionString(prmDatabase)},
                                       {L"FlatFileDirectory", prmDumpDir.wstring()}}));
        ASSERT_TRUE(load.Succeeded()) << load.Failure();
        load.databaseP->DumpFlatFiles();
    }

    TempFolder folder_;
};

TEST_F(PDFlatFileDumpTest, DemoPlantMatchesTheGoldenFilesAndOneChangedRowChangesOneLine)
{
    const fs::path demo = folder_.Path() / "demo.db";
    BuildSqlite(demo, ReadFile(sourceDir / "demo/plant.sql"));
    const fs::path dump = folder_.Path() / "dump";
    ASSERT_NO_FATAL_FAILURE(LoadAndDump(demo, dump));

    EXPECT_EQ(std::distance(fs::directory_iterator(dump), fs::directory_iterator()), 12);
    for (const char* name : dumpFiles)
        EXPECT_EQ(ReadFile(dump / name), ReadFile(goldenDir / name)) << name;

    // One item's description, with a comma and quotes that the dump writes unchanged.
    const fs::path changed = folder_.Path() / "changed.db";
    fs::copy_file(demo, changed);
    BuildSqlite(changed, "UPDATE kvpsm001 SET dsca = 'Rear brake, \"large\"' WHERE item = 'BRK-110'");
    const fs::path changedDump = folder_.Path() / "changed";
    ASSERT_NO_FATAL_FAILURE(LoadAndDump(changed, changedDump));

    for (const char* name : dumpFiles)
    {
        const std::vector<std::string> before = Lines(ReadFile(dump / name));
        const std::vector<std::string> after = Lines(ReadFile(changedDump / name));
        ASSERT_EQ(before.size(), after.size()) << name;
        for (size_t i = 0; i < before.size(); ++i)
        {
            if (std::string(name) == "kvpsm001" && before[i].starts_with("\"BRK-110\","))
                EXPECT_EQ(after[i], "\"BRK-110\",\"Rear brake, \"large\"\",10,\"FG1\",16,10") << before[i];
            else
                EXPECT_EQ(after[i], before[i]) << name << " line " << i + 1;
        }
    }
}
} // namespace

namespace
{
// A small plant of one mixed-model cell, for the rules the demo plant does not show.
class PDFlatFileRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentDate(HCDateEx::FromYMD(2027, 3, 17));
        plant_.Sql(R"(
            INSERT INTO kvcom010 VALUES ('ONE');
            INSERT INTO kvpsm001 VALUES ('A', 'Bolt, "M8"', 10, 'WH', 2, 10), ('B', 'Nut', 20, 'WH', 1, 10);
            INSERT INTO kvpcd001 VALUES ('C1', 'Cell', 'ONE', 10, 0.5, 20);
            INSERT INTO kvpcd005 VALUES (NULL, 'L1', '2027-03-01', NULL, 10, 1.25, 1e-7, 20, 2, 'C1');
            INSERT INTO kvkan120 VALUES ('K1', 1, 20, 'A', 'WH', 5, '2027-03-17', '2027-03-18', 'C1', '', NULL, 0,
                                         10, 20, '', 0, 40);
        )");
    }
    void TearDown() override { SetCurrentDate(HCDateEx::null); }

    // The plant loaded, with the dump folder.
    OLEDBLoad Load()
    {
        OLEDBLoad load = plant_.Load(L"[DatabaseDump]\nFlatFileDirectory=" + dump_.wstring() + L"\n");
        EXPECT_TRUE(load.Succeeded()) << load.Failure();
        return load;
    }
    std::vector<std::string> DumpLines(const char* prmName) { return Lines(ReadFile(dump_ / prmName)); }

    OLEDBTestPlant plant_;
    TempFolder folder_;
    fs::path dump_ = folder_.Path() / "dump";
};

TEST_F(PDFlatFileRulesTest, LinesOfTheLayoutsEdgeCases)
{
    OLEDBLoad load = Load();
    // Named after the load, which reads the calendar table under the same key.
    auto configP = std::make_shared<HCConfigFile>();
    configP->LoadFromText(plant_.Settings(L"[DatabaseDump]\nFlatFileDirectory=" + dump_.wstring() +
                                          L"\n[TableName]\nCalendar=Kalender\n"));
    load.databaseP->GetMetaP()->SetConfigFile(configP);
    // A file of the same name is replaced, not appended to.
    fs::create_directories(dump_);
    std::ofstream(dump_ / "kvkan120") << "left over\n";
    // Item B leaves the model: it is not written.
    load.databaseP->RemoveObject(load.databaseP->FindItem(L"B"));
    // A completed quantity that six digits would round is written whole.
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(load.databaseP->FindKanban(L"K1", 1));
    ASSERT_NE(kanbanP, nullptr);
    kanbanP->SetCompletedQuantity(HCDouble(2147483000.0));
    load.databaseP->DumpFlatFiles();

    EXPECT_EQ(DumpLines("kvpsm001"), (std::vector<std::string>{"item,dsca,kitm,cwar,ldtm,tunt",
                                                               "\"A\",\"Bolt, \"M8\"\",10,\"WH\",2,10"}));
    EXPECT_EQ(DumpLines("Kalender"), (std::vector<std::string>{"ccal", "\"ONE\""}));
    EXPECT_EQ(DumpLines("kvpcd001")[1], "\"C1\",\"Cell\",\"ONE\",10,0.5,20");
    // A mixed-model cell's line balance has no item; reals in six digits, the exponent when shorter.
    EXPECT_EQ(DumpLines("kvpcd005")[1], "\"\",\"L1\",2027/03/01,2038/01/01,10,1.25,1e-07,20,2,\"C1\"");
    // Without a sales order line: an empty quoted number, 0, then the category.
    EXPECT_EQ(DumpLines("kvkan120"),
              (std::vector<std::string>{
                  "kbid,seqn,kbst,item,cwar,kbqt,stdt,endt,cell,reco,pkid,pksq,type,hold,orno,orpo,kbct",
                  "K1,1,20,\"A\",\"WH\",5,2147483000,2027/03/17,2027/03/18,\"C1\",\"\",,0,10,20,\"\",0,40"}));
}

// Every real is written exactly, in as few digits as read back as it: what six digits hold stays as
// six digits wrote it. The column's type decides how it reads back: a single-real column's value as
// that single real, a double column's as its double, even one that a single real happens to hold.
TEST(PDDumpLine, RealsAreWrittenExactly)
{
    struct Case
    {
        double value;
        bool single;
        const char* text;
    };
    const Case cases[] = {
        {0.0, false, "0"},
        {2.5, false, "2.5"},
        {-2.5, false, "-2.5"},
        {100000.0, false, "100000"},
        {1e-7, false, "1e-07"},
        {1e21, false, "1e+21"},
        {0.1, false, "0.1"},
        {1234567.5, false, "1234567.5"},
        {2147483000.0, false, "2147483000"},
        {1e6, false, "1e+06"},
        {1.0 / 3, false, "0.3333333333333333"},
        {1.2345678e-5, false, "1.2345678e-05"},
        {123456789.0123, false, "123456789.0123"},
        {static_cast<double>(0.15f), true, "0.15"},
        {static_cast<double>(141.27156f), true, "141.27156"},
        // A double that equals a single real is no single real's value in a double column.
        {static_cast<double>(141.27156f), false, "141.2715606689453"},
        {static_cast<double>(0.15f), false, "0.15000000596046448"},
        // A single-real column's value that no single real holds (a business object's) stays exact.
        {0.1, true, "0.1"},
        {1.0 / 3, true, "0.3333333333333333"},
        {16777217.0, true, "16777217"},
    };
    for (const Case& c : cases)
    {
        std::wostringstream stream;
        PDDumpLine line(stream);
        if (c.single)
            line.SingleReal(HCDouble(c.value));
        else
            line.Real(HCDouble(c.value));
        EXPECT_EQ(WideToUtf8(stream.str()), c.text) << c.value << (c.single ? " single" : " double");
    }
}

TEST_F(PDFlatFileRulesTest, WithoutSettingsTwelveDefaultFilesInTheDefaultFolder)
{
    OLEDBLoad load = Load();
    load.databaseP->GetMetaP()->SetConfigFile(std::make_shared<HCConfigFile>());
    const fs::path before = fs::current_path();
    fs::current_path(folder_.Path());
    load.databaseP->DumpFlatFiles();
    fs::current_path(before);

    const fs::path folder = folder_.Path() / "FlatFileDump";
    for (const char* name :
         {"item.txt", "Calendar.txt", "CalendarLine.txt", "ProductionCell.txt", "CellAssignment.txt",
          "LineBalanceInfo.txt", "Resource.txt", "Adjustment.txt", "SalesOrderTest.txt",
          "ProductionKanban.txt", "SupplierKanban.txt", "Schedule.txt"})
        EXPECT_EQ(Lines(ReadFile(folder / name)).at(0), "xxx") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 12);
}

// A dump never reports success with a file missing or cut short.
TEST_F(PDFlatFileRulesTest, AFolderOrFileThatCannotBeWrittenRaisesTheFlatFileError)
{
    const auto dumpError = [](OLEDBLoad& prmLoad) -> std::optional<PDException>
    {
        try
        {
            prmLoad.databaseP->DumpFlatFiles();
        }
        catch (const PDException& e)
        {
            return e;
        }
        return std::nullopt;
    };
    {
        // The folder's parent is a file: the folder cannot be made, which the error says.
        std::ofstream(folder_.Path() / "plain") << "x";
        dump_ = folder_.Path() / "plain" / "dump";
        OLEDBLoad load = Load();
        const std::optional<PDException> error = dumpError(load);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetCode(), PD_E_FLAT_FILE);
        EXPECT_EQ(error->GetText().str(), L"cannot open the dump folder " + dump_.wstring() + L": " +
                                              (folder_.Path() / "plain").wstring() + L" is not a folder");
    }
    {
        // A folder in the item file's place is no file to write: it is refused, named, and left.
        dump_ = folder_.Path() / "dump";
        fs::create_directories(dump_ / "kvpsm001" / "inside");
        OLEDBLoad load = Load();
        const std::optional<PDException> error = dumpError(load);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetCode(), E_ACCESSDENIED);
        EXPECT_EQ(error->GetText().str(),
                  L"the dump file " + (dump_ / "kvpsm001").wstring() + L" is not a regular file");
        EXPECT_TRUE(fs::exists(dump_ / "kvpsm001" / "inside"));
    }
    {
        // Files may grow to 40 bytes: the item file's header fits, its line does not.
        dump_ = folder_.Path() / "short";
        OLEDBLoad load = Load();
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const struct rlimit small = {40, limit.rlim_max};
        const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::optional<PDException> error = dumpError(load);
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, handler);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetCode(), PD_E_FLAT_FILE);
        EXPECT_EQ(error->GetText().str(), (dump_ / "kvpsm001").wstring());
    }
}
} // namespace
