/*
 * Tests the ADO layer's SQLite provider on a database file that each test builds anew in a
 * temporary folder and opens through a connection string. The tests cover mapping by stored value,
 * including per row in a column with no declared type, column lookup by name and position, error
 * messages, closed-object errors, snapshots and joint starts of transactions across connections,
 * and how opening refuses missing, foreign or writable-by-others files. The provider's connection
 * refuses writes, as the UPDATE case shows, so tests that must change the file do it through
 * BuildSqlite while the connection stays open.
 */
#include "ado/Ado.h"
#include "ado/tests/AdoTestSupport.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace ADODB;

namespace
{

class SqliteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        file_ = folder_.Path() / "plant.db";
        // kanban has declared types; loose has none, so each of its rows keeps the kind of value
        // that was inserted. 5000000000 lies beyond 32 bits on purpose.
        BuildSqlite(file_, R"sql(
            CREATE TABLE kanban (Code TEXT, Quantity INTEGER, Weight REAL, Note TEXT);
            INSERT INTO kanban VALUES ('K-1', 10, 1.5, 'first'), ('K-2', 20, 2.5, NULL),
                                      ('K-3', 30, 3.5, 'Größe');
            CREATE TABLE loose (v);
            INSERT INTO loose VALUES (7), (4.25), ('seven'), (NULL), (5000000000);
        )sql");
        connection_ = OpenConnection(SqliteConnectionString(file_));
    }

    std::shared_ptr<Recordset> Run(const wchar_t* sql)
    {
        return connection_->Execute(sql, nullptr, adCmdText);
    }

    Variant First(const wchar_t* sql) { return Run(sql)->Fields().Item(0).Value(); }

    TempFolder folder_;
    std::filesystem::path file_;
    std::shared_ptr<Connection> connection_;
};

TEST_F(SqliteTest, MapsValuesByWhatTheyHold)
{
    // The limits match the PostgreSQL tests: 2147483647 still maps to an integer Variant and
    // 2147483648 becomes Real. CAST(12 AS TEXT) reads as the text "12", because the value is
    // judged by what it holds, not by how it looks.
    const struct
    {
        const wchar_t* sql;
        Variant expected;
    } cases[] = {
        {L"SELECT 42", Variant(42)},
        {L"SELECT -2147483648", Variant(static_cast<int32_t>(-2147483647 - 1))},
        {L"SELECT 2147483647", Variant(2147483647)},
        {L"SELECT 2147483648", Real(2147483648.0)},
        {L"SELECT -3000000000", Real(-3000000000.0)},
        {L"SELECT 2.5", Real(2.5)},
        {L"SELECT 1e300", Real(1e300)},
        {L"SELECT 'plain'", Text(L"plain")},
        {L"SELECT 'Grüße, 日本, 🙂'", Text(L"Grüße, 日本, 🙂")},
        {L"SELECT ''", Text(L"")},
        {L"SELECT NULL", Variant::Null()},
        {L"SELECT CAST(12 AS TEXT)", Text(L"12")},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(SameVariant(First(c.sql), c.expected)) << WideToUtf8(c.sql);
        EXPECT_TRUE(TextValueAgrees(Run(c.sql)->Fields().Item(0))) << WideToUtf8(c.sql);
    }
}

// A column without a declared type holds a different kind of value on each row.
TEST_F(SqliteTest, TypelessColumnMapsEachRowByItsValue)
{
    const std::vector<Variant> expected = {Variant(7), Real(4.25), Text(L"seven"), Variant::Null(),
                                           Real(5000000000.0)};
    // ORDER BY rowid keeps the rows in insertion order, matching the order of expected.
    auto rs = Run(L"SELECT v FROM loose ORDER BY rowid");
    for (const Variant& value : expected)
    {
        ASSERT_FALSE(rs->EndOfFile());
        EXPECT_TRUE(SameVariant(rs->Fields().Item(L"v").Value(), value));
        EXPECT_TRUE(TextValueAgrees(rs->Fields().Item(L"v")));
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->EndOfFile());
}

TEST_F(SqliteTest, BinaryValueIsRefused)
{
    EXPECT_TRUE(
        ThrowsComError([&] { First(L"SELECT x'00ff' AS image"); }, E_FAIL, L"\"image\" holds binary data"));
}

TEST_F(SqliteTest, WalksRowsAndReadsColumnsByNameInAnyCaseAndOrder)
{
    auto rs = Run(L"SELECT Code, Quantity, Weight, Note FROM kanban ORDER BY Code");
    // The Fields reference is taken once and follows the current row as rs moves, so the same
    // object serves every row below.
    Fields& fields = rs->Fields();
    ASSERT_EQ(fields.Count(), 4);
    EXPECT_EQ(fields.Item(2).Name(), L"Weight");

    // Each row reads the columns in another order and spelling, as different callers would.
    ASSERT_FALSE(rs->EndOfFile());
    EXPECT_TRUE(SameVariant(fields.Item(L"code").Value(), Text(L"K-1")));
    EXPECT_TRUE(SameVariant(fields.Item(L"QUANTITY").Value(), Variant(10)));
    EXPECT_TRUE(SameVariant(fields.Item(L"Note").Value(), Text(L"first")));
    rs->MoveNext();
    ASSERT_FALSE(rs->EndOfFile());
    EXPECT_TRUE(SameVariant(fields.Item(L"Note").Value(), Variant::Null()));
    EXPECT_TRUE(SameVariant(fields.Item(L"Weight").Value(), Real(2.5)));
    EXPECT_TRUE(SameVariant(fields.Item(L"Code").Value(), Text(L"K-2")));
    rs->MoveNext();
    ASSERT_FALSE(rs->EndOfFile());
    // The Field reference is kept beyond the last row, so that reading it at the end can be
    // checked to throw.
    Field& code = fields.Item(L"cOdE");
    EXPECT_TRUE(SameVariant(code.Value(), Text(L"K-3")));
    EXPECT_TRUE(SameVariant(fields.Item(L"note").Value(), Text(L"Größe")));
    rs->MoveNext();

    EXPECT_TRUE(rs->EndOfFile());
    EXPECT_TRUE(ThrowsComError([&] { rs->MoveNext(); }, adErrNoCurrentRecord));
    EXPECT_TRUE(ThrowsComError([&] { code.Value(); }, adErrNoCurrentRecord));

    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
    // Once the recordset is closed, even EndOfFile throws adErrObjectClosed instead of answering.
    EXPECT_TRUE(ThrowsComError([&] { rs->EndOfFile(); }, adErrObjectClosed));
}

TEST_F(SqliteTest, ColumnLookupFailsForUnknownNamesAndPositions)
{
    auto rs = Run(L"SELECT Code FROM kanban");
    // Names must match exactly apart from case, so a trailing blank fails. Positions count from 0,
    // so with one column both 1 and -1 are out of range.
    for (const auto& lookup :
         std::vector<std::function<void()>>{
             [&] { rs->Fields().Item(L"Cod"); },
             [&] { rs->Fields().Item(L"Code "); },
             [&] { rs->Fields().Item(1); },
             [&] { rs->Fields().Item(-1); },
         })
    {
        EXPECT_TRUE(ThrowsComError(lookup, adErrItemNotFound, L"Item cannot be found in the collection"));
    }
    // The message names the column that was looked up.
    EXPECT_TRUE(ThrowsComError([&] { rs->Fields().Item(L"Quantity"); }, adErrItemNotFound, L"\"Quantity\""));
}

// Names that differ only in case: the first one wins, whatever was looked up before.
TEST_F(SqliteTest, EqualNamesFindTheFirstColumn)
{
    // Looking up "QTY" first and again after "qty" still gives column one, and "ÉMISSION" and
    // "émission" both find Émission, so case folding goes beyond ASCII.
    auto rs = Run(L"SELECT 1 AS qty, 2 AS QTY, 3 AS Émission");
    Fields& fields = rs->Fields();
    EXPECT_TRUE(SameVariant(fields.Item(L"QTY").Value(), Variant(1)));
    EXPECT_TRUE(SameVariant(fields.Item(L"qty").Value(), Variant(1)));
    EXPECT_TRUE(SameVariant(fields.Item(L"QTY").Value(), Variant(1)));
    EXPECT_TRUE(SameVariant(fields.Item(L"ÉMISSION").Value(), Variant(3)));
    EXPECT_TRUE(SameVariant(fields.Item(L"émission").Value(), Variant(3)));
}

TEST_F(SqliteTest, EmptyResultIsAtEndButKnowsItsColumns)
{
    auto rs = Run(L"SELECT Code, Quantity FROM kanban WHERE Quantity > 1000");
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_TRUE(rs->EndOfFile());
    EXPECT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Fields().Item(L"quantity").Name(), L"Quantity");
    // At the end of an empty result, both Value and TextValue refuse with adErrNoCurrentRecord.
    EXPECT_TRUE(ThrowsComError([&] { rs->Fields().Item(L"Code").Value(); }, adErrNoCurrentRecord));
    std::string_view text;
    EXPECT_TRUE(ThrowsComError([&] { rs->Fields().Item(L"Code").TextValue(&text); }, adErrNoCurrentRecord));
}

TEST_F(SqliteTest, StatementErrorsCarryTheDatabaseMessage)
{
    const struct
    {
        const wchar_t* sql;
        const wchar_t* expected;
    } cases[] = {
        {L"SELECT Code FROM nosuch", L"no such table: nosuch"},
        {L"SELECT Cod FROM kanban", L"no such column: Cod"},
        {L"SELEC 1", L"near \"SELEC\": syntax error"},
        {L"UPDATE kanban SET Quantity = 0", L"attempt to write a readonly database"},
        {L"SELECT 1; SELECT 2", L"more than one statement"},
        {L"  -- nothing\n", L"holds no statement"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(ThrowsComError([&] { Run(c.sql); }, E_FAIL, c.expected)) << WideToUtf8(c.sql);
    }
    // The connection goes on after a failed statement, and the refused update changed nothing.
    EXPECT_TRUE(SameVariant(First(L"SELECT SUM(Quantity) FROM kanban"), Variant(60)));
    // A trailing ";" is no second statement.
    EXPECT_TRUE(SameVariant(First(L"SELECT 5;  "), Variant(5)));
}

TEST_F(SqliteTest, StatementWithoutRowsGivesAClosedRecordset)
{
    int32_t affected = -1;
    // affected starts at -1 so that BEGIN's 0 shows it was written. A SELECT then sets -1.
    auto rs = connection_->Execute(L"BEGIN", &affected, adCmdText);
    EXPECT_EQ(affected, 0);
    EXPECT_EQ(rs->State(), adStateClosed);
    EXPECT_TRUE(ThrowsComError([&] { rs->EndOfFile(); }, adErrObjectClosed));
    connection_->Execute(L"COMMIT", &affected, adCmdText);

    connection_->Execute(L"SELECT 1", &affected, adCmdText);
    EXPECT_EQ(affected, -1);
}

TEST_F(SqliteTest, RecordsetsOnOneConnectionAreIndependent)
{
    auto codes = Run(L"SELECT Code FROM kanban ORDER BY Code");
    auto quantities = Run(L"SELECT Quantity FROM kanban ORDER BY Quantity DESC");
    std::wstring seen;
    // Two recordsets are read in turn: codes ascending K-1 to K-3 against quantities descending
    // 30, 20, 10.
    while (!codes->EndOfFile() && !quantities->EndOfFile())
    {
        seen += BstrToWide(codes->Fields().Item(L"Code").Value().bstrVal) + L":" +
                std::to_wstring(quantities->Fields().Item(L"Quantity").Value().lVal) + L" ";
        codes->MoveNext();
        quantities->MoveNext();
    }
    EXPECT_EQ(seen, L"K-1:30 K-2:20 K-3:10 ");
    EXPECT_TRUE(codes->EndOfFile() && quantities->EndOfFile());
}

TEST_F(SqliteTest, ClosingTheConnectionClosesItsRecordsets)
{
    auto rs = Run(L"SELECT Code FROM kanban");
    // The Field reference is taken before the close, so that using it afterwards can be checked.
    Field& code = rs->Fields().Item(L"Code");
    connection_->Close();
    EXPECT_EQ(connection_->State(), adStateClosed);
    EXPECT_EQ(rs->State(), adStateClosed);
    // Every use after the close throws adErrObjectClosed, including a second Close.
    for (const auto& use :
         std::vector<std::function<void()>>{
             [&] { rs->EndOfFile(); },
             [&] { rs->MoveNext(); },
             [&] { code.Value(); },
             [&] { Run(L"SELECT 1"); },
             [&] { connection_->Close(); },
         })
    {
        EXPECT_TRUE(ThrowsComError(use, adErrObjectClosed));
    }
    // Opened again, it works as new.
    connection_->Open(SqliteConnectionString(file_));
    EXPECT_TRUE(SameVariant(First(L"SELECT COUNT(*) FROM kanban"), Variant(3)));
}

TEST_F(SqliteTest, RecordsetOutlivesItsConnectionObject)
{
    auto rs = Run(L"SELECT Code FROM kanban ORDER BY Code");
    rs->MoveNext();
    connection_.reset(); // the last reference: the connection closes, and its recordsets with it
    EXPECT_EQ(rs->State(), adStateClosed);
}

TEST_F(SqliteTest, OpenAndExecuteRefuseWhatIsNotOffered)
{
    // Opening a connection that is already open is refused.
    EXPECT_TRUE(ThrowsComError([&] { connection_->Open(SqliteConnectionString(file_)); }, adErrObjectOpen));

    // Only adCmdText is accepted as the command type.
    EXPECT_TRUE(
        ThrowsComError([&] { connection_->Execute(L"kanban", nullptr, 2 /* adCmdTable */); }, E_INVALIDARG));

    std::shared_ptr<Connection> other;
    ASSERT_EQ(CreateConnection(&other), S_OK);
    // The options value passed here makes Open refuse with E_INVALIDARG before the file is
    // touched.
    EXPECT_TRUE(
        ThrowsComError([&] { other->Open(SqliteConnectionString(file_), L"", L"", 0x10); }, E_INVALIDARG));
}

// A transaction reads the database as it was at its first statement, whatever other connections
// commit meanwhile; after it, the connection reads what they committed. A second one is refused.
TEST_F(SqliteTest, ATransactionReadsOneSnapshotUntilItEnds)
{
    // A writer commits beside readers only in write-ahead logging; with a rollback journal it would
    // wait for the reader instead.
    BuildSqlite(file_, "PRAGMA journal_mode=WAL");
    // The connection is reopened after the journal mode is written into the file.
    connection_ = OpenConnection(SqliteConnectionString(file_));
    const auto count = [this] { return First(L"SELECT count(*) FROM kanban").lVal; };
    // The insert comes from another connection, so a rollback here does not undo it. kanban starts
    // with 3 rows: the first pass reads 3, then 4, and the second reads 4, then 5.
    for (const bool commit : {true, false})
    {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        EXPECT_EQ(connection_->BeginTrans(), 1);
        const int32_t before = count();
        BuildSqlite(file_, "INSERT INTO kanban VALUES ('K-9', 1, 1.0, NULL)");
        EXPECT_EQ(count(), before);
        // While one transaction is open, a second BeginTrans fails.
        EXPECT_TRUE(ThrowsComError([this] { connection_->BeginTrans(); }, E_FAIL, L"within a transaction"));
        if (commit)
            connection_->CommitTrans();
        else
            connection_->RollbackTrans();
        EXPECT_EQ(count(), before + 1);
    }
    // After both passes no transaction is left, so CommitTrans fails.
    EXPECT_TRUE(ThrowsComError([this] { connection_->CommitTrans(); }, E_FAIL, L"no transaction"));
}

// Transactions begun together on several connections read one state of the database: a commit
// between the first start and the others sends them all back to begin again; one at every try ends
// in an error, with no transaction left begun.
TEST_F(SqliteTest, TransactionsBegunTogetherReadOneState)
{
    BuildSqlite(file_, "PRAGMA journal_mode=WAL");
    connection_ = OpenConnection(SqliteConnectionString(file_));
    const std::shared_ptr<Connection> other = OpenConnection(SqliteConnectionString(file_));
    const auto count = [](Connection& prmConnection)
    { return prmConnection.Execute(L"SELECT count(*) FROM kanban")->Fields().Item(0).Value().lVal; };
    const int32_t before = count(*connection_);
    int starts = 0;
    // The insert happens only on the first start, so a single retry is enough and starts reaches
    // 2.
    const auto commitOnce = [&]
    {
        if (++starts == 1)
            BuildSqlite(file_, "INSERT INTO kanban VALUES ('K-8', 1, 1.0, NULL)");
    };
    Connection::BeginTransTogether({connection_.get(), other.get()}, commitOnce);
    EXPECT_EQ(starts, 2);
    BuildSqlite(file_, "INSERT INTO kanban VALUES ('K-9', 1, 1.0, NULL)");
    // The joint snapshot holds K-8, committed before the retry, but not K-9, committed afterwards.
    // With 3 rows built, both connections read 4.
    EXPECT_EQ(count(*connection_), before + 1);
    EXPECT_EQ(count(*other), before + 1);
    connection_->CommitTrans();
    other->CommitTrans();

    // A commit at every start never lets the connections agree. The message reports 5 attempts,
    // and no transaction may stay begun afterwards.
    const auto commitEachTime = [&]
    { BuildSqlite(file_, "INSERT INTO kanban VALUES ('K-7', 1, 1.0, NULL)"); };
    EXPECT_TRUE(ThrowsComError(
        [&] {
            Connection::BeginTransTogether({connection_.get(), other.get()}, commitEachTime);
        },
        E_FAIL, L"it changed while they began, 5 times running"));
    EXPECT_TRUE(ThrowsComError([this] { connection_->CommitTrans(); }, E_FAIL, L"no transaction"));
    EXPECT_TRUE(ThrowsComError([&] { other->CommitTrans(); }, E_FAIL, L"no transaction"));
}

TEST(SqliteOpenTest, MissingOrForeignFileFailsAndNothingIsCreated)
{
    TempFolder folder;
    const auto missing = folder.Path() / "missing.db";
    const auto inMissingFolder = folder.Path() / "no-folder" / "plant.db";
    const auto foreign = folder.Path() / "notes.txt";
    // The file holds plain text, so SQLite reports that it is not a database.
    std::ofstream(foreign) << "these are not the tables you are looking for, but long enough to be read\n";
    const struct
    {
        std::filesystem::path file;
        const wchar_t* expected;
    } cases[] = {
        {missing, L"unable to open database file"},
        {inMissingFolder, L"unable to open database file"},
        {foreign, L"file is not a database"},
    };
    for (const auto& c : cases)
    {
        std::shared_ptr<Connection> connection;
        ASSERT_EQ(CreateConnection(&connection), S_OK);
        EXPECT_TRUE(ThrowsComError([&] { connection->Open(SqliteConnectionString(c.file)); }, E_FAIL,
                                   std::wstring(c.expected) + L": \"" + c.file.wstring() + L"\""));
        EXPECT_EQ(connection->State(), adStateClosed);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A failed open must create neither the file nor its missing folder.
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder.parent_path()));
}

// The file read is the one that was checked: the folder that holds it is taken over while it is
// checked and opened, again and again, by one holding a database that is refused (others may write
// it). Every open either refuses that one or reads the checked one, never the other.
TEST(SqliteOpenTest, TheDatabaseReadIsTheOneCheckedWhateverItsPathNamesMeanwhile)
{
    TempFolder folder;
    const auto data = folder.Path() / "data";
    const auto other = folder.Path() / "other";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(other);
    BuildSqlite(data / "plant.db", "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('checked');");
    BuildSqlite(other / "plant.db", "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('swapped in');");
    // The file in other becomes writable by others, which is the case the provider refuses.
    std::filesystem::permissions(other / "plant.db", std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    std::atomic<bool> done{false};
    std::thread swapping(
        [&]
        {
            while (!done)
            {
                // Swaps data and other in one atomic step, again and again, so at the moment of
                // opening the path data/plant.db may name either file.
                renameat2(AT_FDCWD, data.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
            }
        });
    int read = 0;
    int refused = 0;
    for (int i = 0; i < 2000; ++i)
    {
        std::shared_ptr<Connection> connection;
        ASSERT_EQ(CreateConnection(&connection), S_OK);
        try
        {
            connection->Open(SqliteConnectionString(data / "plant.db"));
        }
        catch (const ComError& error)
        {
            EXPECT_NE(error.Description().find(L"may be written by others; refused"), std::wstring::npos)
                << WideToUtf8(error.Description());
            ++refused;
            continue;
        }
        // If an open ever read the file that was swapped in, this value would be "swapped in"
        // instead of "checked".
        EXPECT_TRUE(
            SameVariant(connection->Execute(L"SELECT v FROM t", nullptr, adCmdText)->Fields().Item(0).Value(),
                        Text(L"checked")));
        ++read;
    }
    done = true;
    swapping.join();
    // Both outcomes must happen at least once in the 2000 opens, which shows the swapping really
    // crossed the opens.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
