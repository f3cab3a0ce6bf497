/*
 * Tests connection-string parsing. This covers splitting into key/value pairs under the quoting
 * rules, finding keys without regard to case with the last one winning, refusing malformed text
 * without echoing values, naming unknown keys, and masking passwords. It also tests the refusals
 * of Connection::Open for strings no provider accepts. Each test walks a table of cases and prints
 * the input, narrowed to UTF-8, with any failure so the failing row can be found.
 */
#include "ado/ConnectionString.h"
#include "ado/tests/AdoTestSupport.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ADODB::ConnectionString;

namespace
{

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Keys keep their written case and pairs keep their order, because the expected lists are compared
// in order.
Pairs PairsOf(const ConnectionString& parsed)
{
    Pairs pairs;
    for (const auto& attribute : parsed.Attributes())
    {
        pairs.emplace_back(attribute.key, attribute.value);
    }
    return pairs;
}

std::string Narrow(const std::wstring& text)
{
    return WideToUtf8(text);
}

} // namespace

TEST(ConnectionStringTest, SplitsAttributes)
{
    // In these rows, blanks around keys and unquoted values are trimmed but kept inside quotes. A
    // doubled quote of the enclosing kind stands for one, and a quote of the other kind is plain
    // text. Empty attributes between semicolons are skipped, only the first "=" splits, and empty
    // text gives no pairs.
    const struct
    {
        const wchar_t* text;
        Pairs expected;
    } cases[] = {
        {L"Provider=SQLite;Data Source=/tmp/a.db",
         {{L"Provider", L"SQLite"}, {L"Data Source", L"/tmp/a.db"}}},
        {L"  provider = SQLite ;  data source =  /tmp/a b.db  ",
         {{L"provider", L"SQLite"}, {L"data source", L"/tmp/a b.db"}}},
        {L"Password=\"a;b=c\";Host=h", {{L"Password", L"a;b=c"}, {L"Host", L"h"}}},
        {L"Password = 'x;y' ; Host=h", {{L"Password", L"x;y"}, {L"Host", L"h"}}},
        {L"Password=' kept blanks '", {{L"Password", L" kept blanks "}}},
        {L"Password='it''s'", {{L"Password", L"it's"}}},
        {L"Password=\"say \"\"hi\"\"\"", {{L"Password", L"say \"hi\""}}},
        {L"Password=\"it's\"", {{L"Password", L"it's"}}},
        {L";;Host=x;;", {{L"Host", L"x"}}},
        {L"Host=;Port=5432", {{L"Host", L""}, {L"Port", L"5432"}}},
        {L"Database=a=b", {{L"Database", L"a=b"}}},
        {L"", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PairsOf(ConnectionString::Parse(c.text)), c.expected) << Narrow(c.text);
    }
}

TEST(ConnectionStringTest, FindsKeysWithoutRegardToCaseAndTakesTheLast)
{
    // "USER ID" and "uid" both match the alias list, and the later one, "second", wins. Asking for
    // "User ID" alone finds only "first".
    const auto parsed = ConnectionString::Parse(L"USER ID=first;Host=h;uid=second;DATA SOURCE=f");
    // Asserted before the dereference below, so a null result stops the test rather than crashing
    // it.
    ASSERT_NE(parsed.Find({L"User ID", L"UID"}), nullptr);
    EXPECT_EQ(*parsed.Find({L"User ID", L"UID"}), L"second");
    EXPECT_EQ(*parsed.Find({L"User ID"}), L"first");
    EXPECT_EQ(*parsed.Find({L"data source"}), L"f");
    EXPECT_EQ(parsed.Find({L"Password"}), nullptr);
}

// Malformed text is refused without repeating any value: it may be a password.
TEST(ConnectionStringTest, RefusesMalformedTextWithoutShowingValues)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Host=h;s3cretA", L"attribute 2 has no \"=\""},
        {L"Host=h;=s3cretA", L"attribute 2 has no name"},
        {L"Password=\"s3cretA;Host=h", L"attribute 1 (\"Password\") has no closing quote"},
        {L"Password='s3cret'A;Host=h",
         L"quoted value of attribute 1 (\"Password\") is followed by more text"},
        // After an unquoted password the next "key" may be the password's tail.
        {L"Password=x;s3cretA='y", L"the value of attribute 2 has no closing quote"},
    };
    for (const auto& c : cases)
    {
        const auto error = ErrorOf([&] { ConnectionString::Parse(c.text); });
        ASSERT_TRUE(error) << Narrow(c.text);
        EXPECT_EQ(error->Error(), E_INVALIDARG);
        EXPECT_NE(error->Description().find(c.expected), std::wstring::npos) << Narrow(error->Description());
        // Every secret in these rows contains "s3cret", so its absence from a description shows
        // that no value leaked.
        EXPECT_EQ(error->Description().find(L"s3cret"), std::wstring::npos) << Narrow(error->Description());
    }
}

TEST(ConnectionStringTest, UnknownKeysAreNamedUnlessTheyMayBelongToAPassword)
{
    // The misspelt key is named, together with the provider that does not know it.
    EXPECT_TRUE(ThrowsComError(
        [] { ConnectionString::Parse(L"Provider=SQLite;Databse=x").CheckKeys({L"Provider"}, L"SQLite"); },
        E_INVALIDARG, L"attribute 2 (\"Databse\") is not known to the SQLite provider"));

    // Here the unknown key follows an unquoted password and may be that password's tail, so it is
    // named only by its position.
    const auto unnamed = ErrorOf(
        [] { ConnectionString::Parse(L"Password=ab;s3cretA=1").CheckKeys({L"Password"}, L"PostgreSQL"); });
    ASSERT_TRUE(unnamed);
    EXPECT_NE(unnamed->Description().find(L"attribute 2 is not known"), std::wstring::npos);
    EXPECT_EQ(unnamed->Description().find(L"s3cret"), std::wstring::npos) << Narrow(unnamed->Description());
}

TEST(ConnectionStringTest, MasksPasswords)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Provider=PostgreSQL;Password=secret;Host=h", L"Provider=PostgreSQL;Password=********;Host=h"},
        {L"PWD = secret ; Host=h", L"PWD = ******** ; Host=h"},
        {L"pAsSwOrD=secret", L"pAsSwOrD=********"},
        {L"password=\"se;cret\";Host=h", L"password=********;Host=h"},
        {L"Password='se''cr;et' ;Host=h", L"Password=******** ;Host=h"},
        {L"Password=\"secret;Host=h", L"Password=********"},
        {L"Password='sec'ret;Host=h", L"Password=********;Host=h"},
        {L"Password=sec;ret;Host=h", L"Password=********;********;Host=h"},
        {L"Pwd=", L"Pwd=********"},
        {L"User ID=pwd;Data Source=password", L"User ID=pwd;Data Source=password"},
        {L"", L""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ConnectionString::MaskPasswords(c.text), c.expected) << Narrow(c.text);
    }
}

TEST(ConnectionTest, OpenRefusesWhatNoProviderTakes)
{
    const struct
    {
        const wchar_t* text;
        HRESULT error;
        const wchar_t* expected;
    } cases[] = {
        {L"", ADODB::adErrProviderNotFound, L"names no provider"},
        {L"Data Source=x.db", ADODB::adErrProviderNotFound, L"names no provider"},
        {L"Provider=NoSuchProvider;Data Source=x.db", ADODB::adErrProviderNotFound,
         L"Provider \"NoSuchProvider\" cannot be found"},
        {L"Provider=SQLite;Databse=x.db", E_INVALIDARG, L"(\"Databse\") is not known to the SQLite provider"},
        {L"Provider=PostgreSQL;Host=h;Databse=x", E_INVALIDARG,
         L"(\"Databse\") is not known to the PostgreSQL provider"},
        {L"Provider=SQLite;Data Source", E_INVALIDARG, L"has no \"=\""},
        {L"Provider=SQLite", E_FAIL, L"names no database file"},
    };
    for (const auto& c : cases)
    {
        std::shared_ptr<ADODB::Connection> connection;
        ASSERT_EQ(ADODB::CreateConnection(&connection), S_OK);
        EXPECT_TRUE(ThrowsComError([&] { connection->Open(c.text); }, c.error, c.expected)) << Narrow(c.text);
        // A refused Open leaves the connection closed.
        EXPECT_EQ(connection->State(), ADODB::adStateClosed);
    }
    // A null out-pointer is reported as E_POINTER, not thrown.
    EXPECT_EQ(ADODB::CreateConnection(nullptr), E_POINTER);
}
