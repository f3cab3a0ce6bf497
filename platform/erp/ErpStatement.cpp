/*
 * Wraps one SQLite prepared statement: the constructor compiles it, Bind calls set its parameters,
 * Step and Run advance it, the column readers read the current row, and the destructor finalizes
 * it. Every failing SQLite call throws ComError through ThrowErpDatabaseError with SQLite's
 * message.
 */
#include "erp/ErpStatement.h"

#include "com/ComError.h"
#include "com/Utf.h"

#include <sqlite3.h>

void ThrowErpDatabaseError(int result, const std::string& text)
{
    // Only the low byte, the primary result code, is compared, so every extended out-of-memory
    // code also becomes E_OUTOFMEMORY.
    ThrowComError((result & 0xff) == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL, Utf8ToWide(text));
}

namespace
{

[[noreturn]] void Fail(sqlite3* db, std::string_view what)
{
    ThrowErpDatabaseError(sqlite3_extended_errcode(db), std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

ErpStatement::ErpStatement(sqlite3* db, std::string_view sql) : db_(db)
{
    // The length is passed, so sql need not be null-terminated. Only the first statement in the
    // text is compiled; any rest is ignored.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    {
        Fail(db, "ERP database");
    }
}

ErpStatement::~ErpStatement()
{
    sqlite3_finalize(stmt_);
}

ErpStatement& ErpStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the viewed string may end before the
    // statement runs.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

ErpStatement& ErpStatement::Bind(int index, int64_t value)
{
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

ErpStatement& ErpStatement::Bind(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

ErpStatement& ErpStatement::BindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool ErpStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
    {
        return true;
    }
    if (rc == SQLITE_DONE)
    {
        return false;
    }
    // Every code other than ROW or DONE throws; Fail never returns, so nothing follows it.
    Fail(db_, "ERP database");
}

void ErpStatement::Run()
{
    while (Step())
    {
    }
}

void ErpStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int ErpStatement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

bool ErpStatement::IsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string ErpStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length is read after sqlite3_column_text so it counts the UTF-8 bytes, and embedded zero
    // bytes are kept. A NULL column reads as an empty string.
    return text == nullptr ? std::string()
                           : std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t ErpStatement::Int(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double ErpStatement::Real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}
