#pragma once

// A connection to one database, chosen by the connection string's provider:
//   Provider=SQLite;Data Source=<file>          the file, opened read-only (never created)
//   Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=…
// See ConnectionString.h for the syntax. Every failure is a ComError: E_FAIL with the database's own
// message for what the database refused, ADO's codes (AdoConstants.h) for misuse of the objects,
// E_INVALIDARG for a connection string that does not parse. No error text ever holds a password.
//
// One thread at a time per connection and its recordsets.

#include "ado/AdoConstants.h"
#include "ado/Recordset.h"
#include "com/HResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ADODB
{

class Session;

class Connection
{
public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Closes the connection (and its recordsets) when open.
    ~Connection();

    // A user id or password given here wins over the one in the connection string. `options` must
    // be adConnectUnspecified: opening is synchronous.
    void Open(std::wstring_view connectionString, std::wstring_view userId = {},
              std::wstring_view password = {}, int32_t options = adConnectUnspecified);
    // Runs one statement given as text (adCmdText; adCmdUnspecified and adCmdUnknown read the same).
    // A statement returning rows gives an open recordset on its first row and -1 as records affected;
    // any other gives a closed recordset and the number of rows changed.
    std::shared_ptr<Recordset> Execute(std::wstring_view commandText, int32_t* recordsAffected = nullptr,
                                       int32_t options = adCmdText);
    // A transaction that reads one snapshot of the database, from its first statement to its end, as
    // every other connection's commits go on: SQLite's transactions always do, PostgreSQL's at
    // REPEATABLE READ, which BeginTrans asks for. Answers the nesting level, 1: transactions do not
    // nest, and the provider refuses a second one (SQLite) or goes on in the first (PostgreSQL).
    // The database's refusals are ComErrors, as for Execute.
    int32_t BeginTrans();
    // Begins such a transaction on every one of `connections` (open, of one provider, at least one),
    // all reading one snapshot of the database, as a load reading its tables on several connections
    // needs: on PostgreSQL the first one's snapshot is taken over by the others; on SQLite, which
    // cannot hand a snapshot over, each begins reading and a commit that came between the first and
    // the last start sends them all back to begin again, a few times at most, then E_FAIL.
    // `betweenStarts` runs between the first start and the others (a test's seam).
    static void BeginTransTogether(const std::vector<Connection*>& connections,
                                   const std::function<void()>& betweenStarts = {});
    void CommitTrans();
    void RollbackTrans();
    // Closes the recordsets still open on this connection, then the connection.
    void Close();
    int32_t State() const;

private:
    friend HRESULT CreateConnection(std::shared_ptr<Connection>* connection);
    Connection() = default;

    std::shared_ptr<Session> session_;
};

// Creates a closed connection: S_OK, E_POINTER for a null out-pointer, E_OUTOFMEMORY.
HRESULT CreateConnection(std::shared_ptr<Connection>* connection);

} // namespace ADODB
