#pragma once

namespace plantgen
{

// The demo plant's DROP TABLE and CREATE TABLE statements, taken from demo/plant.sql at build time,
// in SQLite's words (REAL is double precision there).
extern const char* const kPlantSchema;

} // namespace plantgen
