/*
 * Writes a plant into an SQLite file by way of a second file beside it. WriteSqlite opens that
 * file with Database, which owns the connection and turns every SQLite failure into
 * std::runtime_error, and runs the schema. For each table of PlantTables it then builds an
 * InsertSink, whose prepared INSERT takes the values that the table's row function hands it and
 * runs once per EndRow. Everything goes in inside one BEGIN/COMMIT, and the finished file is
 * renamed over the target; on any exception the side file is removed and the exception passes on.
 * The Database must outlive each InsertSink made on it, because the sink holds a reference to it
 * and a statement on its handle.
 */
#include "SqliteWriter.h"

#include "PlantSchema.h"
#include "Tables.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace plantgen
{

namespace
{

// Owns one sqlite3 connection; copying is deleted so that the handle is closed exactly once.
class Database
{
public:
    explicit Database(const std::filesystem::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
        {
            // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read
            // from that handle and the handle is closed before throwing; a null handle means
            // SQLite could not allocate one.
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error(file.string() + ": " + message);
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return db_; }

    // Runs one or more semicolon-separated statements. It prefers sqlite3_exec's own message,
    // frees that buffer, and falls back to the connection's last error when none came back.
    void Execute(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
        {
            const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // Appends the connection's latest error to `what`, so it must be called right after the
    // failing call, while that error still belongs to it.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

// Binds one row's values to a prepared INSERT and runs it.
class InsertSink : public RowSink
{
public:
    // Builds the INSERT from the table's columns; for example, kvcom011 gives "INSERT INTO
    // kvcom011 (ccal, date, whrs) VALUES (?, ?, ?)". It is prepared once per table and reused for
    // every row.
    InsertSink(Database& db, const Table& table) : db_(db), table_(table)
    {
        std::string sql = std::string("INSERT INTO ") + table.name + " (";
        std::string marks;
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            sql += (i == 0 ? "" : ", ") + std::string(table.columns[i]);
            marks += i == 0 ? "?" : ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
        {
            db.Fail(sql);
        }
    }
    ~InsertSink() override { sqlite3_finalize(statement_); }
    InsertSink(const InsertSink&) = delete;
    InsertSink& operator=(const InsertSink&) = delete;

    // Each value binds to the next parameter. SQLite numbers parameters from 1 while column_
    // starts at 0, so the pre-increment gives 1 for the first value.
    void Null() override { Check(sqlite3_bind_null(statement_, ++column_)); }
    void Integer(int64_t value) override { Check(sqlite3_bind_int64(statement_, ++column_, value)); }
    void Real(double value) override { Check(sqlite3_bind_double(statement_, ++column_, value)); }
    void Text(std::string_view value) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, because the string_view may point
        // into a temporary that is gone before the step runs.
        Check(sqlite3_bind_text(statement_, ++column_, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
    }
    void EndRow() override
    {
        // Rejects a row that gave more or fewer values than the table has columns, before anything
        // is inserted.
        if (column_ != static_cast<int>(table_.columns.size()))
        {
            throw std::logic_error(std::string(table_.name) + ": a row with another number of values");
        }
        if (sqlite3_step(statement_) != SQLITE_DONE)
        {
            db_.Fail(std::string("insert into ") + table_.name);
        }
        // Resetting the statement and zeroing the counter let the next row bind from parameter 1
        // again; every row rebinds all columns, so no old value carries over.
        sqlite3_reset(statement_);
        column_ = 0;
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
        {
            db_.Fail(std::string("insert into ") + table_.name);
        }
    }

    Database& db_;
    const Table& table_;
    sqlite3_stmt* statement_ = nullptr;
    // The number of values bound so far in the current row.
    int column_ = 0;
};

} // namespace

void WriteSqlite(const Plant& plant, const std::filesystem::path& file)
{
    // For example, plant.db is built as plant.db.building. A leftover from an earlier run is
    // removed first, so the open creates a fresh file.
    std::filesystem::path building = file;
    building += ".building";
    std::filesystem::remove(building);
    try
    {
        {
            // The inner block closes the connection before the rename, so the file is complete and
            // released when it takes the target's name.
            Database db(building);
            // Nothing to recover while building: a failure throws the file away.
            db.Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
            // One transaction covers the schema and every insert, so rows are not committed one at
            // a time.
            db.Execute("BEGIN");
            db.Execute(kPlantSchema);
            // Tables come in PlantTables order, so rows that refer to others find them already
            // inserted.
            for (const Table& table : PlantTables())
            {
                InsertSink sink(db, table);
                const size_t rows = table.rows(plant);
                for (size_t i = 0; i < rows; ++i)
                {
                    table.row(plant, i, sink);
                    sink.EndRow();
                }
            }
            db.Execute("COMMIT");
        }
        // Replaces any existing file of that name, and only after COMMIT has succeeded.
        std::filesystem::rename(building, file);
    }
    catch (...)
    {
        // The error_code overload keeps a failed removal from throwing over the original
        // exception, which `throw;` passes on unchanged.
        std::error_code ignored;
        std::filesystem::remove(building, ignored);
        throw;
    }
}

} // namespace plantgen
