#pragma once

// What the generator's tests share: the statements of demo/check.sql, and the rows of a query as
// texts, read through the SQL layer the board server reads the plant with.

#include "ado/Ado.h"

#include <string>
#include <string_view>
#include <vector>

// The statements of demo/check.sql, comments taken out.
std::vector<std::wstring> DemoChecks();

// Each row as one line: its values described ("VT_BSTR \"ASM-1\" | VT_I4 2"), in the query's order.
std::vector<std::string> RowsOf(ADODB::Connection& connection, std::wstring_view sql);

// The rows every check of demo/check.sql prints: none for a consistent plant.
std::vector<std::string> FailedChecks(ADODB::Connection& connection);
