/*
 * Checks that the PostgreSQL writer fills a database with the same rows as the SQLite writer for
 * one generated plant. The plant is written to a SQLite file in a temporary folder and twice into
 * a new database on the environment's server. Each table of PlantTables is then read from both
 * connections and compared row by row. Afterwards the test checks the column types PostgreSQL was
 * given and runs the demo checks on it.
 */
#include "Generator.h"
#include "PostgresWriter.h"
#include "SqliteWriter.h"
#include "Tables.h"

#include "PlantTestSupport.h"
#include "ado/tests/AdoTestSupport.h"
#include "ado/tests/PgTestEnvironment.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plantgen;

// Google Test owns the environment once it is added; holding the result at namespace scope
// registers it before any test runs, so Server() has a server to return.
const auto* const pgEnvironment = testing::AddGlobalTestEnvironment(new PgTestEnvironment);

namespace
{

// Rows are sorted because a SELECT without ORDER BY fixes no order, and the two engines may return
// them differently; a table with columns {"a", "b"} is read as "SELECT a, b FROM name".
std::vector<std::string> SortedRows(ADODB::Connection& connection, const Table& table)
{
    std::wstring columns;
    for (const char* column : table.columns)
    {
        columns += (columns.empty() ? L"" : L", ") + Utf8ToWide(column);
    }
    std::vector<std::string> rows =
        RowsOf(connection, L"SELECT " + columns + L" FROM " + Utf8ToWide(table.name));
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(PlantgenPostgres, FillsTheSameRowsAsTheSqliteFileAndPassesTheDemoChecks)
{
    Options options;
    options.cells = 4;
    options.kanbans = 400;
    options.seed = 5;
    const Plant plant = Generate(options);
    TempFolder folder;
    WriteSqlite(plant, folder.Path() / "plant.db");

    PgTestServer& server = PgTestEnvironment::Server();
    server.CreateDatabase("plant");
    const std::string connectionString = WideToUtf8(server.ConnectionString("plant"));
    // A second fill replaces the first one's tables.
    WritePostgres(plant, connectionString);
    WritePostgres(plant, connectionString);

    const auto sqlite = OpenConnection(SqliteConnectionString(folder.Path() / "plant.db"));
    const auto postgres = OpenConnection(server.ConnectionString("plant"));
    for (const Table& table : PlantTables())
    {
        const std::vector<std::string> expected = SortedRows(*sqlite, table);
        const std::vector<std::string> actual = SortedRows(*postgres, table);
        EXPECT_EQ(actual.size(), expected.size()) << table.name;
        // The four-iterator form stops at the shorter range, so the first differing row is
        // reported even when the sizes differ.
        const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        EXPECT_TRUE(mismatch.first == actual.end() && mismatch.second == expected.end())
            << table.name << ": " << (mismatch.first == actual.end() ? "(none)" : *mismatch.first)
            << "\n  instead of " << (mismatch.second == expected.end() ? "(none)" : *mismatch.second);
    }
    // PostgreSQL's REAL is single precision: the plant's reals are doubles there too.
    EXPECT_EQ(RowsOf(*postgres, L"SELECT table_name, column_name FROM information_schema.columns"
                                L" WHERE table_schema = 'public' AND data_type = 'real'"),
              std::vector<std::string>());
    EXPECT_EQ(RowsOf(*postgres, L"SELECT data_type FROM information_schema.columns"
                                L" WHERE table_name = 'kvpcd006' AND column_name = 'dutn'"),
              std::vector<std::string>{"VT_BSTR \"double precision\""});
    const std::vector<std::string> failed = FailedChecks(*postgres);
    // The streamed text is evaluated only when the expectation fails, so front() is reached only
    // with a non-empty list.
    EXPECT_TRUE(failed.empty()) << failed.front();
}

} // namespace
