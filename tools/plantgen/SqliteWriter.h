#pragma once

#include "Plant.h"

#include <filesystem>

namespace plantgen
{

// Writes the plant into a new SQLite database at `file`, replacing the file only once the whole
// plant is in: the rows go into a file beside it, in one transaction, which then takes its name.
// Throws std::runtime_error with SQLite's message.
void WriteSqlite(const Plant& plant, const std::filesystem::path& file);

} // namespace plantgen
