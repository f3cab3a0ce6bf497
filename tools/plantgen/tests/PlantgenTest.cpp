/*
 * Tests the plant generator through the SQLite files it writes. The tests cover repeatable output
 * for one seed, the demo checks on the demo plant and on generated plants of several sizes and
 * calendars, and the options it refuses. A fixture builds one larger plant for its whole suite and
 * checks its content with SQL. Each test opens its own connection to that file. Queries are
 * written to return the rows that break a rule, so most expectations compare the joined result
 * with an empty string.
 */
#include "Generator.h"
#include "SqliteWriter.h"

#include "PlantTestSupport.h"
#include "ado/tests/AdoTestSupport.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace plantgen;

namespace
{

// Only these three fields are set; start and days keep the defaults of Options unless a test
// overrides them afterwards.
Options Sized(int cells, int kanbans, uint64_t seed = 1)
{
    Options options;
    options.cells = cells;
    options.kanbans = kanbans;
    options.seed = seed;
    return options;
}

// Generates and writes in one step. A later call with the same name writes over the earlier file.
std::filesystem::path WriteFile(const TempFolder& folder, const std::string& name, const Options& options)
{
    const std::filesystem::path file = folder.Path() / name;
    WriteSqlite(Generate(options), file);
    return file;
}

// Reads the whole file in binary mode, so two files compare equal only when every byte matches.
std::string Bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<ADODB::Connection> Open(const std::filesystem::path& file)
{
    return OpenConnection(SqliteConnectionString(file));
}

// Reads the first field of the first row. ChangeType to VT_R8 lets COUNT and MAX(LENGTH) results
// be compared with ints and size_t alike, and a failed conversion is reported with the SQL that
// produced it.
double Number(ADODB::Connection& connection, const std::wstring& sql)
{
    const auto recordset = connection.Execute(sql, nullptr, ADODB::adCmdText);
    Variant value = recordset->Fields().Item(0).Value();
    EXPECT_EQ(value.ChangeType(VT_R8), S_OK) << WideToUtf8(sql);
    return value.dblVal;
}

// At most the first 20 rows are joined, each ending in a newline, so a failing query's message
// stays readable. No rows give "", which is what the callers expect.
std::string Joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (size_t i = 0; i < rows.size() && i < 20; ++i)
    {
        text += rows[i] + "\n";
    }
    return text;
}

// The first and second files are written with seed 42, but second.db first held a seed-43 plant.
// Equal bytes therefore show that the output is repeatable and that nothing of the earlier file
// remains.
TEST(PlantgenFile, SameOptionsGiveTheSameFileAndAnotherSeedAnotherPlant)
{
    TempFolder folder;
    const auto first = WriteFile(folder, "first.db", Sized(3, 300, 42));
    // Written over a file that held another plant: the old content must not show through.
    WriteFile(folder, "second.db", Sized(3, 300, 43));
    const auto second = WriteFile(folder, "second.db", Sized(3, 300, 42));
    const auto other = WriteFile(folder, "other.db", Sized(3, 300, 43));

    EXPECT_EQ(Bytes(first), Bytes(second));
    const std::wstring kanbans = L"SELECT kbid, seqn, kbst, stdt, kbqt FROM kvkan120";
    EXPECT_NE(RowsOf(*Open(first), kanbans), RowsOf(*Open(other), kanbans));
    // The writer must leave no file of this name beside the one it wrote.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "second.db.building"));
}

TEST(PlantgenChecks, TheDemoPlantPassesItsChecks)
{
    TempFolder folder;
    // PLANDECK_SOURCE_DIR is a string literal pasted in front of the relative path at compile
    // time.
    std::ifstream in(PLANDECK_SOURCE_DIR "/demo/plant.sql");
    std::ostringstream sql;
    sql << in.rdbuf();
    BuildSqlite(folder.Path() / "demo.db", sql.str());
    EXPECT_EQ(Joined(FailedChecks(*Open(folder.Path() / "demo.db"))), "");
}

// Each case builds a plant with its own size, seed, start day and length. It then runs the demo
// checks, checks the table counts against the options, and checks that the keys fit the ERP's
// field lengths.
TEST(PlantgenChecks, GeneratedPlantsPassTheDemoChecks)
{
    struct Case
    {
        const char* what;
        Options options;
        const char* start;
        int days;
    };
    const Case cases[] = {
        {"the demo's size", Sized(3, 80), "2027-03-01", 42},
        {"a last group of one cell", Sized(4, 100, 7), "2027-03-01", 42},
        {"a last group of two cells", Sized(5, 125, 9), "2027-03-01", 42},
        {"two weeks from a Saturday", Sized(3, 75, 3), "2027-03-06", 14},
        {"over a leap day", Sized(3, 300, 4), "2024-02-19", 21},
        {"many kanbans a cell over months", Sized(9, 4000, 5), "2027-01-04", 120},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        // The cases are const, so the options are copied before start and days are set. ParseDay
        // is dereferenced without a check, so each start text must be a valid day.
        Options options = c.options;
        options.start = *ParseDay(c.start);
        options.days = c.days;
        // Every case writes plant.db again in the same folder. The connection opened below is the
        // only one on that file within the iteration.
        const auto file = WriteFile(folder, "plant.db", options);
        const auto connection = Open(file);
        EXPECT_EQ(Joined(FailedChecks(*connection)), "") << c.what;
        // The count of kvkan120 rows must equal the kanbans asked for, and the count of kvpcd001
        // rows the cells asked for.
        EXPECT_EQ(Number(*connection, L"SELECT COUNT(*) FROM kvkan120"), options.kanbans) << c.what;
        EXPECT_EQ(Number(*connection, L"SELECT COUNT(*) FROM kvpcd001"), options.cells) << c.what;
        // Keys within the ERP's field lengths.
        const struct
        {
            const wchar_t* sql;
            size_t most;
        } keys[] = {
            {L"SELECT MAX(LENGTH(kbid)) FROM (SELECT kbid FROM kvkan120 UNION SELECT kbid FROM kvkan110)",
             KeyLength::kanbanId},
            {L"SELECT MAX(LENGTH(cell)) FROM kvpcd001", KeyLength::cell},
            {L"SELECT MAX(LENGTH(item)) FROM kvpsm001", KeyLength::item},
            {L"SELECT MAX(LENGTH(ccal)) FROM kvcom010", KeyLength::calendar},
            {L"SELECT MAX(LENGTH(sono)) FROM kvkan250", KeyLength::order},
            {L"SELECT MAX(LENGTH(puor)) FROM kvkan110", KeyLength::order},
        };
        // Each query returns the longest key in its column. Kanban ids are taken from both the
        // production and the supplier tables through one UNION.
        for (const auto& key : keys)
        {
            EXPECT_LE(Number(*connection, key.sql), key.most) << c.what << ": " << WideToUtf8(key.sql);
        }
    }
}

// Each case breaks one limit and keeps the others valid. With 4 cells, 25 kanbans a cell need 100,
// so 99 is one short; 13 days is one short of two weeks.
TEST(PlantgenOptions, RefusesPlantsItCannotMake)
{
    const struct
    {
        const char* what;
        int cells, kanbans, days;
    } cases[] = {
        {"two cells", 2, 100, 42},
        {"fewer than 25 kanbans a cell", 4, 99, 42},
        {"under two weeks", 3, 300, 13},
        {"over ten years", 3, 300, kMaximumDays + 1},
    };
    for (const auto& c : cases)
    {
        // Sized keeps seed 1, and days is set afterwards because Sized leaves it at its default.
        Options options = Sized(c.cells, c.kanbans);
        options.days = c.days;
        EXPECT_THROW(Generate(options), std::invalid_argument) << c.what;
    }
}

// One plant of two groups, shared by the tests that look at its content.
class GeneratedPlant : public testing::Test
{
protected:
    // The plant is generated and written once for the suite, because 3000 kanbans over 6 cells
    // takes time to build. Both objects live in static raw pointers until TearDownTestSuite.
    static void SetUpTestSuite()
    {
        folder_ = new TempFolder;
        plant_ = new Plant(Generate(Sized(6, 3000, 11)));
        WriteSqlite(*plant_, folder_->Path() / "plant.db");
    }
    static void TearDownTestSuite()
    {
        // The plant is deleted before the folder, whose removal takes plant.db with it.
        delete plant_;
        delete folder_;
    }
    // Each test gets a fresh connection, so no state left by one test's queries reaches the next.
    void SetUp() override { connection_ = Open(folder_->Path() / "plant.db"); }

    std::vector<std::string> Rows(const std::wstring& sql) { return RowsOf(*connection_, sql); }
    double Value(const std::wstring& sql) { return Number(*connection_, sql); }
    // Quotes the board date as an SQL text literal, such as '2027-03-17', for comparison with date
    // columns.
    static std::wstring BoardDate() { return Utf8ToWide("'" + DayText(plant_->boardDate) + "'"); }

    static TempFolder* folder_;
    static Plant* plant_;
    std::shared_ptr<ADODB::Connection> connection_;
};

TempFolder* GeneratedPlant::folder_ = nullptr;
Plant* GeneratedPlant::plant_ = nullptr;

// Each share is a ratio or the AVG of a 0/1 comparison, and must fall in its closed range. For
// example, AVG(kbst = 10) over 10 kanbans of which 3 are empty gives 0.3, inside [0.25, 0.45].
TEST_F(GeneratedPlant, KeepsTheDemoPlantsMix)
{
    // Kept in parentheses so that it can stand as a denominator after "/" in the queries below.
    const std::wstring production = L"(SELECT COUNT(*) FROM kvkan120)";
    const struct
    {
        const char* what;
        std::wstring share;
        double low, high;
    } shares[] = {
        {"supplier kanbans", L"SELECT COUNT(*) * 1.0 / " + production + L" FROM kvkan110", 0.28, 0.32},
        {"kanbans with a parent",
         L"SELECT ((SELECT COUNT(*) FROM kvkan120 WHERE pksq <> 0) + (SELECT COUNT(*) FROM kvkan110 WHERE "
         L"pksq <> 0))"
         L" * 1.0 / (" +
             production + L" + (SELECT COUNT(*) FROM kvkan110))",
         0.13, 0.20},
        {"sales-order lines", L"SELECT COUNT(*) * 1.0 / " + production + L" FROM kvkan250", 0.06, 0.09},
        {"empty", L"SELECT AVG(kbst = 10) FROM kvkan120", 0.25, 0.45},
        {"released", L"SELECT AVG(kbst = 20) FROM kvkan120", 0.20, 0.35},
        {"in process", L"SELECT AVG(kbst = 30) FROM kvkan120", 0.03, 0.09},
        {"completed", L"SELECT AVG(kbst = 40) FROM kvkan120", 0.22, 0.38},
        {"one-time", L"SELECT AVG(type = 20) FROM kvkan120", 0.25, 0.35},
        {"on hold", L"SELECT AVG(hold = 10) FROM kvkan120", 0.05, 0.13},
        {"late", L"SELECT AVG(kbst = 20 AND hold = 20 AND stdt < " + BoardDate() + L") FROM kvkan120", 0.02,
         0.07},
        {"temporary", L"SELECT AVG(kbct = 20) FROM kvkan120", 0.03, 0.10},
        {"no-fill", L"SELECT AVG(kbct = 30) FROM kvkan120", 0.03, 0.10},
        {"category 40", L"SELECT AVG(kbct = 40) FROM kvkan120", 0.03, 0.10},
        {"without a cell", L"SELECT AVG(cell IS NULL) FROM kvkan120", 0.02, 0.06},
        {"schedules a kanban", L"SELECT COUNT(*) * 1.0 / " + production + L" FROM kvpcd006", 0.95, 1.1},
        {"items a kanban", L"SELECT COUNT(*) * 1.0 / " + production + L" FROM kvpsm001", 0.2, 0.3},
    };
    // Each value is printed with its range when it falls outside, so one failing share names
    // itself.
    for (const auto& share : shares)
    {
        const double value = Value(share.share);
        EXPECT_TRUE(share.low <= value && value <= share.high)
            << share.what << ": " << value << " not in [" << share.low << ", " << share.high << "]";
    }
    // Every cell has its share of the kanbans, its staffing change and line balances for it.
    EXPECT_EQ(Joined(Rows(L"SELECT p.cell, COUNT(*) FROM kvpcd001 p JOIN kvkan120 k ON k.cell = p.cell"
                          L" GROUP BY p.cell HAVING COUNT(*) NOT BETWEEN 300 AND 750")),
              "");
    // A cell is listed when its kvpcd002 rows hold anything but exactly two distinct noop values,
    // or when it has no kvpcd003 row.
    EXPECT_EQ(
        Joined(Rows(
            L"SELECT p.cell FROM kvpcd001 p WHERE (SELECT COUNT(DISTINCT noop) FROM kvpcd002 r"
            L" WHERE r.cell = p.cell) <> 2 OR (SELECT COUNT(*) FROM kvpcd003 j WHERE j.cell = p.cell) = 0")),
        "");
    // With 3000 kanbans over 6 cells the average is 500, well inside the 300 to 750 allowed above.
    // Here each cell needs at least two distinct nofp values in kvpcd005.
    EXPECT_EQ(Joined(Rows(L"SELECT p.cell FROM kvpcd001 p WHERE (SELECT COUNT(DISTINCT nofp) FROM kvpcd005 b"
                          L" WHERE b.cell = p.cell) < 2")),
              "");
}

TEST_F(GeneratedPlant, SchedulesTakeTheStaffingsLineBalanceAndTheDurationRule)
{
    // The line balance the cell chooses on the day: the one in force for the operators per flow
    // line, else the default (on multi-model cells among the item's own).
    EXPECT_EQ(
        Joined(Rows(
            L"SELECT s.kbid, s.kbsq, s.sseq, s.sdat, s.lbid FROM kvpcd006 s"
            L" JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq"
            L" JOIN kvpcd001 p ON p.cell = s.cell"
            L" JOIN kvpcd002 r ON r.cell = s.cell AND r.efdt <= s.sdat"
            L"  AND s.sdat <= COALESCE(r.exdt, '9999-12-31')"
            L" WHERE s.lbid IS NOT COALESCE("
            L"  (SELECT b.lbid FROM kvpcd005 b WHERE b.cell = s.cell AND (p.ctyp = 10 OR b.item = k.item)"
            L"    AND b.efdt <= s.sdat AND s.sdat <= COALESCE(b.exdt, '9999-12-31')"
            L"    AND b.nofp = MAX(1, (r.noop + r.nofl - 1) / r.nofl) ORDER BY b.rowid LIMIT 1),"
            L"  (SELECT b.lbid FROM kvpcd005 b WHERE b.cell = s.cell AND (p.ctyp = 10 OR b.item = k.item)"
            L"    AND b.dflb = 10 ORDER BY b.rowid LIMIT 1))")),
        "");
    // Hours of (quantity - 1) takts, one cycle and the set-up time of the assignment in force.
    const std::wstring minutes = L"(CASE b.tunt WHEN 20 THEN 1 ELSE 60 END)";
    // This FROM clause is shared by the duration check and the count below. It joins each schedule
    // to its kanban, cell, the line balance it names and the assignment in force on its day.
    const std::wstring joined =
        L" FROM kvpcd006 s JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq"
        L" JOIN kvpcd001 p ON p.cell = s.cell"
        L" JOIN kvpcd005 b ON b.cell = s.cell AND b.lbid = s.lbid AND (p.ctyp = 10 OR b.item = k.item)"
        L" JOIN kvpcd004 a ON a.cell = s.cell AND a.item = k.item AND a.efdt <= s.sdat"
        L"  AND s.sdat <= COALESCE(a.exdt, '9999-12-31')";
    // dutn is in hours and is compared in minutes. A tunt of 20 counts as minutes, any other as
    // hours. For example, squa 5, takt 2 min, cycle 6 min and a set-up of 0.5 in hours give 4*2 +
    // 6 + 30 = 44 minutes, so dutn must be within 0.01 minute of 44/60. A schedule whose own tunt
    // is not 10 is listed as well.
    EXPECT_EQ(Joined(Rows(L"SELECT s.kbid, s.kbsq, s.sseq, s.dutn, s.tunt" + joined +
                          L" WHERE s.tunt <> 10 OR ABS(s.dutn * 60 - (MAX(s.squa - 1, 0) * b.takt * " +
                          minutes + L" + b.cycl * " + minutes +
                          L" + a.stme * (CASE a.tunt WHEN 20 THEN 1 ELSE 60 END))) > 0.01")),
              "");
    // The joined count must equal the count of all schedules. Without this, schedules that the
    // joins leave out would pass the duration check unseen.
    EXPECT_EQ(Value(L"SELECT COUNT(*)" + joined), Value(L"SELECT COUNT(*) FROM kvpcd006"));
}

TEST_F(GeneratedPlant, WorkLiesOnEitherSideOfTheBoardDate)
{
    // The board date is fixed by this suite's options and seed 11, and the fault queries below are
    // placed around it.
    EXPECT_EQ(DayText(plant_->boardDate), "2027-03-17");
    const std::wstring board = BoardDate();
    const struct
    {
        const char* what;
        std::wstring sql;
    } faults[] = {
        {"completed on or after the board date",
         L"SELECT kbid, kbsq, sdat FROM kvpcd006 WHERE cqua > 0 AND sdat >= " + board},
        {"open before the board date and not late",
         L"SELECT s.kbid, s.kbsq FROM kvpcd006 s JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq"
         L" WHERE s.cqua = 0 AND s.sdat < " +
             board + L" AND k.kbst <> 20"},
        {"in process without work done before and open work on the board date",
         L"SELECT kbid, seqn FROM kvkan120 k WHERE kbst = 30 AND ("
         L" NOT EXISTS (SELECT 1 FROM kvpcd006 s WHERE s.kbid = k.kbid AND s.kbsq = k.seqn AND s.cqua > 0"
         L"  AND s.cqua = s.squa AND s.sdat < " +
             board +
             L")"
             L" OR NOT EXISTS (SELECT 1 FROM kvpcd006 s WHERE s.kbid = k.kbid AND s.kbsq = k.seqn AND s.cqua "
             L"= 0"
             L"  AND s.sdat = " +
             board + L"))"},
        {"empty but on a flow line, or released and off the lines",
         L"SELECT s.kbid, s.kbsq FROM kvpcd006 s JOIN kvkan120 k ON k.kbid = s.kbid AND k.seqn = s.kbsq"
         L" WHERE (k.kbst = 10) <> (s.flln = 0) OR (s.flln = 0) <> (s.pono = 0)"},
        {"two schedules at one place of a flow line",
         L"SELECT cell, sdat, flln, pono FROM kvpcd006 WHERE flln > 0 GROUP BY cell, sdat, flln, pono HAVING "
         L"COUNT(*) > 1"},
        {"due before its start", L"SELECT kbid, seqn FROM kvkan120 WHERE endt < stdt"},
        {"a part due after its parent starts", L"SELECT c.kbid FROM kvkan120 c JOIN kvkan120 p ON p.kbid = "
                                               L"c.pkid AND p.seqn = c.pksq WHERE c.endt > p.stdt"
                                               L" UNION SELECT c.kbid FROM kvkan110 c JOIN kvkan120 p ON "
                                               L"p.kbid = c.pkid AND p.seqn = c.pksq WHERE c.endt > p.stdt"},
        {"delivered before the kanban is due", L"SELECT o.sono, o.spno FROM kvkan250 o JOIN kvkan120 k ON "
                                               L"k.orno = o.sono AND k.orpo = o.spno WHERE o.ddat < k.endt"},
        {"a sales-order line without its kanban",
         L"SELECT sono, spno FROM kvkan250 o WHERE NOT EXISTS (SELECT 1 FROM kvkan120 k WHERE k.orno = "
         L"o.sono AND k.orpo = o.spno)"},
        {"supplier kanban received or not as its status says",
         L"SELECT kbid, seqn FROM kvkan110 WHERE (kbst = 50) <> (rcdt <> '1970-01-01 00:00:00')"
         L" OR (kbst = 10) <> (rldt = '1970-01-01 00:00:00') OR (kbst IN (40, 50)) <> (esdt IS NOT NULL)"
         L" OR (kbst = 10) <> (puor IS NULL)"},
    };
    // Every query lists rows that break its rule, and the fault's name is printed with the first
    // 20 of them.
    for (const auto& fault : faults)
    {
        EXPECT_EQ(Joined(Rows(fault.sql)), "") << fault.what;
    }
}

} // namespace
