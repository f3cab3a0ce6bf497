#pragma once

// One prepared SQLite statement: values are always bound, never spliced into the text. A statement is
// reset when it goes, so that no read stays open between calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call as the components answer it: ComError with the text; memory that ran out is
// E_OUTOFMEMORY, as for any call short of memory, anything else E_FAIL.
[[noreturn]] void ThrowErpDatabaseError(int result, const std::string& text);

class ErpStatement
{
public:
    ErpStatement(sqlite3* db, std::string_view sql);
    ErpStatement(const ErpStatement&) = delete;
    ErpStatement& operator=(const ErpStatement&) = delete;
    ~ErpStatement();

    // Parameters count from 1.
    ErpStatement& Bind(int index, std::string_view text);
    ErpStatement& Bind(int index, int64_t value);
    ErpStatement& Bind(int index, double value);
    ErpStatement& BindNull(int index);

    // Steps once: true while there is a row. A failure throws ComError (ThrowErpDatabaseError).
    bool Step();
    // Steps to the end.
    void Run();
    // Back before the first row, every parameter unbound: ready to run again.
    void Reset();

    int ColumnCount() const;
    bool IsNull(int column) const;
    std::string Text(int column) const;
    int64_t Int(int column) const;
    double Real(int column) const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};
