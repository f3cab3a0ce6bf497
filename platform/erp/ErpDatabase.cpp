/*
 * Wraps a SQLite connection opened in full-mutex mode; every failure goes out through
 * ThrowErpDatabaseError. Prepared statements are kept by their SQL text. Reuse marks a kept
 * statement in use, and ErpReusedStatement's destructor resets it and clears the mark. A second
 * request for the same text while it is marked gets a fresh statement that is not kept.
 * ErpTransaction begins at construction and rolls back in its destructor unless Commit succeeded.
 */
#include "erp/ErpDatabase.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpFaults.h"

#include <sqlite3.h>

ErpDatabase::ErpDatabase(const std::string& path, Open open) : path_(path)
{
    // Applied before the open, so the fault settings hold for this connection from its start.
    ErpFaults::ApplyHeapLimit();
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (open == Open::Create ? SQLITE_OPEN_CREATE : 0);
    if (const int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr); result != SQLITE_OK)
    {
        // sqlite3_open_v2 usually leaves a handle even when it fails; that handle carries the
        // message and must still be closed. A null handle means SQLite could not allocate one.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        ThrowErpDatabaseError(result, "cannot open the ERP database " + path + ": " + message);
    }
    // A statement that meets a locked database waits up to 5000 milliseconds before it fails as
    // busy. Extended result codes give ThrowErpDatabaseError the detailed code.
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA foreign_keys=OFF");
    // A load walks whole tables in key order, each row a seek into the table: read through the
    // operating system's page cache rather than a read call for every page its small cache misses.
    Exec("PRAGMA mmap_size=1073741824");
}

ErpDatabase::~ErpDatabase()
{
    // Kept statements are finalized first, so that no prepared statement is still open on the
    // connection when it closes.
    kept_.clear();
    sqlite3_close_v2(db_);
}

// The first request for a text prepares it and stores it. Later requests get the stored statement,
// marked in use by the ErpReusedStatement constructor. A nested request made while an outer caller
// still holds that text gets its own statement, which is finalized with the wrapper.
ErpReusedStatement ErpDatabase::Reuse(const std::string& sql)
{
    auto found = kept_.find(sql);
    if (found == kept_.end())
    {
        found = kept_.emplace(sql, std::make_unique<Kept>(db_, sql)).first;
    }
    else if (found->second->inUse)
    {
        return ErpReusedStatement(db_, sql);
    }
    return ErpReusedStatement(*found->second);
}

ErpReusedStatement::~ErpReusedStatement()
{
    // Only a kept statement is reset and released here; an owned one is destroyed with the
    // optional.
    if (kept_ != nullptr)
    {
        kept_->statement.Reset();
        kept_->inUse = false;
    }
}

void ErpDatabase::Exec(const std::string& sql)
{
    char* error = nullptr;
    if (const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error); result != SQLITE_OK)
    {
        // The message allocated by sqlite3_exec is preferred over the connection's last error, and
        // it is freed before the throw.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        ThrowErpDatabaseError(result, "ERP database: " + message);
    }
}

bool ErpDatabase::TableExists(const std::string& table)
{
    ErpStatement statement = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.Bind(1, table);
    // Step is true when a row matched, that is, when the table exists.
    return statement.Step();
}

ErpTransaction::ErpTransaction(ErpDatabase& db) : db_(db)
{
    // If the write lock cannot be had within the busy timeout, this throws, the transaction object
    // never exists, and no rollback is attempted.
    db_.Exec("BEGIN IMMEDIATE");
}

ErpTransaction::~ErpTransaction()
{
    if (open_)
    {
        // Rollback errors are swallowed, because an exception leaving a destructor during
        // unwinding would end the program.
        try
        {
            db_.Exec("ROLLBACK");
        }
        catch (...)
        {
        }
    }
}

void ErpTransaction::Commit()
{
    db_.Exec("COMMIT");
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still issues
    // ROLLBACK.
    open_ = false;
}
