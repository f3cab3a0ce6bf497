#include "ado/SqliteProvider.h"

#include "ado/AdoError.h"
#include "ado/Cursor.h"
#include "ado/TextValue.h"
#include "base/Utf.h"
#include "halcyn/HCOwnFile.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ADODB
{

namespace
{

constexpr const wchar_t* kProvider = L"SQLite";
// A writer (the ERP's command-line tool, say) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 5000;

class SqliteCursor final : public Cursor
{
public:
    SqliteCursor(Session& session, sqlite3* db, sqlite3_stmt* statement)
        : Cursor(session), db_(db), statement_(statement)
    {
        const int count = sqlite3_column_count(statement_);
        names_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const char* name = sqlite3_column_name(statement_, i);
            names_.emplace_back(name != nullptr ? name : "");
        }
    }

    ~SqliteCursor() override { Close(); }

    void Advance() override
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE)
        {
            atEnd_ = true;
        }
        else if (rc != SQLITE_ROW)
        {
            atEnd_ = true;
            ThrowProviderError(kProvider, sqlite3_errmsg(db_));
        }
    }

    void Read(size_t column, VARIANT* out) const override
    {
        const int i = static_cast<int>(column);
        switch (sqlite3_column_type(statement_, i))
        {
        case SQLITE_INTEGER:
        {
            const sqlite3_int64 value = sqlite3_column_int64(statement_, i);
            if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            {
                out->vt = VT_I4;
                out->lVal = static_cast<int32_t>(value);
            }
            else
            {
                out->vt = VT_R8;
                out->dblVal = static_cast<double>(value);
            }
            return;
        }
        case SQLITE_FLOAT:
            out->vt = VT_R8;
            out->dblVal = sqlite3_column_double(statement_, i);
            return;
        case SQLITE_TEXT:
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
            const int length = sqlite3_column_bytes(statement_, i);
            if (text == nullptr && length > 0)
            {
                ThrowComError(E_OUTOFMEMORY);
            }
            SetUtf8Text(out, text, static_cast<size_t>(length));
            return;
        }
        case SQLITE_NULL:
            out->vt = VT_NULL;
            return;
        default:
            ThrowProviderError(kProvider, "column \"" + names_[column] +
                                              "\" holds binary data (BLOB), which is "
                                              "not read as a value");
        }
    }

    bool ReadText(size_t column, std::string_view* out) const override
    {
        const int i = static_cast<int>(column);
        if (sqlite3_column_type(statement_, i) != SQLITE_TEXT)
        {
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
        const int length = sqlite3_column_bytes(statement_, i);
        if (text == nullptr && length > 0)
        {
            ThrowComError(E_OUTOFMEMORY);
        }
        *out = text != nullptr ? std::string_view(text, static_cast<size_t>(length)) : std::string_view();
        return true;
    }

protected:
    void Release() noexcept override
    {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

[[noreturn]] void FailOpen(sqlite3* db, std::string message, const std::string& path)
{
    message += ": \"" + path + "\"";
    sqlite3_close_v2(db);
    ThrowProviderError(kProvider, message);
}

// SQLite's own file system, except that a database's name is taken as it is given. The name
// "/proc/self/fd/N/plant.db" then reaches the file through the open folder N, the very folder that
// was checked, and the journal SQLite makes and reads beside it the same way, where SQLite would
// otherwise resolve the link back into a path that may lead elsewhere by then.
sqlite3_vfs* CheckedFolderVfs()
{
    static sqlite3_vfs* const vfs = []
    {
        auto* own = new sqlite3_vfs(*sqlite3_vfs_find(nullptr));
        own->zName = "plandeck-checked-folder";
        own->xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) -> int
        {
            const size_t length = std::strlen(name);
            if (name[0] != '/' || length >= static_cast<size_t>(size))
            {
                return SQLITE_CANTOPEN;
            }
            std::memcpy(out, name, length + 1);
            return SQLITE_OK;
        };
        sqlite3_vfs_register(own, 0);
        return own;
    }();
    return vfs;
}

// An open database and the checked folder it was opened through, which its journal is taken from
// for as long as it is open.
struct OpenedDatabase
{
    sqlite3* db = nullptr;
    HCFileDescriptor folder;
};

// The file, read-only; a wrong path or a file that is no database fails here.
OpenedDatabase OpenDatabase(const std::string& path)
{
    // The plant that is shown and the journal SQLite makes beside the file: both only where nobody
    // but this user or root could have put or changed anything, and opened through the folder that
    // was checked, never by the path again.
    OpenedDatabase opened;
    const HCCheckedFile file = HCOwnFile::Open(path, "the database file", &opened.folder);
    if (!file)
    {
        if (file.failure == HCCheckedFile::Failure::Missing)
        {
            FailOpen(nullptr, "unable to open database file", path);
        }
        ThrowProviderError(kProvider, file.reason);
    }
    const std::string name = "/proc/self/fd/" + std::to_string(opened.folder.Get()) + "/" +
                             file.path.substr(file.path.find_last_of('/') + 1);
    // Read-only, and never a new file: a wrong path must fail here, not give an empty database.
    const int rc = sqlite3_open_v2(name.c_str(), &opened.db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                   CheckedFolderVfs()->zName);
    if (rc != SQLITE_OK)
    {
        FailOpen(opened.db, opened.db != nullptr ? sqlite3_errmsg(opened.db) : sqlite3_errstr(rc), path);
    }
    sqlite3_busy_timeout(opened.db, kBusyTimeoutMs);
    // Opening reads nothing yet; reading the schema now tells a file that is no database.
    if (sqlite3_exec(opened.db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        FailOpen(opened.db, sqlite3_errmsg(opened.db), path);
    }
    return opened;
}

class SqliteSession final : public Session
{
public:
    SqliteSession(OpenedDatabase opened, std::string path)
        : db_(opened.db), folder_(std::move(opened.folder)), path_(std::move(path))
    {
    }
    ~SqliteSession() override { Close(); }

    std::unique_ptr<Cursor> Execute(std::string_view sql, int32_t* recordsAffected) override
    {
        sqlite3_stmt* statement = Prepare(sql);
        if (sqlite3_column_count(statement) == 0)
        {
            const int rc = StepToEnd(statement);
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE)
            {
                ThrowProviderError(kProvider, sqlite3_errmsg(db_));
            }
            *recordsAffected = sqlite3_changes(db_);
            return nullptr;
        }
        auto cursor = std::make_unique<SqliteCursor>(*this, db_, statement);
        cursor->Advance();
        *recordsAffected = -1;
        return cursor;
    }

    // SQLite hands no snapshot from one connection to another, but tells whether anyone committed
    // between two looks (data_version, on a connection of its own outside any transaction): each
    // session begins and reads, and a commit between the first look and the last start means the
    // sessions may read different states.
    bool BeginTogether(const std::vector<Session*>& others,
                       const std::function<void()>& betweenStarts) override
    {
        std::vector<SqliteSession*> sessions{this};
        for (Session* other : others)
        {
            auto* session = dynamic_cast<SqliteSession*>(other);
            if (session == nullptr)
            {
                ThrowProviderError(kProvider, "a snapshot is shared only among connections of one provider");
            }
            sessions.push_back(session);
        }
        OpenedDatabase opened = OpenDatabase(path_);
        sqlite3* control = opened.db;
        struct CloseControl
        {
            sqlite3* db;
            ~CloseControl() { sqlite3_close_v2(db); }
        } closeControl{control};
        const sqlite3_int64 before = DataVersion(control);
        std::size_t begun = 0;
        try
        {
            for (SqliteSession* session : sessions)
            {
                session->BeginReading();
                ++begun;
                if (begun == 1 && betweenStarts)
                {
                    betweenStarts();
                }
            }
            if (DataVersion(control) == before)
            {
                return true;
            }
        }
        catch (...)
        {
            RollBack(sessions, begun);
            throw;
        }
        RollBack(sessions, begun);
        return false;
    }

protected:
    void CloseConnection() noexcept override
    {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        folder_.Reset();
    }

private:
    void Run(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        {
            ThrowProviderError(kProvider, sqlite3_errmsg(db_));
        }
    }
    // A transaction's snapshot is taken by its first read, not by BEGIN.
    void BeginReading()
    {
        Run("BEGIN");
        try
        {
            Run("PRAGMA schema_version");
        }
        catch (...)
        {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    static void RollBack(const std::vector<SqliteSession*>& sessions, std::size_t begun) noexcept
    {
        for (std::size_t i = 0; i < begun; ++i)
        {
            sqlite3_exec(sessions[i]->db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    static sqlite3_int64 DataVersion(sqlite3* db)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK)
        {
            ThrowProviderError(kProvider, sqlite3_errmsg(db));
        }
        const int rc = sqlite3_step(statement);
        const sqlite3_int64 version = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW)
        {
            ThrowProviderError(kProvider, sqlite3_errmsg(db));
        }
        return version;
    }

    static int StepToEnd(sqlite3_stmt* statement)
    {
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
        {
            rc = sqlite3_step(statement);
        }
        return rc;
    }

    // One statement, or an error: a second one would run nowhere, and silently dropping it hides
    // mistakes.
    sqlite3_stmt* Prepare(std::string_view sql)
    {
        if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        {
            ThrowProviderError(kProvider, "the command text is too long");
        }
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK)
        {
            ThrowProviderError(kProvider, sqlite3_errmsg(db_));
        }
        if (statement == nullptr)
        {
            ThrowProviderError(kProvider, "the command text holds no statement");
        }
        const size_t rest = sql.size() - static_cast<size_t>(tail - sql.data());
        sqlite3_stmt* second = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(rest), &second, nullptr);
        // Whatever the second text is, it is not run: only an empty rest is fine.
        sqlite3_finalize(second);
        if (rc != SQLITE_OK || second != nullptr)
        {
            sqlite3_finalize(statement);
            ThrowProviderError(kProvider, "the command text holds more than one statement");
        }
        return statement;
    }

    sqlite3* db_;
    HCFileDescriptor folder_;
    std::string path_;
};

} // namespace

std::shared_ptr<Session> OpenSqliteSession(const ConnectionString& attributes)
{
    attributes.CheckKeys({L"Provider", L"Data Source"}, kProvider);
    const std::wstring* file = attributes.Find({L"Data Source"});
    if (file == nullptr || file->empty())
    {
        ThrowProviderError(kProvider, "the connection string names no database file (Data Source)");
    }
    const std::string path = WideToUtf8(*file);
    OpenedDatabase opened = OpenDatabase(path);
    sqlite3* db = opened.db;
    try
    {
        return std::make_shared<SqliteSession>(std::move(opened), path);
    }
    catch (...)
    {
        sqlite3_close_v2(db);
        throw;
    }
}

} // namespace ADODB
