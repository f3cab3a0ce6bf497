#pragma once

// Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=… through libpq (also taken: Server
// for Host, Initial Catalog for Database, UID or User for User ID, Pwd for Password, and Connect Timeout
// in seconds, 15 when not given). Rows are streamed from the server one at a time.
//
// Values map by the column's type: int2, int4 → VT_I4; int8, numeric, oid → VT_I4 for a whole number
// that fits, else VT_R8; float4, float8 → VT_R8; bool → VT_BOOL; bytea is refused with E_FAIL; every
// other type (text, varchar, char, date, time, timestamp, …) → VT_BSTR of its text, dates in ISO form
// ("2024-03-01", "2024-03-01 06:30:00"). NULL → VT_NULL.

#include "ado/ConnectionString.h"
#include "ado/Session.h"

#include <memory>
#include <string_view>

namespace ADODB
{

// A non-empty `userId` or `password` wins over the connection string's.
std::shared_ptr<Session> OpenPostgresSession(const ConnectionString& attributes, std::wstring_view userId,
                                             std::wstring_view password);

} // namespace ADODB
