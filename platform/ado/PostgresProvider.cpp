/*
 * Connects to a PostgreSQL server through libpq, and runs statements on that connection as
 * sessions with forward-only cursors. OpenPostgresSession builds keyword and value arrays from the
 * connection string and hands the connection to a PostgresSession. The session's Execute sends one
 * statement in single-row mode, and the rows reach a PostgresCursor one result at a time; the
 * cursor turns each column into a VARIANT according to its type oid. The session and its cursors
 * share a Wire that records which cursor is still streaming, and that cursor buffers its remaining
 * rows before another statement is sent. BeginTogether starts REPEATABLE READ transactions on
 * several sessions that share one exported snapshot.
 */
#include "ado/PostgresProvider.h"

#include "ado/AdoError.h"
#include "ado/Cursor.h"
#include "ado/TextValue.h"
#include "base/Utf.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ADODB
{

namespace
{

// Named as the source of every provider error this file throws.
constexpr const wchar_t* kProvider = L"PostgreSQL";
// Seconds, kept as text because libpq takes every setting as a string; used when Connect Timeout
// is absent or empty.
constexpr const char* kDefaultConnectTimeout = "15";

// Type oids of the built-in types, fixed in every server version.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// How Read turns a column's text into a VARIANT, fixed for each column from its type oid when the
// cursor is built.
enum class Kind
{
    Int32,
    WholeOrReal, // a whole number when it fits 32 bits, else a real
    Real,
    Bool,
    Text,
    Binary,
};

// Every type not listed here falls to Text, so Read hands over the server's text form of dates,
// times, varchar and the like.
Kind KindOf(Oid type)
{
    switch (type)
    {
    case kInt2Oid:
    case kInt4Oid:
        return Kind::Int32;
    case kInt8Oid:
    case kOidOid:
    case kNumericOid:
        return Kind::WholeOrReal;
    case kFloat4Oid:
    case kFloat8Oid:
        return Kind::Real;
    case kBoolOid:
        return Kind::Bool;
    case kByteaOid:
        return Kind::Binary;
    default:
        return Kind::Text;
    }
}

// Prefers the primary message field, which has no severity prefix or trailing newline. It falls
// back to the result's full message, then to the connection's message when there is no result or
// the result holds no message.
std::string ResultError(const PGresult* result, const PGconn* connection)
{
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr && *primary != '\0')
    {
        return primary;
    }
    const char* message = result != nullptr ? PQresultErrorMessage(result) : nullptr;
    if (message != nullptr && *message != '\0')
    {
        return message;
    }
    return PQerrorMessage(connection);
}

// Reads what is left of the statement's results, so that the connection takes the next one. A COPY
// (which this layer does not offer) is ended as well.
void Discard(PGconn* connection)
{
    // PQgetResult gives null once every result of the statement has been read, which ends the
    // loop.
    while (PGresult* result = PQgetResult(connection))
    {
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status == PGRES_COPY_IN)
        {
            // Ending the copy with an error message makes the server abort the COPY, and the next
            // PQgetResult brings its outcome.
            PQputCopyEnd(connection, "COPY is not offered");
        }
        else if (status == PGRES_COPY_OUT)
        {
            char* buffer = nullptr;
            // Frees each copied row until the copy reports its end or an error; after that,
            // PQgetResult yields the COPY's final result.
            while (PQgetCopyData(connection, &buffer, 0) > 0)
            {
                PQfreemem(buffer);
            }
        }
        else if (status == PGRES_COPY_BOTH)
        {
            return; // only replication connections get here, and they are not opened by this layer
        }
    }
}

// True only when the whole text is a number: "1.5x" stops before the x and is refused.
bool ParseReal(const char* text, size_t length, double& value)
{
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

// For example, 42.0 gives VT_I4 42, while 2.5 and 3000000000 (above the 32-bit range) give VT_R8.
// NaN fails every comparison and becomes VT_R8.
void SetWholeOrReal(VARIANT* out, double value)
{
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max() &&
        std::trunc(value) == value)
    {
        out->vt = VT_I4;
        out->lVal = static_cast<int32_t>(value);
    }
    else
    {
        out->vt = VT_R8;
        out->dblVal = value;
    }
}

class PostgresCursor;

// The connection, and which cursor its rows are still streaming to: only one at a time can be.
struct Wire
{
    PGconn* connection = nullptr;
    // Set by a cursor whose statement still has rows on the wire, and cleared in its Finish;
    // Execute reads it so that this cursor buffers its rest first.
    PostgresCursor* streaming = nullptr;
};

// Without streaming, result_ holds every row and row_ walks through them. With streaming, each
// result holds one row, so each Advance takes the next result, from buffered_ first and then from
// the wire.
class PostgresCursor final : public Cursor
{
public:
    // Takes `first`, the statement's first result; `streaming` when more are to come.
    PostgresCursor(Session& session, Wire& wire, PGresult* first, bool streaming)
        : Cursor(session), wire_(wire), result_(first), streaming_(streaming)
    {
        const int count = PQnfields(first);
        names_.reserve(static_cast<size_t>(count));
        kinds_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            names_.emplace_back(PQfname(first, i));
            kinds_.push_back(KindOf(PQftype(first, i)));
        }
        // Registered only while rows remain on the wire, so that another statement knows to buffer
        // them first.
        if (streaming_)
        {
            wire_.streaming = this;
        }
        // A statement that returned no rows starts at its end.
        atEnd_ = PQntuples(first) == 0;
        if (atEnd_)
        {
            Finish();
        }
    }

    ~PostgresCursor() override { Close(); }

    // With streaming, ++row_ gives 1, which is not below the result's one row, so the next row
    // comes from buffered_ or from the wire, with row_ back at 0.
    void Advance() override
    {
        if (++row_ < PQntuples(result_))
        {
            return;
        }
        // The used result is freed before the next one is taken, so apart from the buffered
        // results only one is held.
        PQclear(result_);
        result_ = nullptr;
        row_ = 0;
        if (!buffered_.empty())
        {
            result_ = buffered_.front();
            buffered_.pop_front();
            return;
        }
        if (streaming_)
        {
            Take(PQgetResult(wire_.connection));
            return;
        }
        // An error met while buffering is raised only here, after every buffered row has been
        // read, as it would have been had those rows come straight from the wire.
        atEnd_ = true;
        if (!bufferedError_.empty())
        {
            std::string message;
            // Emptied before throwing, so the message is raised once.
            message.swap(bufferedError_);
            ThrowProviderError(kProvider, message);
        }
    }

    void Read(size_t column, VARIANT* out) const override
    {
        const int i = static_cast<int>(column);
        // NULL is checked before the kind, so every kind, Binary included, reads NULL as VT_NULL.
        if (PQgetisnull(result_, row_, i))
        {
            out->vt = VT_NULL;
            return;
        }
        const char* text = PQgetvalue(result_, row_, i);
        const auto length = static_cast<size_t>(PQgetlength(result_, row_, i));
        double real = 0;
        switch (kinds_[column])
        {
        case Kind::Int32:
        {
            int32_t value = 0;
            const auto [end, error] = std::from_chars(text, text + length, value);
            // Leftover characters mean the text is not a plain integer.
            if (error != std::errc() || end != text + length)
            {
                BadNumber(column);
            }
            out->vt = VT_I4;
            out->lVal = value;
            return;
        }
        // For example, int8 "5000000000" parses as a 64-bit integer and becomes VT_R8. Numeric
        // "12" becomes VT_I4 12, and "12.50" fails the integer parse and becomes VT_R8 12.5.
        case Kind::WholeOrReal:
        {
            int64_t whole = 0;
            const auto [end, error] = std::from_chars(text, text + length, whole);
            if (error == std::errc() && end == text + length)
            {
                SetWholeOrReal(out, static_cast<double>(whole));
                return;
            }
            if (!ParseReal(text, length, real)) // numeric with a fraction, or NaN
            {
                BadNumber(column);
            }
            SetWholeOrReal(out, real);
            return;
        }
        case Kind::Real:
            // The server writes "Infinity" and "NaN", which from_chars reads as well.
            if (!ParseReal(text, length, real))
            {
                BadNumber(column);
            }
            out->vt = VT_R8;
            out->dblVal = real;
            return;
        // The text format writes a boolean as "t" or "f".
        case Kind::Bool:
            out->vt = VT_BOOL;
            out->boolVal = text[0] == 't' ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case Kind::Text:
            SetUtf8Text(out, text, length);
            return;
        case Kind::Binary:
            ThrowProviderError(kProvider, "column \"" + names_[column] +
                                              "\" holds binary data (bytea), which is not read as a value");
        }
    }

    // Gives the raw UTF-8 of a Text column without copying it. The view points into result_ and
    // lasts only until Advance frees that result. Other kinds and NULL give false.
    bool ReadText(size_t column, std::string_view* out) const override
    {
        const int i = static_cast<int>(column);
        if (kinds_[column] != Kind::Text || PQgetisnull(result_, row_, i))
        {
            return false;
        }
        *out = std::string_view(PQgetvalue(result_, row_, i),
                                static_cast<size_t>(PQgetlength(result_, row_, i)));
        return true;
    }

    // Another statement is about to use the connection: keep the rows not read yet.
    void BufferRest()
    {
        // Loops until Finish clears streaming_, keeping each single-row result for Advance. The
        // final result ends the stream; when it is an error, its message is kept for Advance to
        // raise after the kept rows.
        while (streaming_)
        {
            PGresult* next = PQgetResult(wire_.connection);
            if (next != nullptr && PQresultStatus(next) == PGRES_SINGLE_TUPLE)
            {
                buffered_.push_back(next);
                continue;
            }
            if (next != nullptr && PQresultStatus(next) != PGRES_TUPLES_OK)
            {
                bufferedError_ = ResultError(next, wire_.connection);
            }
            PQclear(next);
            Finish();
        }
    }

protected:
    // Finish first drains the wire, so the connection can take the next statement even when rows
    // were left unread; then every result still held is freed.
    void Release() noexcept override
    {
        if (streaming_)
        {
            Finish();
        }
        PQclear(result_);
        result_ = nullptr;
        for (PGresult* result : buffered_)
        {
            PQclear(result);
        }
        buffered_.clear();
    }

private:
    // The next result of a streaming statement: a row, the end, or an error.
    void Take(PGresult* next)
    {
        // A null result means the stream ended without a final status, and it is treated as a
        // clean end.
        const ExecStatusType status = next != nullptr ? PQresultStatus(next) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE)
        {
            result_ = next;
            return;
        }
        // Anything but another row ends the stream. The wire is freed before the error is thrown,
        // so the connection stays usable.
        atEnd_ = true;
        std::string message;
        if (status != PGRES_TUPLES_OK)
        {
            message = ResultError(next, wire_.connection);
        }
        PQclear(next);
        Finish();
        if (!message.empty())
        {
            ThrowProviderError(kProvider, message);
        }
    }

    // Only a streaming cursor has anything left on the wire; otherwise this does nothing, so a
    // second call does no harm.
    void Finish()
    {
        if (streaming_)
        {
            Discard(wire_.connection);
            streaming_ = false;
            wire_.streaming = nullptr;
        }
    }

    [[noreturn]] void BadNumber(size_t column) const
    {
        ThrowProviderError(kProvider, "column \"" + names_[column] + "\" holds a number that cannot be read");
    }

    Wire& wire_;
    // The result holding the current row, or null once every result has been used.
    PGresult* result_;
    // Index of the current row within result_; it stays 0 while streaming.
    int row_ = 0;
    bool streaming_;
    std::vector<Kind> kinds_;
    // Rows that BufferRest took off the wire, read before the wire itself.
    std::deque<PGresult*> buffered_;
    // Set when the stream ended in an error while buffering.
    std::string bufferedError_;
};

class PostgresSession final : public Session
{
public:
    // Takes ownership of the connection, which CloseConnection finishes.
    explicit PostgresSession(PGconn* connection) { wire_.connection = connection; }
    ~PostgresSession() override { Close(); }

    // Below REPEATABLE READ, each statement of a transaction would see the commits made before it.
    std::string_view BeginStatement() const override { return "BEGIN ISOLATION LEVEL REPEATABLE READ"; }

    std::unique_ptr<Cursor> Execute(std::string_view sql, int32_t* recordsAffected) override
    {
        // libpq takes a new query only after every result of the last one has been read, so a
        // cursor that is still streaming first pulls its remaining rows into memory.
        if (wire_.streaming != nullptr)
        {
            wire_.streaming->BufferRest();
        }
        // The extended protocol takes one statement only, as the SQLite provider does.
        const std::string command(sql);
        // Even with no parameters this uses the extended protocol, which refuses several
        // statements in one text.
        if (PQsendQueryParams(wire_.connection, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) ==
            0)
        {
            ThrowProviderError(kProvider, PQerrorMessage(wire_.connection));
        }
        // Must come right after sending and before the first PQgetResult. If libpq refuses, every
        // row arrives in one result instead.
        const bool singleRows = PQsetSingleRowMode(wire_.connection) != 0;
        PGresult* first = PQgetResult(wire_.connection);
        const ExecStatusType status = first != nullptr ? PQresultStatus(first) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
        {
            // A TUPLES_OK first result already holds every row, or none, so only a single-row
            // result means more rows are to come.
            const bool streaming = status == PGRES_SINGLE_TUPLE && singleRows;
            if (!streaming)
            {
                // Reads the end of the statement so that the connection is free for the next one.
                Discard(wire_.connection);
            }
            *recordsAffected = -1;
            return std::make_unique<PostgresCursor>(*this, wire_, first, streaming);
        }
        std::string message;
        // A statement without rows, such as an update, reports its count in the command tag.
        if (status == PGRES_COMMAND_OK)
        {
            *recordsAffected = std::atoi(PQcmdTuples(first));
        }
        else if (status == PGRES_EMPTY_QUERY)
        {
            message = "the command text holds no statement";
        }
        else
        {
            message = ResultError(first, wire_.connection);
        }
        // The result is freed and the rest read before any throw, so the connection stays usable
        // after a failed statement.
        PQclear(first);
        Discard(wire_.connection);
        if (!message.empty())
        {
            ThrowProviderError(kProvider, message);
        }
        return nullptr;
    }

    // The standard form: the first transaction exports its snapshot, and the others take it up
    // before their first statement, so nothing committed meanwhile can come between them.
    bool BeginTogether(const std::vector<Session*>& others,
                       const std::function<void()>& betweenStarts) override
    {
        // Every other session is checked before anything begins, so a session of another provider
        // starts no transaction.
        std::vector<PostgresSession*> sessions;
        for (Session* other : others)
        {
            auto* session = dynamic_cast<PostgresSession*>(other);
            if (session == nullptr)
            {
                ThrowProviderError(kProvider, "a snapshot is shared only among connections of one provider");
            }
            sessions.push_back(session);
        }
        // The sessions in which BEGIN ran, to be rolled back if a later step fails.
        std::vector<PostgresSession*> begun;
        try
        {
            Run(BeginStatement());
            begun.push_back(this);
            // Other sessions can import the snapshot only while this transaction stays open, and
            // it stays open until the caller ends it.
            const std::string snapshot = ExportSnapshot();
            if (betweenStarts)
            {
                betweenStarts();
            }
            for (PostgresSession* session : sessions)
            {
                // SET TRANSACTION SNAPSHOT must come before the transaction's first query, under
                // REPEATABLE READ or stricter, and BeginStatement gives exactly that.
                session->Run(BeginStatement());
                begun.push_back(session);
                session->Run("SET TRANSACTION SNAPSHOT '" + snapshot + "'");
            }
        }
        catch (...)
        {
            // Each begun session, this one included, is rolled back, and a rollback that also
            // fails is passed over.
            for (PostgresSession* session : begun)
            {
                try
                {
                    session->Run("ROLLBACK");
                }
                catch (...)
                {
                    // The failure that ended the start is the one to report.
                }
            }
            throw;
        }
        // Importing the snapshot makes the sessions agree whatever was committed meanwhile, so
        // every path that does not throw returns true.
        return true;
    }

protected:
    // Session::Close calls this after closing the cursors, so no cursor still reads from the
    // connection.
    void CloseConnection() noexcept override
    {
        PQfinish(wire_.connection);
        wire_.connection = nullptr;
    }

private:
    std::string ExportSnapshot()
    {
        std::string snapshot;
        {
            // The cursor is destroyed at the end of this block, which frees the wire before the
            // next statement. The text is copied out first, because the view points into the
            // cursor's result.
            std::unique_ptr<Cursor> cursor = Run("SELECT pg_export_snapshot()");
            std::string_view text;
            if (cursor == nullptr || cursor->AtEnd() || !cursor->ReadText(0, &text))
            {
                ThrowProviderError(kProvider, "the server exported no snapshot");
            }
            snapshot = text;
        }
        // The name goes into a statement: only the characters the server makes its names of.
        if (snapshot.empty() || snapshot.find_first_not_of("0123456789ABCDEFabcdef-") != std::string::npos)
        {
            ThrowProviderError(kProvider, "the server exported a snapshot of an unexpected name");
        }
        return snapshot;
    }
    // Runs a statement whose row count is not needed.
    std::unique_ptr<Cursor> Run(std::string_view sql)
    {
        int32_t affected = 0;
        return Execute(sql, &affected);
    }

    Wire wire_;
};

// Replaces libpq's default notice processor, which prints server notices to stderr.
void IgnoreNotice(void*, const char*) {}

// The server's message may quote what it was given; a password never leaves this function.
std::string WithoutPassword(std::string message, const std::string& password)
{
    // An empty password has nothing to hide, and searching for it would match at every position.
    if (password.empty())
    {
        return message;
    }
    // For example, the password "pw" in "bad pw pw" gives "bad ******** ********".
    for (size_t at = message.find(password); at != std::string::npos; at = message.find(password, at))
    {
        message.replace(at, password.size(), "********");
    }
    return message;
}

} // namespace

std::shared_ptr<Session> OpenPostgresSession(const ConnectionString& attributes, std::wstring_view userId,
                                             std::wstring_view password)
{
    attributes.CheckKeys({L"Provider", L"Host", L"Server", L"Port", L"Database", L"Initial Catalog",
                          L"User ID", L"UID", L"User", L"Password", L"Pwd", L"Connect Timeout"},
                         kProvider);
    // Keyword and value arrays, not a conninfo text: no value is ever parsed as more settings.
    std::vector<std::string> keywords;
    std::vector<std::string> values;
    const auto set = [&](const char* keyword, std::string value)
    {
        keywords.emplace_back(keyword);
        values.push_back(std::move(value));
    };
    // A key that is present with an empty value sets nothing, leaving libpq's own default for that
    // setting.
    const auto setFrom = [&](const char* keyword, std::initializer_list<std::wstring_view> keys)
    {
        const std::wstring* value = attributes.Find(keys);
        if (value != nullptr && !value->empty())
        {
            set(keyword, WideToUtf8(*value));
        }
    };
    setFrom("host", {L"Host", L"Server"});
    setFrom("port", {L"Port"});
    setFrom("dbname", {L"Database", L"Initial Catalog"});
    if (!userId.empty())
    {
        set("user", WideToUtf8(userId));
    }
    else
    {
        setFrom("user", {L"User ID", L"UID", L"User"});
    }
    if (!password.empty())
    {
        set("password", WideToUtf8(password));
    }
    else
    {
        setFrom("password", {L"Password", L"Pwd"});
    }
    const std::wstring* timeout = attributes.Find({L"Connect Timeout"});
    set("connect_timeout",
        timeout != nullptr && !timeout->empty() ? WideToUtf8(*timeout) : kDefaultConnectTimeout);
    // UTF-8 on the wire, and dates in one form whatever the server's settings.
    set("client_encoding", "UTF8");
    set("options", "-c DateStyle=ISO,YMD");

    // The password actually sent, from whichever source, so that a failure message can be scrubbed
    // of it.
    std::string usedPassword;
    std::vector<const char*> keywordPointers;
    std::vector<const char*> valuePointers;
    // The pointers are taken only after the last set call, because adding to the vectors could
    // move their strings and leave earlier pointers dangling.
    for (size_t i = 0; i < keywords.size(); ++i)
    {
        keywordPointers.push_back(keywords[i].c_str());
        valuePointers.push_back(values[i].c_str());
        if (keywords[i] == "password")
        {
            usedPassword = values[i];
        }
    }
    // libpq reads both arrays up to the first null keyword.
    keywordPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);

    // With expand_dbname 0, libpq does not read dbname as a connection string of its own.
    PGconn* connection = PQconnectdbParams(keywordPointers.data(), valuePointers.data(), 0);
    if (connection == nullptr)
    {
        // libpq gives null only when it cannot allocate the connection object.
        ThrowComError(E_OUTOFMEMORY);
    }
    // A failed connection still needs PQfinish to free it, and its message is copied out first.
    if (PQstatus(connection) != CONNECTION_OK)
    {
        std::string message = WithoutPassword(PQerrorMessage(connection), usedPassword);
        PQfinish(connection);
        ThrowProviderError(kProvider, message);
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    try
    {
        // If building the session throws, nothing owns the connection yet, so it is finished here.
        return std::make_shared<PostgresSession>(connection);
    }
    catch (...)
    {
        PQfinish(connection);
        throw;
    }
}

} // namespace ADODB
