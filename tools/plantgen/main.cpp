// plantgen: writes a generated plant into an SQLite file or a PostgreSQL database.

#include "Generator.h"
#include "PostgresWriter.h"
#include "SqliteWriter.h"
#include "Tables.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{

// Printed on its own for --help, and after the reason for every usage problem.
const char* const kUsage =
    "usage: plantgen --cells N --kanbans N [--seed S] [--start YYYY-MM-DD] [--days D]\n"
    "                (--sqlite FILE | --postgres \"Host=...;Port=...;Database=...;User "
    "ID=...;Password=...\")\n"
    "\n"
    "Generates a plant in the demo plant's schema and proportions: N cells (at least 3, in groups of\n"
    "brake assembly, caliper assembly and machining) and N production kanbans (at least 25 a cell) with\n"
    "their schedules, supplier kanbans (about 30%), sales orders, items, calendars and staffing over D days\n"
    "from the start date (default 2027-03-01 and 42 days). The same options give the same plant.\n"
    "\n"
    "  --seed S      any unsigned number (default 1)\n"
    "  --sqlite FILE a new SQLite database; FILE is replaced once the plant is complete\n"
    "  --postgres C  an existing PostgreSQL database: the plant's tables there are dropped and filled anew\n"
    "\n"
    "Prints the board date (16/42 into the range) and the rows of each table.\n";

// Exits with status 2 for a usage problem, as opposed to the 1 returned when generating or writing
// fails.
[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "plantgen: %s\n\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

// The whole text must parse as T. Trailing characters, an empty text, a leading "+", a "-" for an
// unsigned type and values out of range are all refused, for example "12x" for --cells or "-1" for
// --seed.
template <typename T> T Number(const char* option, const char* text)
{
    T value{};
    const char* end = text + std::strlen(text);
    const auto [ptr, error] = std::from_chars(text, end, value);
    if (error != std::errc() || ptr != end)
    {
        Usage(std::string(option) + " takes a number, not \"" + text + "\"");
    }
    return value;
}

} // namespace

// Reads options in pairs, checks the required ones, generates the plant, writes it with one of the
// two writers, then prints the board date, each table's row count, the timings and, for SQLite,
// the file size.
int main(int argc, char** argv)
{
    plantgen::Options options;
    std::optional<std::string> sqlite;
    std::optional<std::string> postgres;
    bool cells = false;
    bool kanbans = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // --help is recognised only where an option is expected, and it ends the program at once
        // even after other options.
        if (option == "--help" || option == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every other argument takes the next one as its value. A final argument without one is
        // reported as needing a value if it starts with "--", and as unknown otherwise.
        if (i + 1 >= argc)
        {
            Usage(option.rfind("--", 0) == 0 ? option + " needs a value"
                                             : "unknown argument \"" + option + "\"");
        }
        // The value is consumed even for an unknown option, which is then reported below. A
        // repeated option keeps its last value.
        const char* value = argv[++i];
        if (option == "--cells")
        {
            options.cells = Number<int>("--cells", value);
            cells = true;
        }
        else if (option == "--kanbans")
        {
            options.kanbans = Number<int>("--kanbans", value);
            kanbans = true;
        }
        else if (option == "--seed")
        {
            // The seed is parsed as an unsigned 64-bit number.
            options.seed = Number<uint64_t>("--seed", value);
        }
        else if (option == "--days")
        {
            options.days = Number<int>("--days", value);
        }
        else if (option == "--start")
        {
            const auto day = plantgen::ParseDay(value);
            if (!day)
            {
                Usage(std::string("--start takes a date YYYY-MM-DD, not \"") + value + "\"");
            }
            options.start = *day;
        }
        else if (option == "--sqlite")
        {
            sqlite = value;
        }
        else if (option == "--postgres")
        {
            postgres = value;
        }
        else
        {
            Usage("unknown option \"" + option + "\"");
        }
    }
    // Only the cell and kanban counts are required; seed, days and start keep the values Options
    // was constructed with.
    if (!cells || !kanbans)
    {
        Usage("--cells and --kanbans are required");
    }
    // Exactly one writer must be given: both or neither is a usage error.
    if (sqlite.has_value() == postgres.has_value())
    {
        Usage("give one of --sqlite and --postgres");
    }

    try
    {
        const auto begin = std::chrono::steady_clock::now();
        const plantgen::Plant plant = plantgen::Generate(options);
        // Generation and writing are timed separately.
        const auto generated = std::chrono::steady_clock::now();
        if (sqlite)
        {
            plantgen::WriteSqlite(plant, *sqlite);
        }
        else
        {
            plantgen::WritePostgres(plant, *postgres);
        }
        const auto written = std::chrono::steady_clock::now();
        const auto seconds = [](auto from, auto to)
        { return std::chrono::duration<double>(to - from).count(); };
        std::printf("board date %s\n", plantgen::DayText(plant.boardDate).c_str());
        for (const plantgen::Table& table : plantgen::PlantTables())
        {
            // The counts come from the same table descriptions the writers used.
            std::printf("%-9s %10zu rows\n", table.name, table.rows(plant));
        }
        std::printf("generated in %.2f s, written in %.2f s\n", seconds(begin, generated),
                    seconds(generated, written));
        if (sqlite)
        {
            // Casting to uintmax_t matches %ju whatever type file_size returns.
            std::printf("%s: %ju bytes\n", sqlite->c_str(),
                        static_cast<uintmax_t>(std::filesystem::file_size(*sqlite)));
        }
    }
    catch (const std::invalid_argument& problem)
    {
        // An invalid_argument from generating or writing is treated as a bad option and prints the
        // usage with status 2. This handler must come before the std::exception one, since
        // invalid_argument derives from it.
        Usage(problem.what());
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "plantgen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
