/*
 * A Connection is open exactly while it holds a Session, which Open gets from the provider named
 * in the parsed connection string. Execute sends the statement to that session as UTF-8 and wraps
 * the cursor it returns in a Recordset given the same session. Transactions are plain statements
 * run through the session. Close and the destructor close the session before letting go of it.
 */
#include "ado/Connection.h"

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "ado/Cursor.h"
#include "ado/PostgresProvider.h"
#include "ado/Session.h"
#include "ado/SqliteProvider.h"
#include "ado/TextValue.h"
#include "base/Utf.h"

#include <chrono>
#include <new>
#include <thread>

namespace ADODB
{

namespace
{

constexpr const wchar_t* kSource = L"ADODB.Connection";

std::shared_ptr<Session> OpenProvider(const ConnectionString& attributes, std::wstring_view userId,
                                      std::wstring_view password)
{
    // The loop keeps the last Provider attribute, so a later one wins, as with Find.
    const ConnectionString::Attribute* provider = nullptr;
    for (const ConnectionString::Attribute& attribute : attributes.Attributes())
    {
        if (EqualNoCase(attribute.key, L"Provider"))
        {
            provider = &attribute;
        }
    }
    // A missing provider and an empty "Provider=" both end here.
    if (provider == nullptr || provider->value.empty())
    {
        ThrowAdoError(adErrProviderNotFound,
                      L"The connection string names no provider: it takes Provider=SQLite or "
                      L"Provider=PostgreSQL.",
                      kSource);
    }
    if (EqualNoCase(provider->value, L"SQLite"))
    {
        return OpenSqliteSession(attributes);
    }
    if (EqualNoCase(provider->value, L"PostgreSQL"))
    {
        return OpenPostgresSession(attributes, userId, password);
    }
    // A provider written after an unquoted password might be the password's tail: not repeated then.
    const std::wstring named =
        provider->followsPassword ? L"The provider" : L"Provider \"" + provider->value + L"\"";
    // ThrowAdoError never returns, so no session is returned after it.
    ThrowAdoError(adErrProviderNotFound,
                  named + L" cannot be found: the providers are SQLite and PostgreSQL.", kSource);
}

} // namespace

HRESULT CreateConnection(std::shared_ptr<Connection>* connection)
{
    if (connection == nullptr)
    {
        return E_POINTER;
    }
    try
    {
        // The constructor is private, so only this friend can create one, through new.
        connection->reset(new Connection());
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

Connection::~Connection()
{
    if (session_)
    {
        session_->Close();
    }
}

void Connection::Open(std::wstring_view connectionString, std::wstring_view userId,
                      std::wstring_view password, int32_t options)
{
    // A second Open on an open connection is refused; Close comes first.
    if (session_)
    {
        ThrowAdoError(adErrObjectOpen, kSource);
    }
    // Zero is accepted alongside adConnectUnspecified.
    if (options != adConnectUnspecified && options != 0)
    {
        ThrowAdoError(E_INVALIDARG, L"Connection.Open: only synchronous opening is offered.", kSource);
    }
    session_ = OpenProvider(ConnectionString::Parse(connectionString), userId, password);
}

std::shared_ptr<Recordset> Connection::Execute(std::wstring_view commandText, int32_t* recordsAffected,
                                               int32_t options)
{
    if (!session_)
    {
        ThrowAdoError(adErrObjectClosed, kSource);
    }
    if (options != adCmdText && options != adCmdUnspecified && options != adCmdUnknown)
    {
        ThrowAdoError(E_INVALIDARG, L"Connection.Execute: only command text (adCmdText) is offered.",
                      kSource);
    }
    // The caller gets -1 unless the session sets a count.
    int32_t affected = -1;
    std::unique_ptr<Cursor> cursor = session_->Execute(WideToUtf8(commandText), &affected);
    if (recordsAffected != nullptr)
    {
        *recordsAffected = affected;
    }
    return std::shared_ptr<Recordset>(new Recordset(session_, std::move(cursor)));
}

int32_t Connection::BeginTrans()
{
    if (!session_)
    {
        ThrowAdoError(adErrObjectClosed, kSource);
    }
    int32_t affected = 0;
    // The statement text comes from the session, so each provider chooses how to begin; its cursor
    // is dropped.
    session_->Execute(session_->BeginStatement(), &affected);
    return 1;
}

void Connection::BeginTransTogether(const std::vector<Connection*>& connections,
                                    const std::function<void()>& betweenStarts)
{
    std::vector<Session*> others;
    // Every connection is checked open before any attempt; others holds all but the first, so
    // three connections give two others.
    for (const Connection* connection : connections)
    {
        if (connection == nullptr || !connection->session_)
        {
            ThrowAdoError(adErrObjectClosed, kSource);
        }
        if (connection != connections.front())
        {
            others.push_back(connection->session_.get());
        }
    }
    // An empty list skips the loop above, so it is refused only here.
    if (connections.empty())
    {
        ThrowAdoError(E_INVALIDARG, L"Connection.BeginTransTogether: no connection is given.", kSource);
    }
    // A writer commits in bursts: a short wait before each new try lets a burst pass.
    constexpr int attempts = 5;
    // The waits before the tries are 0, 20, 40, 60 and 80 ms, 200 ms in all before E_FAIL.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
        }
        // False means the database changed while the connections began, so all try again.
        if (connections.front()->session_->BeginTogether(others, betweenStarts))
        {
            return;
        }
    }
    ThrowAdoError(E_FAIL,
                  L"The connections could not begin reading one snapshot of the database: it changed "
                  L"while they began, " +
                      std::to_wstring(attempts) + L" times running.",
                  kSource);
}

void Connection::CommitTrans()
{
    // Through Execute, a closed connection throws adErrObjectClosed here too.
    Execute(L"COMMIT");
}

void Connection::RollbackTrans()
{
    Execute(L"ROLLBACK");
}

void Connection::Close()
{
    if (!session_)
    {
        ThrowAdoError(adErrObjectClosed, kSource);
    }
    // The session is closed before it is dropped, since recordsets may still share it.
    session_->Close();
    session_.reset();
}

int32_t Connection::State() const
{
    return session_ ? adStateOpen : adStateClosed;
}

} // namespace ADODB
