/*
 * Implements the shared test helpers: a self-removing temporary folder, SQLite files built
 * straight through libsqlite3, connection strings and open connections for the layer under test,
 * and checks of thrown ComErrors and VARIANT values. The checks return gtest AssertionResults, and
 * their failure text comes from Describe, so a mismatch prints both values. ErrorOf and
 * ThrowsComError catch only ComError, so any other exception passes on to the test.
 */
#include "ado/tests/AdoTestSupport.h"

#include "base/Utf.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>

TempFolder::TempFolder()
{
    // mkdtemp overwrites the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-ado-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void BuildSqlite(const std::filesystem::path& file, std::string_view sql)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // An ASSERT in a void helper returns only from this helper; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errstr(rc);
    char* message = nullptr;
    const int exec = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message);
    // The message is copied before sqlite3_free, because the assertion below reports it after the
    // free.
    const std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    // The database is closed before the second assertion, which may return early.
    sqlite3_close(db);
    ASSERT_EQ(exec, SQLITE_OK) << error;
}

std::wstring SqliteConnectionString(const std::filesystem::path& file)
{
    std::wstring quoted;
    for (wchar_t c : file.wstring())
    {
        // Embedded double quotes are doubled, so /tmp/a"b.db becomes "/tmp/a""b.db", the form the
        // parser reads back as one quote.
        quoted += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    }
    return L"Provider=SQLite;Data Source=\"" + quoted + L"\"";
}

std::shared_ptr<ADODB::Connection> OpenConnection(std::wstring_view connectionString,
                                                  std::wstring_view userId, std::wstring_view password)
{
    std::shared_ptr<ADODB::Connection> connection;
    EXPECT_EQ(ADODB::CreateConnection(&connection), S_OK);
    // Open reports failure by throwing ComError, which reaches the caller.
    connection->Open(connectionString, userId, password);
    return connection;
}

std::optional<ComError> ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ComError& error)
    {
        return error;
    }
    // Reached only when `action` returned normally.
    ADD_FAILURE() << "no ComError was thrown";
    return std::nullopt;
}

testing::AssertionResult ThrowsComError(const std::function<void()>& action, HRESULT code,
                                        std::wstring_view fragment)
{
    try
    {
        action();
    }
    catch (const ComError& error)
    {
        // An empty `fragment` is found in every description, so by default only the code is
        // checked.
        if (error.Error() != code || error.Description().find(fragment) == std::wstring::npos)
        {
            return testing::AssertionFailure() << "threw " << error.what();
        }
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "threw no ComError";
}

Variant Text(const wchar_t* text)
{
    return Variant(std::wstring(text));
}

Variant Real(double value)
{
    return Variant(value);
}

std::string Describe(const VARIANT& value)
{
    switch (value.vt)
    {
    case VT_EMPTY:
        return "VT_EMPTY";
    case VT_NULL:
        return "VT_NULL";
    case VT_I4:
        return "VT_I4 " + std::to_string(value.lVal);
    case VT_R8:
        return "VT_R8 " + std::to_string(value.dblVal);
    case VT_BOOL:
        return "VT_BOOL " + std::to_string(value.boolVal);
    case VT_BSTR:
        return "VT_BSTR \"" + BstrToUtf8(value.bstrVal) + "\"";
    default:
        return "vt " + std::to_string(value.vt);
    }
}

testing::AssertionResult SameVariant(const VARIANT& actual, const VARIANT& expected)
{
    bool same = actual.vt == expected.vt;
    if (same)
    {
        switch (actual.vt)
        {
        case VT_I4:
            same = actual.lVal == expected.lVal;
            break;
        case VT_R8:
            // NaN never equals itself under ==, so two NaNs are counted as the same.
            same = actual.dblVal == expected.dblVal ||
                   (std::isnan(actual.dblVal) && std::isnan(expected.dblVal));
            break;
        case VT_BOOL:
            same = actual.boolVal == expected.boolVal;
            break;
        case VT_BSTR:
            // SysStringLen counts every character, embedded nulls included, so a difference in
            // length is caught whatever the conversion does with them.
            same = SysStringLen(actual.bstrVal) == SysStringLen(expected.bstrVal) &&
                   BstrToWide(actual.bstrVal) == BstrToWide(expected.bstrVal);
            break;
        // Other types, such as VT_EMPTY and VT_NULL, match on vt alone.
        default:
            break;
        }
    }
    if (same)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(actual) << ", expected " << Describe(expected);
}

testing::AssertionResult TextValueAgrees(const ADODB::Field& field)
{
    const Variant value = field.Value();
    std::string_view text;
    const bool given = field.TextValue(&text);
    // The shortcut must give text exactly when Value is a VT_BSTR.
    if (given != (value.Type() == VT_BSTR))
    {
        return testing::AssertionFailure()
               << "text " << (given ? "given" : "not given") << " for " << Describe(value);
    }
    // The shortcut's text is UTF-8, so it is compared with the BSTR converted to UTF-8.
    if (given && std::string(text) != BstrToUtf8(value.bstrVal))
    {
        return testing::AssertionFailure() << "text \"" << std::string(text) << "\" for " << Describe(value);
    }
    return testing::AssertionSuccess();
}
