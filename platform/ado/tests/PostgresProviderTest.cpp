/*
 * Tests the ADO layer's PostgreSQL provider against the private server that the global environment
 * starts once for the whole test run, and each test opens a new connection to its postgres
 * database in SetUp. The tests check how values map by column type, that dates read in ISO form,
 * how rows stream, that recordsets on one connection stay independent, what errors say, the
 * rows-affected counts, transaction snapshots, which credentials win and how quoting in connection
 * strings works. Databases, roles and tables made on the shared server outlive their test unless
 * dropped, so a name must not be reused by another test.
 */
#include "ado/Ado.h"
#include "ado/tests/AdoTestSupport.h"
#include "ado/tests/PgTestEnvironment.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace ADODB;

// Registered during static initialisation, so googletest sets the environment up before the first
// test and tears it down after the last; the variable exists only so that the call runs.
const auto* const pgEnvironment = testing::AddGlobalTestEnvironment(new PgTestEnvironment);

namespace
{

std::wstring Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

class PostgresTest : public testing::Test
{
protected:
    // A fresh connection per test keeps temporary tables and open transactions from reaching the
    // next test.
    void SetUp() override { connection_ = OpenConnection(Server().ConnectionString()); }

    static PgTestServer& Server() { return PgTestEnvironment::Server(); }

    std::shared_ptr<Recordset> Run(const std::wstring& sql)
    {
        return connection_->Execute(sql, nullptr, adCmdText);
    }
    // Reads column 0 of the first row, so any failure to map that value, such as the bytea case,
    // is thrown from here.
    Variant First(const std::wstring& sql) { return Run(sql)->Fields().Item(0).Value(); }

    std::shared_ptr<Connection> connection_;
};

TEST_F(PostgresTest, MapsValuesByColumnType)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Integers that fit in 32 bits give a 32-bit Variant whatever the column type, even int8 or
    // numeric, and 3.00 in numeric(6,2) gives 3. Values beyond that range, like 2147483648, or
    // with a fraction, like 2.5, give Real. char(4) keeps its padding, so 'ab' reads as "ab  ",
    // and dates and timestamps read as text.
    const struct
    {
        const wchar_t* sql;
        Variant expected;
    } cases[] = {
        {L"SELECT 42::int2", Variant(42)},
        {L"SELECT (-2147483648)::int4", Variant(static_cast<int32_t>(-2147483647 - 1))},
        {L"SELECT 2147483647::int4", Variant(2147483647)},
        {L"SELECT 7::int8", Variant(7)},
        {L"SELECT 2147483648::int8", Real(2147483648.0)},
        {L"SELECT (-3000000000)::int8", Real(-3000000000.0)},
        {L"SELECT 12::numeric", Variant(12)},
        {L"SELECT 3.00::numeric(6,2)", Variant(3)},
        {L"SELECT 2.5::numeric", Real(2.5)},
        {L"SELECT 12345678901::numeric", Real(12345678901.0)},
        {L"SELECT 'NaN'::numeric", Real(std::nan(""))},
        {L"SELECT 1.5::float4", Real(1.5)},
        {L"SELECT 0.1::float8", Real(0.1)},
        {L"SELECT 'Infinity'::float8", Real(infinity)},
        {L"SELECT '-Infinity'::float8", Real(-infinity)},
        {L"SELECT 'Grüße, 日本, 🙂'::text", Text(L"Grüße, 日本, 🙂")},
        {L"SELECT 'abc'::varchar(10)", Text(L"abc")},
        {L"SELECT 'ab'::char(4)", Text(L"ab  ")},
        {L"SELECT ''::text", Text(L"")},
        {L"SELECT DATE '2024-02-29'", Text(L"2024-02-29")},
        {L"SELECT TIMESTAMP '2024-02-29 13:45:00'", Text(L"2024-02-29 13:45:00")},
        {L"SELECT true", Variant(true)},
        {L"SELECT false", Variant(false)},
        {L"SELECT NULL::int4", Variant::Null()},
        {L"SELECT NULL::text", Variant::Null()},
    };
    for (const auto& c : cases)
    {
        // The SQL goes into the failure message so that a failing case names itself.
        EXPECT_TRUE(SameVariant(First(c.sql), c.expected)) << WideToUtf8(c.sql);
        // The query runs a second time, so the text check works on its own recordset and not on
        // the one First used.
        EXPECT_TRUE(TextValueAgrees(Run(c.sql)->Fields().Item(0))) << WideToUtf8(c.sql);
    }
    // The expected message names the column by its alias "image", so the error points at the
    // column that holds the data.
    EXPECT_TRUE(ThrowsComError([&] { First(L"SELECT '\\x00ff'::bytea AS image"); }, E_FAIL,
                               L"\"image\" holds binary data"));
}

// The loaders read dates as text: the form must not depend on how the server or database is set up.
TEST_F(PostgresTest, DatesReadInIsoFormWhateverTheDatabaseSetting)
{
    Server().CreateDatabase("german_dates");
    // The setting is stored on the database and only affects sessions that begin later, which is
    // why a second connection is opened after it instead of using connection_.
    Server().Execute("ALTER DATABASE german_dates SET DateStyle = 'German, DMY'");
    auto connection = OpenConnection(Server().ConnectionString("german_dates"));
    auto rs = connection->Execute(L"SELECT DATE '2024-03-01' AS d, TIMESTAMP '2024-03-01 06:30:00' AS t");
    EXPECT_TRUE(SameVariant(rs->Fields().Item(L"d").Value(), Text(L"2024-03-01")));
    EXPECT_TRUE(SameVariant(rs->Fields().Item(L"t").Value(), Text(L"2024-03-01 06:30:00")));
}

TEST_F(PostgresTest, StreamsRowsAndReadsColumnsByName)
{
    // "Quantity" is quoted, so it keeps its case, while code is unquoted and folds to lower case.
    // The lookups by "QUANTITY" and "Code" below therefore show that matching ignores case.
    auto rs =
        Run(L"SELECT x AS \"Quantity\", 'K-' || x AS code FROM generate_series(1, 5000) AS x ORDER BY x");
    Fields& fields = rs->Fields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(0).Name(), L"Quantity");
    int64_t sum = 0;
    int32_t rows = 0;
    while (!rs->EndOfFile())
    {
        ++rows;
        const Variant quantity = fields.Item(L"QUANTITY").Value();
        ASSERT_TRUE(SameVariant(quantity, Variant(rows)));
        // lVal is safe to read because each value from 1 to 5000 maps to a 32-bit integer.
        sum += quantity.lVal;
        ASSERT_TRUE(SameVariant(fields.Item(L"Code").Value(), Variant(L"K-" + std::to_wstring(rows))));
        rs->MoveNext();
    }
    EXPECT_EQ(rows, 5000);
    // 1 + 2 + … + 5000 = 5000 × 5001 / 2 = 12502500, and the intermediate product 25005000 still
    // fits in an int.
    EXPECT_EQ(sum, 5000 * 5001 / 2);
    EXPECT_TRUE(ThrowsComError([&] { rs->MoveNext(); }, adErrNoCurrentRecord));
    EXPECT_TRUE(ThrowsComError([&] { fields.Item(L"Qty"); }, adErrItemNotFound));

    // An empty result stays open and still has its columns. Item(L"B") returns the column's own
    // spelling "b".
    auto empty = Run(L"SELECT 1 AS a, 'x' AS b WHERE false");
    EXPECT_EQ(empty->State(), adStateOpen);
    EXPECT_TRUE(empty->EndOfFile());
    EXPECT_EQ(empty->Fields().Count(), 2);
    EXPECT_EQ(empty->Fields().Item(L"B").Name(), L"b");
}

// The server streams one statement at a time per connection: a second statement while the first
// is still streaming must leave both recordsets whole.
TEST_F(PostgresTest, RecordsetsOnOneConnectionAreIndependent)
{
    auto first = Run(L"SELECT x FROM generate_series(1, 3000) AS x ORDER BY x");
    // After ten moves the current row holds 11, and the loop below starts expecting that value.
    for (int i = 0; i < 10; ++i)
    {
        first->MoveNext();
    }
    auto second = Run(L"SELECT x FROM generate_series(1, 100) AS x ORDER BY x");
    int32_t secondSum = 0;
    while (!second->EndOfFile())
    {
        secondSum += second->Fields().Item(L"x").Value().lVal;
        second->MoveNext();
    }
    // 1 + 2 + … + 100 = 5050, read in full while the first recordset is still partway through.
    EXPECT_EQ(secondSum, 5050);
    int32_t expected = 11;
    while (!first->EndOfFile())
    {
        ASSERT_TRUE(SameVariant(first->Fields().Item(L"x").Value(), Variant(expected)));
        ++expected;
        first->MoveNext();
    }
    // The first recordset resumes at 11 and stops after 3000, so expected ends at 3001.
    EXPECT_EQ(expected, 3001);

    // Closed or dropped early, a streaming recordset leaves the connection ready for the next one.
    Run(L"SELECT x FROM generate_series(1, 100000) AS x")->Close();
    // This recordset is never closed. The temporary is destroyed at the end of the statement, and
    // the SELECT 7 below shows the connection is free again.
    Run(L"SELECT x FROM generate_series(1, 100000) AS x");
    EXPECT_TRUE(SameVariant(First(L"SELECT 7"), Variant(7)));

    auto streaming = Run(L"SELECT x FROM generate_series(1, 100000) AS x");
    // Closing the connection while rows are still streaming also closes the recordset that reads
    // them.
    connection_->Close();
    EXPECT_EQ(streaming->State(), adStateClosed);
}

TEST_F(PostgresTest, StatementErrorsCarryTheServerMessage)
{
    const struct
    {
        const wchar_t* sql;
        const wchar_t* expected;
    } cases[] = {
        {L"SELECT code FROM nosuch", L"relation \"nosuch\" does not exist"},
        {L"SELEC 1", L"syntax error at or near \"SELEC\""},
        {L"SELECT 1; SELECT 2", L"cannot insert multiple commands into a prepared statement"},
        {L"  ", L"holds no statement"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(ThrowsComError([&] { Run(c.sql); }, E_FAIL, c.expected)) << WideToUtf8(c.sql);
        // After every failed statement the same connection must still run a query, so a failure
        // must not leave the session stuck.
        EXPECT_TRUE(SameVariant(First(L"SELECT 1"), Variant(1)))
            << "connection unusable after " << WideToUtf8(c.sql);
    }
}

// A statement can fail after its first rows; the rows before are read, then MoveNext fails. So
// too when the rest of the rows were put aside for another statement.
TEST_F(PostgresTest, ErrorAfterTheFirstRowsFailsMoveNext)
{
    // For x = 1 to 4 the divisor is 4, 3, 2 and 1, giving 2, 3, 5 and 10. At x = 5 the division by
    // zero fails, so exactly 4 rows are read.
    const std::wstring failing = L"SELECT 10 / (5 - x) AS v FROM generate_series(1, 10) AS x";
    for (const bool interrupted : {false, true})
    {
        auto rs = Run(failing);
        // Running another statement while rs is still streaming makes the provider put aside the
        // rows that are left. The error must still surface when those rows are read.
        if (interrupted)
        {
            EXPECT_TRUE(SameVariant(First(L"SELECT 2"), Variant(2)));
        }
        int32_t rows = 0;
        EXPECT_TRUE(ThrowsComError(
            [&]
            {
                while (!rs->EndOfFile())
                {
                    rs->Fields().Item(L"v").Value();
                    ++rows;
                    rs->MoveNext();
                }
            },
            E_FAIL, L"division by zero"));
        EXPECT_EQ(rows, 4);
        // After the error the recordset stands at its end, and the next statement on the
        // connection runs normally.
        EXPECT_TRUE(rs->EndOfFile());
        EXPECT_TRUE(SameVariant(First(L"SELECT 3"), Variant(3)));
    }
}

TEST_F(PostgresTest, CommandsGiveAClosedRecordsetAndTheRowsAffected)
{
    // affected starts at 99, so a count that was never written would show up. CREATE gives 0,
    // INSERT and UPDATE give their row counts, and SELECT gives -1.
    int32_t affected = 99;
    auto created = connection_->Execute(L"CREATE TEMP TABLE lot (n int)", &affected, adCmdText);
    EXPECT_EQ(created->State(), adStateClosed);
    EXPECT_EQ(affected, 0);
    connection_->Execute(L"INSERT INTO lot VALUES (1), (2), (3)", &affected, adCmdText);
    EXPECT_EQ(affected, 3);
    connection_->Execute(L"UPDATE lot SET n = n + 1 WHERE n > 1", &affected, adCmdText);
    EXPECT_EQ(affected, 2);
    connection_->Execute(L"SELECT n FROM lot", &affected, adCmdText);
    EXPECT_EQ(affected, -1);
}

// A transaction reads the database as it was at its first statement, whatever another connection
// commits meanwhile; after it, the connection reads what was committed.
TEST_F(PostgresTest, ATransactionReadsOneSnapshotUntilItEnds)
{
    const std::shared_ptr<Connection> writer = OpenConnection(Server().ConnectionString());
    // The table is a normal one, not a temporary one, so the writer's rows are visible to
    // connection_. It is dropped at the end because the server outlives the test.
    writer->Execute(L"CREATE TABLE snapshot_lot (n int)", nullptr, adCmdText);
    const auto count = [this] { return First(L"SELECT count(*)::int4 FROM snapshot_lot").lVal; };
    EXPECT_EQ(connection_->BeginTrans(), 1);
    // This first statement inside the transaction is what fixes its snapshot, before the writer
    // inserts anything.
    EXPECT_EQ(count(), 0);
    writer->Execute(L"INSERT INTO snapshot_lot VALUES (1)", nullptr, adCmdText);
    EXPECT_EQ(count(), 0);
    connection_->CommitTrans();
    EXPECT_EQ(count(), 1);
    writer->Execute(L"DROP TABLE snapshot_lot", nullptr, adCmdText);
}

// Transactions begun together take up the first one's snapshot: what is committed between the starts
// is read by none of them.
TEST_F(PostgresTest, TransactionsBegunTogetherReadTheFirstOnesSnapshot)
{
    const std::shared_ptr<Connection> writer = OpenConnection(Server().ConnectionString());
    const std::shared_ptr<Connection> other = OpenConnection(Server().ConnectionString());
    writer->Execute(L"CREATE TABLE snapshot_together (n int)", nullptr, adCmdText);
    const auto count = [](Connection& prmConnection)
    {
        return prmConnection.Execute(L"SELECT count(*)::int4 FROM snapshot_together")
            ->Fields()
            .Item(0)
            .Value()
            .lVal;
    };
    // The callback runs while the two transactions begin. The writer's insert commits between
    // their starts, yet both read 0 until they commit.
    Connection::BeginTransTogether(
        {connection_.get(), other.get()},
        [&] { writer->Execute(L"INSERT INTO snapshot_together VALUES (1)", nullptr, adCmdText); });
    EXPECT_EQ(count(*connection_), 0);
    EXPECT_EQ(count(*other), 0);
    connection_->CommitTrans();
    other->CommitTrans();
    EXPECT_EQ(count(*other), 1);
    writer->Execute(L"DROP TABLE snapshot_together", nullptr, adCmdText);
}

// The user id and password given to Open win over the connection string's; a wrong password fails
// with the server's message, which never shows it.
TEST_F(PostgresTest, CredentialsOfOpenWinAndAWrongPasswordStaysHidden)
{
    const std::wstring good = Wide(Server().Password());
    // The wrong password contains the first 8 characters of the good one, so the checks below
    // would catch a leak of either value.
    const std::wstring wrong = L"wrong-" + good.substr(0, 8) + L"-Xq7";
    const std::wstring withWrong = L"Provider=PostgreSQL;Host=127.0.0.1;Port=" +
                                   std::to_wstring(Server().Port()) +
                                   L";Database=postgres;User ID=nobody;Password=" + wrong;
    const struct
    {
        std::wstring connectionString;
        std::wstring userId;
        std::wstring password;
        bool opens;
    } cases[] = {
        {withWrong, Wide(Server().User()), L"", false},
        {Server().ConnectionString(), L"", wrong, false},
        {withWrong, Wide(Server().User()), good, true},
    };
    for (const auto& c : cases)
    {
        std::shared_ptr<Connection> connection;
        ASSERT_EQ(CreateConnection(&connection), S_OK);
        if (c.opens)
        {
            connection->Open(c.connectionString, c.userId, c.password);
            EXPECT_EQ(connection->State(), adStateOpen);
            continue;
        }
        const auto error = ErrorOf([&] { connection->Open(c.connectionString, c.userId, c.password); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Error(), E_FAIL);
        EXPECT_NE(error->Description().find(L"password authentication failed"), std::wstring::npos)
            << WideToUtf8(error->Description());
        for (const std::wstring& secret : {wrong, good})
        {
            EXPECT_EQ(error->Description().find(secret), std::wstring::npos);
            // Both the Description and what() are searched, in wide and UTF-8 form, so neither
            // message path shows a password.
            EXPECT_EQ(std::string(error->what()).find(WideToUtf8(secret)), std::string::npos);
        }
    }
}

// Quotes, ";", "=", blanks and backslashes in values reach the server as they are.
TEST_F(PostgresTest, QuotedValuesReachTheServerIntact)
{
    Server().CreateDatabase("odd;db 'x' = y");
    // Dollar quoting lets the password hold a quote, a backslash, a semicolon, a double quote and
    // an equals sign without escaping.
    Server().Execute("CREATE ROLE \"odd user\" LOGIN PASSWORD $pw$a'b\\c;d\"e = f$pw$;"
                     "GRANT CONNECT ON DATABASE \"odd;db 'x' = y\" TO \"odd user\"");
    // The database is in double quotes, the user in single quotes, and the doubled "" inside the
    // password stands for one double quote. So "a'b\c;d""e = f" must arrive as a'b\c;d"e = f.
    const std::wstring connectionString = L"Provider=PostgreSQL;Host=127.0.0.1;Port=" +
                                          std::to_wstring(Server().Port()) +
                                          L";Database=\"odd;db 'x' = y\";User ID='odd user';"
                                          L"Password=\"a'b\\c;d\"\"e = f\"";
    auto connection = OpenConnection(connectionString);
    auto rs = connection->Execute(L"SELECT current_database() AS db, current_user AS who");
    EXPECT_TRUE(SameVariant(rs->Fields().Item(L"db").Value(), Text(L"odd;db 'x' = y")));
    EXPECT_TRUE(SameVariant(rs->Fields().Item(L"who").Value(), Text(L"odd user")));
}

} // namespace
