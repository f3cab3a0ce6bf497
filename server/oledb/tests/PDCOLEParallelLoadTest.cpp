// A load that builds rows on several threads gives the model, the log and the failures of a load
// row by row: a plant of several batches per table, loaded both ways and compared.
#include "model/tests/support/LogCapture.h"
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/PDThread.h"
#include "oledb/PDCOLEClass.h"

#include "com/Utf.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HMMemoryPool.h"
#include "halcyn/tests/PoolUnderSanitizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// 3,000 items, production kanbans on cell C1 (every tenth for the order, every fourth under the
// kanban before it), 2,500 supplier kanbans (a few with a start date that is no date, which is
// logged) and 3,600 schedules, more than one per day and kanban: more rows than a batch holds.
constexpr const char* plantRows = R"sql(
    INSERT INTO kvcom010 VALUES ('ONE');
    INSERT INTO kvpcd001 VALUES ('C1', 'Mixed', 'ONE', 10, 5, 10);
    INSERT INTO kvpcd005 VALUES (NULL, 'A', '2027-03-01', NULL, 10, 10.1, 20, 20, 2, 'C1');
    INSERT INTO kvkan250 VALUES ('SO1', 1, '2027-03-24');
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)
    INSERT INTO kvpsm001 SELECT printf('I%04d', i), 'Item ' || i, 10, 'W' || (i % 7), 8, 10 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)
    INSERT INTO kvkan120 SELECT printf('K%05d', i), 1, 20, printf('I%04d', (i * 7) % 3000), 'W' || (i % 5),
        10 + i % 9, '2027-03-16', '2027-03-18', 'C1', CASE i % 3 WHEN 0 THEN 'MAT' END,
        CASE i % 4 WHEN 1 THEN printf('K%05d', i - 1) END, CASE i % 4 WHEN 1 THEN 1 ELSE 0 END,
        10 + 10 * (i % 2), 10 + 10 * (i % 2), CASE i % 10 WHEN 0 THEN 'SO1' END,
        CASE i % 10 WHEN 0 THEN 1 END, 20 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2499)
    INSERT INTO kvkan110 SELECT printf('S%05d', i), 1, printf('I%04d', i % 3000), 'RAW', 100,
        CASE i % 700 WHEN 3 THEN '?' ELSE '2027-03-10' END, '2027-03-15', 'SUPP' || (i % 4), 50, 'SUP',
        '2027-03-11', '2027-03-15 09:15:00', '2027-03-10 07:30:00', printf('K%05d', i % 3000), 1, 20,
        '2027-03-14', 40, 'PO-' || i, i % 5 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3599)
    INSERT INTO kvpcd006 SELECT 'C1', i, printf('2027-03-%02d', 10 + i % 15), printf('K%05d', i % 3000), 1,
        1.5 + i % 4, 10, 1 + i % 2, 'A', 5.0 + i % 3, i % 3, i / 3000 + 1 FROM n;
)sql";

// The threads of the loads in one test; a load per core again after it.
struct LoadThreads
{
    explicit LoadThreads(unsigned prmThreads) { PDCOLEClass::SetLoadThreads(prmThreads); }
    ~LoadThreads() { PDCOLEClass::SetLoadThreads(0); }
};

std::string ReadFile(const fs::path& prmPath)
{
    std::ifstream file(prmPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the flat-file dump does not show: the order of every relation list, and the sums.
std::string Relations(PDOLEDBDatabase& prmDatabase)
{
    std::ostringstream text;
    for (PDProductionCell* cellP : *prmDatabase.GetProductionCellIndexP())
    {
        text << WideToUtf8(cellP->GetCellId().str()) << ":";
        for (const PDSchedule* scheduleP : cellP->GetSchedulePV())
            text << " " << WideToUtf8(scheduleP->GetProductionKanbanP()->GetKanbanId().str()) << "/"
                 << scheduleP->GetSeqNo();
        text << "\n";
    }
    for (PDItem* itemP : *prmDatabase.GetItemIndexP())
    {
        text << WideToUtf8(itemP->GetCode().str()) << ":";
        for (const PDKanban* kanbanP : itemP->GetKanbanPV())
            text << " " << WideToUtf8(kanbanP->GetKanbanId().str());
        text << "\n";
    }
    for (PDKanban* kanbanP : *prmDatabase.GetKanbanKeyIndexP())
    {
        if (auto* productionP = dynamic_cast<PDProductionKanban*>(kanbanP))
            text << WideToUtf8(kanbanP->GetKanbanId().str()) << " "
                 << productionP->GetCompletedQuantity().Value() << " " << productionP->GetSchedulePV().size()
                 << "\n";
    }
    return text.str();
}

// The log without the stacks of the exceptions, which show the thread that built the row.
std::wstring WithoutStacks(const std::wstring& prmLog)
{
    std::wistringstream lines(prmLog);
    std::wstring kept;
    for (std::wstring line; std::getline(lines, line);)
    {
        if (line.rfind(L"Stack:", 0) != 0)
            kept += line + L"\n";
    }
    return kept;
}

struct Outcome
{
    std::string failure;
    std::map<std::string, std::string> dump;
    std::string relations;
    std::wstring log;
};

Outcome LoadWith(unsigned prmThreads, const std::string& prmChanges)
{
    LoadThreads threads(prmThreads);
    OLEDBTestPlant plant;
    plant.Sql(plantRows);
    plant.Sql(prmChanges);
    TempFolder dumpFolder;
    Outcome outcome;
    LogCapture log(2);
    OLEDBLoad load = plant.Load(L"[DatabaseDump]\nFlatFileDirectory=" + dumpFolder.Path().wstring() + L"\n");
    outcome.log = WithoutStacks(log.Text());
    if (!load.Succeeded())
    {
        outcome.failure = load.Failure();
        for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
        {
            outcome.failure += ' ';
            outcome.failure += std::to_string(load.Count(clsId));
        }
        return outcome;
    }
    load.databaseP->DumpFlatFiles();
    for (const fs::directory_entry& entry : fs::directory_iterator(dumpFolder.Path()))
        outcome.dump[entry.path().filename().string()] = ReadFile(entry.path());
    outcome.relations = Relations(*load.databaseP);
    return outcome;
}

// A load that went through, with the model and the log of the load row by row.
void ExpectLoadedAsSerial(const Outcome& prmOutcome, const Outcome& prmSerial)
{
    ASSERT_EQ(prmOutcome.failure, "");
    EXPECT_EQ(prmOutcome.dump, prmSerial.dump);
    EXPECT_EQ(prmOutcome.relations, prmSerial.relations);
    EXPECT_EQ(prmOutcome.log, prmSerial.log);
}

TEST(PDCOLEParallelLoadTest, SeveralThreadsLoadWhatOneLoads)
{
    const Outcome serial = LoadWith(1, "");
    ASSERT_EQ(serial.failure, "");
    ASSERT_EQ(serial.dump.size(), 12u);
    EXPECT_NE(serial.log.find(L"Unable to convert Start Date :S00703"), std::wstring::npos);
    // Up to 7 tables read ahead on connections of their own with 8 threads, fewer with fewer.
    for (const unsigned threads : {2u, 5u, 8u})
    {
        SCOPED_TRACE(threads);
        ExpectLoadedAsSerial(LoadWith(threads, ""), serial);
    }
}

// Where the system gives the load fewer threads than it asks for, or none beside its own, the
// caller does the rest: the model and the log are those of a load row by row.
TEST(PDCOLEParallelLoadTest, ALoadThatGetsFewerThreadsLoadsWhatOneLoads)
{
    const Outcome serial = LoadWith(1, "");
    ASSERT_EQ(serial.failure, "");
    struct StartsLeft
    {
        explicit StartsLeft(std::size_t prmStarts) { PDThread::SetStartsLeft(prmStarts); }
        ~StartsLeft() { PDThread::SetStartsLeft(PDThread::theUnlimited); }
    };
    // None; fewer than the read-aheads; the read-aheads and some of a table's workers; all but a few.
    for (const std::size_t starts : {0u, 1u, 3u, 8u, 10u, 20u})
    {
        SCOPED_TRACE(starts);
        const StartsLeft left(starts);
        ExpectLoadedAsSerial(LoadWith(8, ""), serial);
    }
}

// Memory that runs out on a thread of the load, wherever it does, fails the load with what it was
// loading, or costs it no more than a worker; nothing escapes a thread, and the next load is whole.
// Each load here refuses one block of its threads, a later one each time, until one is never asked.
TEST(PDCOLEParallelLoadTest, MemoryThatRunsOutOnALoadThreadFailsTheLoadSayingWhatItLoaded)
{
    SKIP_WHERE_THE_POOL_SERVES_NO_NEW();
    const Outcome serial = LoadWith(1, "");
    ASSERT_EQ(serial.failure, "");
    std::set<std::string> failures;
    for (std::size_t nth = 1;; nth += nth / 4 + 1)
    {
        SCOPED_TRACE(nth);
        HMMemoryPool::FailCountedBlock(nth);
        const Outcome outcome = LoadWith(8, "");
        const bool refused = HMMemoryPool::GetCountedBlocksLeft() == 0;
        HMMemoryPool::FailCountedBlock(0);
        if (outcome.failure.empty())
        {
            ExpectLoadedAsSerial(outcome, serial);
            if (!refused)
                break;
            continue;
        }
        EXPECT_TRUE(refused) << outcome.failure;
        const std::string expected = "PDException 8007000e: Not enough memory to ";
        EXPECT_EQ(outcome.failure.substr(0, expected.size()), expected) << outcome.failure;
        // Without the counts of the tables.
        failures.insert(outcome.failure.substr(0, outcome.failure.find_last_not_of("0123456789 ") + 1));
    }
    // The memory ran out in more than one table.
    EXPECT_GE(failures.size(), 3u) << ::testing::PrintToString(failures);
    ExpectLoadedAsSerial(LoadWith(8, ""), serial);
}

// The first bad row in table order ends the load, with its own message, the rows before it loaded,
// though later rows may have been built first on other threads.
TEST(PDCOLEParallelLoadTest, TheFirstBadRowEndsTheLoadAsInALoadRowByRow)
{
    const char* const cases[] = {
        // A repeated key, then a row naming no item.
        "INSERT INTO kvkan120 SELECT * FROM kvkan120 WHERE kbid = 'K02500';"
        "UPDATE kvkan110 SET item = 'NONE' WHERE kbid = 'S02400';",
        // A value that does not convert, in the third batch of the schedules; a bad row after it.
        "UPDATE kvpcd006 SET flln = 'x' WHERE pono = 2100;"
        "UPDATE kvpcd006 SET kbid = 'NONE' WHERE pono = 3500;",
        // A row naming no item in the first rows of the items' referrers.
        "UPDATE kvkan120 SET item = 'NONE' WHERE kbid = 'K00001';",
    };
    for (const char* changes : cases)
    {
        SCOPED_TRACE(changes);
        const Outcome serial = LoadWith(1, changes);
        ASSERT_NE(serial.failure, "");
        for (const unsigned threads : {4u, 8u})
        {
            const Outcome parallel = LoadWith(threads, changes);
            EXPECT_EQ(parallel.failure, serial.failure);
            EXPECT_EQ(parallel.log, serial.log);
        }
    }
}

// The load reads its large tables on connections of their own, all in one snapshot: a commit between
// the first connection's start (the calendars' table) and the items' start sends the load back to
// begin again, so the model has the commit in both tables; one at every try ends the load.
TEST(PDCOLEParallelLoadTest, ACommitBetweenTheConnectionsStartsIsSeenByEveryTableOrNone)
{
    LoadThreads threads(4);
    OLEDBTestPlant plant;
    plant.Sql("INSERT INTO kvpsm001 VALUES ('I1', 'Item one', 10, 'W1', 8, 10)");
    BuildSqlite(plant.File(), "PRAGMA journal_mode=WAL");
    int starts = 0;
    PDOLEDBDatabase::SetBetweenSnapshotStarts(
        [&]
        {
            if (++starts == 1)
                BuildSqlite(plant.File(), "INSERT INTO kvcom010 VALUES ('LATE');"
                                          "INSERT INTO kvpsm001 VALUES ('I2', 'Item two', 10, 'W1', 8, 10)");
        });
    OLEDBLoad load = plant.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(load.Count(PD_CLASS_ITEM), 2);
    EXPECT_EQ(load.Count(PD_CLASS_CALENDAR), 1);

    PDOLEDBDatabase::SetBetweenSnapshotStarts(
        [&] { BuildSqlite(plant.File(), "INSERT INTO kvcom010 VALUES ('X')"); });
    load = plant.Load();
    PDOLEDBDatabase::SetBetweenSnapshotStarts(nullptr);
    ASSERT_TRUE(load.error) << load.Failure();
    EXPECT_EQ(
        load.error->GetText().str(),
        L"Error starting the load's read transaction\nError Description:The connections could not begin "
        L"reading one snapshot of the database: it changed while they began, 5 times running.\n"
        L"Error Message:" +
            HResultMessage(E_FAIL) + L"\n");
    EXPECT_EQ(load.Count(PD_CLASS_ITEM), 0);
}

// A connection the load opens beside the database's own that fails ends the load before any table
// is read, with the connection's failure.
TEST(PDCOLEParallelLoadTest, AReadConnectionThatCannotBeOpenedEndsTheLoad)
{
    LoadThreads threads(4);
    OLEDBTestPlant plant;
    plant.Sql("INSERT INTO kvpsm001 VALUES ('I1', 'Item one', 10, 'W1', 8, 10)");
    PDOLEDBDatabase database;
    auto configP = std::make_shared<HCConfigFile>();
    configP->LoadFromText(plant.Settings());
    database.GetMetaP()->SetConfigFile(configP);
    database.Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    database.CreateClasses();
    // The database's connection keeps the file it opened; a new one finds no database there.
    fs::rename(plant.File(), plant.File().string() + ".gone");
    std::ofstream(plant.File()) << "no tables here, but long enough to be read as a header by the library\n";
    try
    {
        database.Load();
        FAIL() << "the load went through";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetText().str(),
                  L"Error opening ADO Connection\nConnection Parameter:" + plant.ConnectionString() +
                      L"\nError Description:file is not a database: \"" + plant.File().wstring() +
                      L"\"\nError Message:" + HResultMessage(E_FAIL) + L"\n");
    }
    EXPECT_EQ(database.GetObjectCount(PD_CLASS_ITEM), 0);
}
} // namespace
