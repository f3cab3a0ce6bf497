#pragma once

// What the SQL layer's tests share: a temporary folder, SQLite files built for one test, and
// comparisons of VARIANT values and COM errors with readable failure messages.

#include "ado/Ado.h"
#include "com/ComError.h"
#include "com/Variant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A folder of its own under the system's temporary folder, removed with all it holds.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Creates the SQLite file and runs `sql` (any number of statements) on it; fails the test on error.
void BuildSqlite(const std::filesystem::path& file, std::string_view sql);
std::wstring SqliteConnectionString(const std::filesystem::path& file);

std::shared_ptr<ADODB::Connection> OpenConnection(std::wstring_view connectionString,
                                                  std::wstring_view userId = {},
                                                  std::wstring_view password = {});

// The ComError that `action` throws, or nothing (with a test failure) when it throws none.
std::optional<ComError> ErrorOf(const std::function<void()>& action);

// Success when `action` throws a ComError with `code` whose description holds `fragment`.
testing::AssertionResult ThrowsComError(const std::function<void()>& action, HRESULT code,
                                        std::wstring_view fragment = {});

// Expected values: VT_BSTR, VT_R8.
Variant Text(const wchar_t* text);
Variant Real(double value);

// "VT_I4 42", "VT_BSTR \"text\"", ...
std::string Describe(const VARIANT& value);
testing::AssertionResult SameVariant(const VARIANT& actual, const VARIANT& expected);
// Success when the field's text shortcut agrees with its Value: given exactly for a VT_BSTR, and
// then the same text.
testing::AssertionResult TextValueAgrees(const ADODB::Field& field);
