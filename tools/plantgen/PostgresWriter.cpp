/*
 * Writes a generated plant into a PostgreSQL database in one transaction. WritePostgres opens a
 * Connection from an ADO-style connection string, runs the demo schema with REAL widened, then
 * streams every table of PlantTables through COPY FROM STDIN. A CopySink formats each row in
 * COPY's text format and sends it in chunks of about a megabyte. Each COPY must be started with
 * Execute, fed with Put and closed with EndCopy before the next command. Every libpq failure
 * becomes a std::runtime_error whose message has the password masked.
 */
#include "PostgresWriter.h"

#include "PlantSchema.h"
#include "Tables.h"

#include "ado/ConnectionString.h"
#include "base/Utf.h"
#include "com/ComError.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <regex>
#include <stdexcept>
#include <vector>

namespace plantgen
{

namespace
{

// Installed after connecting, so that notices the server sends while the schema runs are dropped
// instead of being printed by libpq's default processor.
void IgnoreNotice(void*, const char*) {}

struct Parameter
{
    const char* keyword;
    std::string value;
};

// libpq's keywords for the attributes of the connection string, only those given.
std::vector<Parameter> ConnectionParameters(const std::string& connectionString)
{
    // Parameters follow the order of the take calls below. Absent keys are left out, so libpq
    // falls back to its own defaults for them.
    std::vector<Parameter> parameters;
    try
    {
        const auto attributes = ADODB::ConnectionString::Parse(Utf8ToWide(connectionString));
        // Unknown attribute keys are rejected here, before any lookup.
        attributes.CheckKeys({L"Provider", L"Host", L"Server", L"Port", L"Database", L"Initial Catalog",
                              L"User ID", L"UID", L"User", L"Password", L"Pwd", L"Connect Timeout"},
                             L"PostgreSQL");
        const std::wstring* provider = attributes.Find({L"Provider"});
        // Provider is optional, but when it is given it must be PostgreSQL. This runtime_error is
        // not a ComError, so it passes the catch below unchanged.
        if (provider != nullptr && WideToUtf8(*provider) != "PostgreSQL")
        {
            throw std::runtime_error("the connection string names another provider than PostgreSQL");
        }
        const auto take =
            [&](const char* keyword, std::initializer_list<std::wstring_view> keys, const char* fallback)
        {
            const std::wstring* value = attributes.Find(keys);
            // An empty value counts as absent, so "Port=" leaves the port out and "Connect
            // Timeout=" still gives 15.
            if (value != nullptr && !value->empty())
            {
                parameters.push_back({keyword, WideToUtf8(*value)});
            }
            else if (fallback != nullptr)
            {
                parameters.push_back({keyword, fallback});
            }
        };
        take("host", {L"Host", L"Server"}, nullptr);
        take("port", {L"Port"}, nullptr);
        take("dbname", {L"Database", L"Initial Catalog"}, nullptr);
        take("user", {L"User ID", L"UID", L"User"}, nullptr);
        take("password", {L"Password", L"Pwd"}, nullptr);
        take("connect_timeout", {L"Connect Timeout"}, "15");
        take("client_encoding", {}, "UTF8");
    }
    catch (const ComError& error)
    {
        throw std::runtime_error("the PostgreSQL connection string: " + WideToUtf8(error.Description()));
    }
    return parameters;
}

class Connection
{
public:
    explicit Connection(const std::string& connectionString)
    {
        // Keyword and value arrays, so that no value is ever read as more settings.
        const std::vector<Parameter> parameters = ConnectionParameters(connectionString);
        // Keywords and values go in two parallel lists, each ending in nullptr. The value pointers
        // point into parameters, which outlives the PQconnectdbParams call. Passing 0 for
        // expand_dbname keeps dbname from being read as a connection string.
        std::vector<const char*> arrays[2];
        for (const Parameter& parameter : parameters)
        {
            arrays[0].push_back(parameter.keyword);
            arrays[1].push_back(parameter.value.c_str());
            // A copy of the password is kept only so that Message can mask it.
            password_ = std::string_view(parameter.keyword) == "password" ? parameter.value : password_;
        }
        arrays[0].push_back(nullptr);
        arrays[1].push_back(nullptr);
        connection_ = PQconnectdbParams(arrays[0].data(), arrays[1].data(), 0);
        if (connection_ == nullptr)
        {
            throw std::runtime_error("PostgreSQL: out of memory");
        }
        if (PQstatus(connection_) != CONNECTION_OK)
        {
            // The error text belongs to the connection, so it is read before PQfinish. PQfinish is
            // needed here because the destructor does not run when the constructor throws.
            const std::string message = Message("cannot connect");
            PQfinish(connection_);
            throw std::runtime_error(message);
        }
        PQsetNoticeProcessor(connection_, IgnoreNotice, nullptr);
    }
    ~Connection() { PQfinish(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(const std::string& sql, ExecStatusType expected = PGRES_COMMAND_OK)
    {
        // The result is freed on every path, including when Fail throws. A multi-statement script
        // such as the schema is judged by its last result. Only the first line of the SQL is named
        // in the error.
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection_, sql.c_str()), PQclear);
        if (PQresultStatus(result.get()) != expected)
        {
            Fail(sql.substr(0, sql.find('\n')));
        }
    }

    void Put(const std::string& data)
    {
        if (PQputCopyData(connection_, data.data(), static_cast<int>(data.size())) != 1)
        {
            Fail("COPY");
        }
    }

    // After PQputCopyEnd the server reports the COPY's outcome, and every pending result must be
    // drained before the connection accepts the next command. Any result that is not
    // PGRES_COMMAND_OK, such as a rejected value, fails the whole table.
    void EndCopy(const char* table)
    {
        if (PQputCopyEnd(connection_, nullptr) != 1)
        {
            Fail(std::string("COPY ") + table);
        }
        bool failed = false;
        while (PGresult* result = PQgetResult(connection_))
        {
            failed = failed || PQresultStatus(result) != PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (failed)
        {
            Fail(std::string("COPY ") + table);
        }
    }

private:
    // The server's message may quote what it was given; the password never leaves this function.
    std::string Message(const std::string& what) const
    {
        std::string message = PQerrorMessage(connection_);
        // Every occurrence is replaced. An empty password is skipped because find("") would match
        // at 0 forever.
        for (size_t at; !password_.empty() && (at = message.find(password_)) != std::string::npos;)
        {
            message.replace(at, password_.size(), "********");
        }
        return "PostgreSQL, " + what + ": " + message;
    }
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(Message(what)); }

    PGconn* connection_ = nullptr;
    std::string password_;
};

// Writes rows in COPY's text format: tab-separated, \N for NULL, backslash escapes.
class CopySink : public RowSink
{
public:
    CopySink(Connection& connection, const Table& table) : connection_(connection), table_(table) {}

    // Text escapes backslashes, so a text value of \N becomes \\N and stays distinct from NULL.
    void Null() override { Field("\\N"); }
    void Integer(int64_t value) override { Number(value); }
    void Real(double value) override { Number(value); }
    // For example, the value a<TAB>b is written as the four characters a, \, t, b, so it cannot
    // split the field.
    void Text(std::string_view value) override
    {
        Separate();
        for (const char c : value)
        {
            switch (c)
            {
            case '\\':
                buffer_ += "\\\\";
                break;
            case '\t':
                buffer_ += "\\t";
                break;
            case '\n':
                buffer_ += "\\n";
                break;
            case '\r':
                buffer_ += "\\r";
                break;
            default:
                buffer_ += c;
            }
        }
    }
    void EndRow() override
    {
        // A table's row function must write exactly one value per column, in the order of
        // table.columns.
        if (column_ != table_.columns.size())
        {
            throw std::logic_error(std::string(table_.name) + ": a row with another number of values");
        }
        buffer_ += '\n';
        column_ = 0;
        // Rows are batched into chunks of at least 1 MiB. The rows left over are sent by the Flush
        // that WritePostgres calls after the last row.
        if (buffer_.size() >= (1u << 20))
        {
            Flush();
        }
    }
    void Flush()
    {
        if (!buffer_.empty())
        {
            connection_.Put(buffer_);
            buffer_.clear();
        }
    }

private:
    void Separate()
    {
        // The first value of a row gets no tab in front of it. column_ also counts the values for
        // EndRow's check.
        if (column_++ > 0)
        {
            buffer_ += '\t';
        }
    }
    void Field(std::string_view text)
    {
        Separate();
        buffer_ += text;
    }
    template <typename T> void Number(T value)
    {
        // 32 characters hold any int64 and any shortest round-trip double. to_chars does not
        // depend on the locale, so decimals always use a point.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        Field(std::string_view(text, static_cast<size_t>(end - text)));
    }

    Connection& connection_;
    const Table& table_;
    std::string buffer_;
    size_t column_ = 0;
};

} // namespace

// The word boundaries ensure that only whole-word REAL is replaced, not names that merely contain
// it.
std::string PostgresSchema()
{
    // PostgreSQL's REAL is single precision; the plant's reals are doubles.
    return std::regex_replace(kPlantSchema, std::regex("\\bREAL\\b"), "DOUBLE PRECISION");
}

void WritePostgres(const Plant& plant, const std::string& connectionString)
{
    Connection connection(connectionString);
    // Everything up to COMMIT is one transaction. If a step throws, the connection closes and the
    // server rolls back, so the existing tables survive a failed run.
    connection.Execute("BEGIN");
    connection.Execute(PostgresSchema());
    for (const Table& table : PlantTables())
    {
        std::string columns;
        for (const char* column : table.columns)
        {
            // Naming the columns makes COPY take the values in table.columns order, whatever order
            // the schema declares.
            columns += (columns.empty() ? "" : ", ") + std::string(column);
        }
        connection.Execute(std::string("COPY ") + table.name + " (" + columns + ") FROM STDIN",
                           PGRES_COPY_IN);
        CopySink sink(connection, table);
        const size_t rows = table.rows(plant);
        for (size_t i = 0; i < rows; ++i)
        {
            table.row(plant, i, sink);
            sink.EndRow();
        }
        sink.Flush();
        connection.EndCopy(table.name);
    }
    connection.Execute("COMMIT");
}

} // namespace plantgen
