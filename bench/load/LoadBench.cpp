// Loads a generated plant through the OLE DB back end and, in the same run, reads the same tables
// with the same columns straight through SQLite: the load should stay within 1.5 times the bare read.
#include "GeneratedPlant.h"

#include "PDMeta.h"

#include "halcyn/HMMemoryPool.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = BenchClock;

constexpr int cells = 100;
constexpr int kanbans = 200000;

// The entity keys the back end reads, each with its table and columns.
const wchar_t* const entityKeys[] = {
    L"Item",     L"Calendar",   L"CalendarLine", L"ProductionCell",   L"CellAssignment", L"lineBalanceInfo",
    L"Resource", L"Adjustment", L"SalesOrder",   L"ProductionKanban", L"SupplierKanban", L"Schedule"};

// Every row of every loaded table, every column read as the type SQLite holds it in.
double BareRead(const fs::path& prmDatabase, const HCConfigFile& prmSettings, long& prmRows)
{
    const Clock::time_point start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(prmDatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    prmRows = 0;
    size_t bytes = 0;
    for (const wchar_t* key : entityKeys)
    {
        std::string sql = "SELECT " + prmSettings.Get(L"OLEDBFields", key).ToUtf8() + " FROM " +
                          prmSettings.Get(L"TableName", key).ToUtf8();
        // The loader reads calendar lines in date order.
        if (std::wstring(key) == L"CalendarLine")
            sql += " ORDER BY date";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            ++prmRows;
            for (int i = 0; i < columns; ++i)
            {
                switch (sqlite3_column_type(statement, i))
                {
                case SQLITE_INTEGER:
                    bytes += static_cast<size_t>(sqlite3_column_int64(statement, i) & 1);
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(statement, i) > 0 ? 1 : 0;
                    break;
                case SQLITE_TEXT:
                    bytes +=
                        sqlite3_column_text(statement, i) != nullptr ? sqlite3_column_bytes(statement, i) : 0;
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    const double seconds = SecondsSince(start);
    if (bytes == 0)
        std::printf("(no data read)\n");
    return seconds;
}
} // namespace

int main()
{
    const GeneratedPlant generated(cells, kanbans);
    const fs::path& database = generated.GetDatabaseFile();
    const HCConfigFile& settings = *generated.GetSettings();

    long rows = 0;
    const double bareCold = BareRead(database, settings, rows);

    const std::size_t heapBefore = HMMemoryPool::GetBytesInUse();
    const Clock::time_point loadStart = Clock::now();
    std::unique_ptr<PDOLEDBDatabase> databaseP = generated.Load();
    const double load = SecondsSince(loadStart);
    // The blocks the loaded model holds, without the generated plant the process also keeps.
    const double modelMegabytes =
        static_cast<double>(HMMemoryPool::GetBytesInUse() - heapBefore) / (1024.0 * 1024.0);
    const long objects = ObjectCount(*databaseP);

    const double bareWarm = BareRead(database, settings, rows);
    const double bare = std::min(bareCold, bareWarm);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bare read: %.3f s (first %.3f s, second %.3f s), %ld rows\n", bare, bareCold, bareWarm,
                rows);
    std::printf("load:      %.3f s, %ld objects\n", load, objects);
    std::printf("ratio:     %.2f (target 1.5)\n", load / bare);
    std::printf("peak memory: %ld MB\n", usage.ru_maxrss / 1024);
    const double fileMegabytes = static_cast<double>(fs::file_size(database)) / (1024.0 * 1024.0);
    std::printf("database file: %.1f MB\n", fileMegabytes);
    std::printf("model heap: %.1f MB, ratio to the file %.2f (target 3)\n", modelMegabytes,
                modelMegabytes / fileMegabytes);
    return 0;
}
