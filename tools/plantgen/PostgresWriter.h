#pragma once

#include "Plant.h"

#include <string>

namespace plantgen
{

// Fills the PostgreSQL database that `connectionString` names ("Host=…;Port=…;Database=…;User ID=…;
// Password=…", with or without "Provider=PostgreSQL") with the plant, in one transaction: the demo's
// tables are dropped, created again (REAL as DOUBLE PRECISION) and filled by COPY. Throws
// std::runtime_error with the reason; no message ever shows the password.
void WritePostgres(const Plant& plant, const std::string& connectionString);

// The schema in PostgreSQL's words.
std::string PostgresSchema();

} // namespace plantgen
