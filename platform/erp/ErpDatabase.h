#pragma once

// One SQLite connection to an ERP database: write-ahead log, a busy timeout of five seconds, foreign
// writers (the tool, another manager) waited for rather than failed.

#include "erp/ErpStatement.h"

#include <string>

class ErpDatabase
{
public:
    enum class Open
    {
        Existing, // the file must exist
        Create,   // created when missing
    };

    ErpDatabase(const std::string& path, Open open);
    ErpDatabase(const ErpDatabase&) = delete;
    ErpDatabase& operator=(const ErpDatabase&) = delete;
    ~ErpDatabase();

    const std::string& Path() const { return path_; }
    sqlite3* get() const { return db_; }
    // Statements without parameters (schema text of our own, never outside input).
    void Exec(const std::string& sql);
    ErpStatement Prepare(std::string_view sql) { return ErpStatement(db_, sql); }
    bool TableExists(const std::string& table);

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

// A write transaction: BEGIN IMMEDIATE takes the database's write lock at once, so that what is read in
// it cannot change before it commits. Rolled back unless committed.
class ErpTransaction
{
public:
    explicit ErpTransaction(ErpDatabase& db);
    ErpTransaction(const ErpTransaction&) = delete;
    ErpTransaction& operator=(const ErpTransaction&) = delete;
    ~ErpTransaction();
    void Commit();

private:
    ErpDatabase& db_;
    bool open_ = true;
};
