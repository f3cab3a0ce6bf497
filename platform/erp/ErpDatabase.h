#pragma once

// One SQLite connection to an ERP database: write-ahead log, a busy timeout of five seconds, foreign
// writers (the tool, another manager) waited for rather than failed.

#include "erp/ErpStatement.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class ErpReusedStatement;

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
    // The statement of the text kept prepared for the connection's life: a load runs the same few
    // queries page after page, and preparing one costs about as much as reading a page.
    ErpReusedStatement Reuse(const std::string& sql);
    bool TableExists(const std::string& table);

private:
    friend class ErpReusedStatement;
    struct Kept
    {
        Kept(sqlite3* db, std::string_view sql) : statement(db, sql) {}
        ErpStatement statement;
        bool inUse = false;
    };

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<Kept>, std::less<>> kept_;
};

// A kept statement while one caller runs it; reset when the caller is done, so that no read stays
// open between calls. A text already running (a caller inside another's run) gets one of its own.
class ErpReusedStatement
{
public:
    ErpReusedStatement(const ErpReusedStatement&) = delete;
    ErpReusedStatement& operator=(const ErpReusedStatement&) = delete;
    ~ErpReusedStatement();
    ErpStatement& get() { return own_ ? *own_ : kept_->statement; }

private:
    friend class ErpDatabase;
    explicit ErpReusedStatement(ErpDatabase::Kept& kept) : kept_(&kept) { kept_->inUse = true; }
    ErpReusedStatement(sqlite3* db, std::string_view sql) : own_(std::in_place, db, sql) {}

    ErpDatabase::Kept* kept_ = nullptr;
    std::optional<ErpStatement> own_;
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
