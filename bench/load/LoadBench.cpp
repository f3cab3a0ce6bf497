// Loads a generated plant through the OLE DB back end and, in the same run, reads the same tables
// with the same columns straight through SQLite: the load should stay within 1.5 times the bare read.
// Each is run a few times and the best taken (the machine may be busy); the load on every core and,
// beside it, row by row. The peak memory is the process's, and the load's own: how far the resident
// size rose above what the process held before the load (the generator's plant among it).
#include "GeneratedPlant.h"

#include "PDCOLEClass.h"
#include "PDMeta.h"

#include "halcyn/HMMemoryPool.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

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

constexpr int repetitions = 3;

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where there is none.
long StatusKilobytes(const std::string& prmKey)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind(prmKey + ":", 0) == 0)
            return std::atol(line.c_str() + prmKey.size() + 1);
    }
    return 0;
}

// Starts the resident size's high-water mark afresh; false where the system cannot.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The best of a few loads with the threads given (0: one per core).
double BestLoad(const GeneratedPlant& prmGenerated, unsigned prmThreads)
{
    PDCOLEClass::SetLoadThreads(prmThreads);
    double best = 0;
    for (int i = 0; i < repetitions; ++i)
    {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<PDOLEDBDatabase> databaseP = prmGenerated.Load();
        const double seconds = SecondsSince(start);
        best = i == 0 ? seconds : std::min(best, seconds);
    }
    PDCOLEClass::SetLoadThreads(0);
    return best;
}
} // namespace

int main()
{
    const GeneratedPlant generated(cells, kanbans);
    const fs::path& database = generated.GetDatabaseFile();
    const HCConfigFile& settings = *generated.GetSettings();

    long rows = 0;
    double bare = BareRead(database, settings, rows);

    // The first load gives the memory figures.
    const long residentBefore = StatusKilobytes("VmRSS");
    const bool peakReset = ResetPeak();
    const std::size_t heapBefore = HMMemoryPool::GetBytesInUse();
    const Clock::time_point loadStart = Clock::now();
    std::unique_ptr<PDOLEDBDatabase> databaseP = generated.Load();
    double load = SecondsSince(loadStart);
    const long loadPeak = StatusKilobytes("VmHWM") - residentBefore;
    // The blocks the loaded model holds, without the generated plant the process also keeps.
    const double modelMegabytes =
        static_cast<double>(HMMemoryPool::GetBytesInUse() - heapBefore) / (1024.0 * 1024.0);
    const long objects = ObjectCount(*databaseP);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    databaseP.reset();

    for (int i = 1; i < repetitions; ++i)
        bare = std::min(bare, BareRead(database, settings, rows));
    load = std::min(load, BestLoad(generated, 0));
    const double serial = BestLoad(generated, 1);
    PDOLEDBDatabase::SetReadAhead(false);
    const double oneConnection = BestLoad(generated, 0);
    PDOLEDBDatabase::SetReadAhead(true);

    std::printf("bare read: %.3f s (best of %d), %ld rows\n", bare, repetitions, rows);
    std::printf("load:      %.3f s (best of %d, %u threads), %ld objects\n", load, repetitions + 1,
                std::max(1u, std::thread::hardware_concurrency()), objects);
    std::printf("ratio:     %.2f (target 1.5)\n", load / bare);
    std::printf("row by row: %.3f s, ratio %.2f\n", serial, serial / bare);
    std::printf("every table on one connection: %.3f s, ratio %.2f\n", oneConnection, oneConnection / bare);
    const double fileMegabytes = static_cast<double>(fs::file_size(database)) / (1024.0 * 1024.0);
    std::printf("peak memory of the first load: %ld MB, ratio to the file %.2f\n", usage.ru_maxrss / 1024,
                static_cast<double>(usage.ru_maxrss) / 1024.0 / fileMegabytes);
    if (peakReset)
        std::printf("peak of the load: %ld MB over the %ld MB before it, ratio to the file %.2f (target 3)\n",
                    loadPeak / 1024, residentBefore / 1024,
                    static_cast<double>(loadPeak) / 1024.0 / fileMegabytes);
    std::printf("database file: %.1f MB\n", fileMegabytes);
    std::printf("model heap: %.1f MB, ratio to the file %.2f (target 3)\n", modelMegabytes,
                modelMegabytes / fileMegabytes);
    return 0;
}
