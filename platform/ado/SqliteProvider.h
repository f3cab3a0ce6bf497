#pragma once

// Provider=SQLite;Data Source=<file>: the file opened read-only through libsqlite3. A missing file is
// an error, never created. Values map by what each one holds (SQLite columns have no fixed type):
// INTEGER → VT_I4, or VT_R8 beyond 32 bits; REAL → VT_R8; TEXT → VT_BSTR; NULL → VT_NULL. A BLOB is
// refused with E_FAIL.

#include "ado/ConnectionString.h"
#include "ado/Session.h"

#include <memory>

namespace ADODB
{

std::shared_ptr<Session> OpenSqliteSession(const ConnectionString& attributes);

} // namespace ADODB
