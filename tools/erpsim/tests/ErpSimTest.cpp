// erpsim: commands with their exit codes, the rows and change rows they leave, and the schema work of init.

#include "ErpSim.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// Each test gets its own fresh temporary directory, exported as PLANDECK_HOME before any run, so
// all erpsim runs within one test share it and separate tests never see each other's files.
class ErpSimTest : public ::testing::Test
{
protected:
    ErpSimTest()
    {
        // mkdtemp replaces the trailing six X characters in the buffer itself, so the pattern must
        // end in exactly six X and its own characters are rewritten to the created directory's
        // name.
        std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-erpsim-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern;
        // The final 1 overwrites any PLANDECK_HOME already set by the environment or left over
        // from an earlier test.
        setenv("PLANDECK_HOME", dir_.c_str(), 1);
    }
    ~ErpSimTest() override
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        unsetenv("PLANDECK_HOME");
    }

    // A copy of the demo plant.
    std::string DemoPlant(const std::string& name = "plant.db")
    {
        // The demo script is run into a new file named within the test directory, so one test can
        // hold two separate copies, as the broken-key test does with broken.db.
        const std::string path = dir_ + "/" + name;
        std::ifstream file(PLANDECK_DEMO_SQL);
        std::stringstream sql;
        sql << file.rdbuf();
        Sql(path, sql.str());
        return path;
    }
    // An ASSERT here returns only from Sql, not from the calling test, so a failed open leaves the
    // test running with nothing written.
    static void Sql(const std::string& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // One line per schema object as type, name and its creating SQL, sorted, so two snapshots
    // compare equal only if nothing was added, dropped or altered in between; ifnull covers
    // objects stored without SQL.
    static std::string Schema(const std::string& path)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string schema;
        sqlite3_exec(
            db, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY type, name",
            [](void* text, int, char** values, char**)
            {
                *static_cast<std::string*>(text) += std::string(values[0]) + "\n";
                return 0;
            },
            &schema, nullptr);
        sqlite3_close(db);
        return schema;
    }

    struct Result
    {
        int code;
        std::string out;
        std::string err;
    };
    Result Run(std::vector<std::string> args)
    {
        std::ostringstream out, err;
        const int code = RunErpSim(args, out, err);
        return {code, out.str(), err.str()};
    }
    // Puts the company option ahead of the command word: {"changes"} runs as {"--company", "100",
    // "changes"}.
    Result Company(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--company", "100"});
        return Run(args);
    }

    std::string dir_;
};

TEST_F(ErpSimTest, AnAdjustmentSetOnTheDemoPlantShowsInTheChangeList)
{
    const std::string plant = DemoPlant();
    // The clock is fixed next, so the change stamp below is predictable.
    ASSERT_EQ(Run({"--db", plant, "init", "--company", "100"}).code, 0);
    ASSERT_EQ(Company({"clock", "set", "2024/03/05 08:00:00"}).code, 0);
    ASSERT_EQ(Company({"set", "adjustments", "ASM-1", "2027-03-10", "dutn=90"}).code, 0);
    const Result changes = Company({"changes"});
    EXPECT_EQ(changes.code, 0);
    // Only dutn was given, yet the change row shows adty and tunt too, so the change list records
    // the whole row after the update.
    EXPECT_EQ(changes.out,
              "2024/03/05 08:00:00 U kvpcd003 [\"ASM-1\",\"2027-03-10\"] cell=ASM-1 date=2027-03-10 "
              "adty=20 dutn=90 tunt=10\n");
}

TEST_F(ErpSimTest, CommandsGiveTheirExitCodesRowsAndChanges)
{
    // The file does not exist yet; init creates the database in it.
    ASSERT_EQ(Run({"--db", dir_ + "/erp.db", "init", "--company", "100"}).code, 0);
    struct Case
    {
        std::vector<std::string> args;
        int code;
        std::string out; // a part of standard output (code 0) or of standard error
    };
    // The cases run in order and build on each other: C-1 must exist before it is set or inserted
    // again, and K-1's first schedule stays open, so the second one is refused until cqua=5 is
    // given, then the delete removes K-1.
    const std::vector<Case> cases = {
        {{"clock", "set", "2024/03/05 08:00:00"}, 0, "2024/03/05 08:00:00 fixed, step 1"},
        {{"insert", "cells", "cell=C-1", "ccal=CAL", "ctyp=10"},
         0,
         "cell=C-1 dsca= ctyp=10 ccal=CAL sflt=0 tunt=20"},
        {{"get", "cells", "C-1"}, 0, "cell=C-1"},
        {{"set", "kvpcd001", "C-1", "sflt=2.5"}, 0, "sflt=2.5"},
        {{"set", "cells", "C-1", "colour=red"}, 1, "no column \"colour\""},
        {{"set", "cells", "C-1", "ctyp=ten"}, 1, "not a whole number"},
        {{"get", "cells", "C-9"}, 1, "no such row"},
        {{"insert", "cells", "cell=C-1"}, 1, "already holds the key (cell=C-1)"},
        {{"insert", "widgets", "a=1"}, 1, "no table \"widgets\""},
        {{"insert", "cells", "cell=" + std::string(10, 'z')}, 1, "outside the ids"},
        {{"insert", "production-kanbans", "kbid=K-1", "seqn=1", "orno=SO-1"}, 1, "orno must be empty"},
        {{"insert", "production-kanbans", "kbid=K-1", "seqn=1", "orno=SO-1", "orpo=1"}, 0, "orpo=1"},
        {{"insert", "schedules", "kbid=K-1", "kbsq=1", "sseq=1", "squa=5"}, 0, "squa=5"},
        {{"insert", "schedules", "kbid=K-1", "kbsq=1", "sseq=2", "squa=5"}, 1, "more than one open schedule"},
        {{"insert", "schedules", "kbid=K-1", "kbsq=1", "sseq=2", "squa=5", "cqua=5"}, 0, "cqua=5"},
        {{"history", "add", "C-1", "K-1", "1", "1", "1", "1.5"}, 0, "dutn=1.5 cdat=2024-03-05 08:00:00"},
        {{"company", "help=http://help", "language=de", "pvrc=P1"},
         0,
         "number=100 help=http://help language=de"},
        {{"fault", "add", "Q77bkvpcdSchedules.SchedulesManager", "112", "0", "--status", "3", "--count", "1"},
         0,
         ""},
        {{"fault", "add", "Q77bkvpcdSchedules.SchedulesManager", "112", "--status", "1"}, 0, ""},
        {{"fault", "add", "Q77bkvpcdSchedules.SchedulesManager:record", "153", "--status", "-1"},
         2,
         "a status is a success code"},
        {{"fault", "add", "Q77bkvpcdSchedules.SchedulesManager", "112"}, 2, "usage"},
        {{"delete", "production-kanbans", "K-1", "1"}, 0, ""},
        {{"clock", "step"}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const Case& c : cases)
    {
        const Result result = Company(c.args);
        std::string line;
        // The command is rebuilt as text only to name the failing case in the messages.
        for (const std::string& arg : c.args)
        {
            line += arg + " ";
        }
        EXPECT_EQ(result.code, c.code) << line << result.err;
        // Standard output is searched on success and standard error otherwise; an empty expected
        // text matches any output.
        EXPECT_NE((c.code == 0 ? result.out : result.err).find(c.out), std::string::npos)
            << line << result.out << result.err;
    }
    // The change list holds every accepted write, and the kanban's schedules left with it.
    const Result changes = Company({"changes"});
    // Only the action letter and table of each change are kept, dropping the date and time words
    // in front.
    std::vector<std::string> summary;
    std::istringstream lines(changes.out);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string day, time, action, table;
        words >> day >> time >> action >> table;
        summary.push_back(action + " " + table);
    }
    // The insert and set on cells give kvpcd001, the kanban gives kvkan120 and each accepted
    // schedule a kvpcd006 row; the single delete gives three rows, and refused commands, history,
    // company and fault add nothing.
    EXPECT_EQ(summary, (std::vector<std::string>{"I kvpcd001", "U kvpcd001", "I kvkan120", "I kvpcd006",
                                                 "I kvpcd006", "D kvkan120", "D kvpcd006", "D kvpcd006"}));
    EXPECT_EQ(Company({"list", "schedules"}).out, "");
    EXPECT_NE(Company({"list", "kanban-history"}).out.find("kbid=K-1 seqn=1 ktyp=30"),
              std::string::npos); // a replenishment kanban
}

TEST_F(ErpSimTest, ValuesAreStoredAsTextNeverAsSql)
{
    ASSERT_EQ(Run({"--db", dir_ + "/erp.db", "init", "--company", "100"}).code, 0);
    // A quote and a statement end inside both the key and a column value; reading it back
    // unchanged and listing afterwards shows the text was stored as given.
    const std::string evil = "x'); DROP TABLE kvpsm001;--";
    ASSERT_EQ(Company({"insert", "items", "item=" + evil, "dsca=" + evil}).code, 0);
    const Result row = Company({"get", "items", evil});
    EXPECT_EQ(row.code, 0);
    EXPECT_NE(row.out.find("dsca=" + evil), std::string::npos);
    EXPECT_EQ(Company({"list", "items"}).code, 0);
}

TEST_F(ErpSimTest, InitIsIdempotentAndRefusesBrokenKeys)
{
    const std::string plant = DemoPlant();
    ASSERT_EQ(Run({"--db", plant, "init"}).code, 0);
    const std::string once = Schema(plant);
    // The snapshot must already hold the trigger init installs, so the second comparison checks
    // that a repeat init changes nothing.
    EXPECT_NE(once.find("erp_kvpcd003_upd"), std::string::npos);
    ASSERT_EQ(Run({"--db", plant, "init"}).code, 0);
    EXPECT_EQ(Schema(plant), once);

    // The demo's line balances carry no key of their own: a duplicate is only found by init.
    const std::string broken = DemoPlant("broken.db");
    // Copies one line balance row unchanged; with no key on the table the insert succeeds and only
    // init can refuse it.
    Sql(broken, "INSERT INTO kvpcd005 SELECT * FROM kvpcd005 LIMIT 1");
    const Result refused = Run({"--db", broken, "init"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("kvpcd005"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("(cell, item, lbid)"), std::string::npos) << refused.err;
    EXPECT_EQ(Schema(broken).find("erp_change"), std::string::npos); // nothing of it stayed

    // An empty file becomes a complete ERP database.
    ASSERT_EQ(Run({"--db", dir_ + "/empty.db", "init"}).code, 0);
    // A file with nothing in it gets the ERP tables, not just the change machinery.
    EXPECT_NE(Schema(dir_ + "/empty.db").find("table kvkan110"), std::string::npos);
}

TEST_F(ErpSimTest, InitFillsTheCompletedQuantitiesOnce)
{
    const std::string plant = DemoPlant();
    ASSERT_EQ(Run({"--db", plant, "init", "--company", "100"}).code, 0);
    sqlite3* db = nullptr;
    sqlite3_open(plant.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    // Counts kanbans whose qtcp differs from the sum of their schedules' cqua; total() gives 0.0
    // where a kanban has no schedules, so those must hold qtcp 0 to pass.
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM kvkan120 k WHERE qtcp <> (SELECT total(cqua) FROM kvpcd006 s"
                       " WHERE s.kbid = k.kbid AND s.kbsq = k.seqn)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_EQ(Company({"changes"}).out, ""); // the schema's own work is no change of the ERP's data
}

} // namespace
