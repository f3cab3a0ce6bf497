// Loads a generated plant through the OLE DB back end and, in the same run, reads the same tables
// with the same columns straight through SQLite: the load should stay within 1.5 times the bare read.
// Each is run a few times and the best taken (the machine may be busy); the load on every core and,
// beside it, row by row.
//
// The memory figures come from a process of their own that does what a starting server does and no
// more: this program run again with --load-only, which loads the written plant once. The bench's
// own process holds the generated plant (some 60 MB) that a server never has. The figures: the
// child's resident high-water mark over its whole life (the program and its libraries included),
// what it held before the load, and the model's heap, the bytes of the blocks the loaded database
// holds in the memory pool. That child times its one load too: the first load of a process touches
// all its memory for the first time, which a load after another in the same process does not.
//
// Last, what a client waits for: InitDbConnection called on the real server through its remoting,
// each time a server of its own, its process started by the activation before the clock starts.
#include "BenchServer.h"
#include "GeneratedPlant.h"

#include "model/PDMeta.h"
#include "oledb/PDCOLEClass.h"

#include "com/Utf.h"
#include "halcyn/HMMemoryPool.h"

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

double Megabytes(long prmKilobytes)
{
    return static_cast<double>(prmKilobytes) / 1024.0;
}

// The child: one load of the written plant, and the memory figures of this process.
int LoadOnly(const fs::path& prmSettings, const std::string& prmBoardDate, const fs::path& prmDatabase,
             bool prmReadAhead)
{
    PDOLEDBDatabase::SetReadAhead(prmReadAhead);
    const long residentBefore = StatusKilobytes("VmRSS");
    const std::size_t heapBefore = HMMemoryPool::GetBytesInUse();
    const Clock::time_point start = Clock::now();
    std::unique_ptr<PDOLEDBDatabase> databaseP = GeneratedPlant::LoadWritten(prmSettings, prmBoardDate);
    const double seconds = SecondsSince(start);
    const long peak = StatusKilobytes("VmHWM");
    const long residentAfter = StatusKilobytes("VmRSS");
    const double model = static_cast<double>(HMMemoryPool::GetBytesInUse() - heapBefore) / (1024.0 * 1024.0);
    const double file = static_cast<double>(fs::file_size(prmDatabase)) / (1024.0 * 1024.0);
    std::printf("peak memory of a process that only loads%s: %.1f MB (%.1f MB before the load, %.1f MB "
                "after it), ratio to the file %.2f (target 3)\n",
                prmReadAhead ? "" : " (every table on one connection)", Megabytes(peak),
                Megabytes(residentBefore), Megabytes(residentAfter), Megabytes(peak) / file);
    std::printf("model heap: %.1f MB, ratio to the file %.2f (target 3), %ld objects\n", model, model / file,
                ObjectCount(*databaseP));
    std::printf("the load, the first of its process: %.3f s\n", seconds);
    return 0;
}

// Runs this program again with --load-only and waits for it; false where it could not run or failed.
bool LoadInOwnProcess(const fs::path& prmSettings, const std::string& prmBoardDate,
                      const fs::path& prmDatabase, bool prmReadAhead)
{
    std::fflush(stdout);
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {program,      "--load-only",        prmSettings.string(),
                                          prmBoardDate, prmDatabase.string(), prmReadAhead ? "1" : "0"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
// InitDbConnection from the call to its answer, on a server of its own started before; -1 where it
// could not be had.
double ConnectionSeconds(const GeneratedPlant& prmPlant)
{
    BenchServer server;
    server.SetUp();
    BenchServer::AllowLargePlant(std::chrono::seconds(600));
    server.RegisterServer();
    prmPlant.WriteSettings(server.Work() + "/Ostrel.ini");
    double seconds = -1;
    const ComPtr<IOstrelManager> manager = server.Activate();
    if (manager)
    {
        const Clock::time_point start = Clock::now();
        const HRESULT result = server.Connect(manager);
        seconds = SecondsSince(start);
        if (FAILED(result))
        {
            std::fprintf(stderr, "InitDbConnection failed: 0x%08X %s\n", static_cast<unsigned>(result),
                         WideToUtf8(BenchServer::TakeDescription()).c_str());
            seconds = -1;
        }
    }
    else
        std::fprintf(stderr, "the board server could not be started\n");
    server.TearDown();
    return seconds;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--load-only")
        return LoadOnly(argv[2], argv[3], argv[4], std::string(argv[5]) == "1");

    const GeneratedPlant generated(cells, kanbans);
    const fs::path& database = generated.GetDatabaseFile();
    const HCConfigFile& settings = *generated.GetSettings();
    const fs::path settingsFile = database.parent_path() / "Ostrel.ini";
    generated.WriteSettings(settingsFile);

    long rows = 0;
    double bare = BareRead(database, settings, rows);
    long objects = 0;
    double load = 0;
    {
        const Clock::time_point loadStart = Clock::now();
        std::unique_ptr<PDOLEDBDatabase> databaseP = generated.Load();
        load = SecondsSince(loadStart);
        objects = ObjectCount(*databaseP);
    }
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
    std::printf("database file: %.1f MB\n", static_cast<double>(fs::file_size(database)) / (1024.0 * 1024.0));
    // As a server loads, and once more reading every table on the one connection, which holds
    // fewer rows in flight.
    if (!LoadInOwnProcess(settingsFile, generated.GetBoardDate(), database, true) ||
        !LoadInOwnProcess(settingsFile, generated.GetBoardDate(), database, false))
    {
        std::printf("the load in a process of its own failed\n");
        return 1;
    }
    double connection = 0;
    for (int i = 0; i < repetitions; ++i)
    {
        const double seconds = ConnectionSeconds(generated);
        if (seconds < 0)
            return 1;
        connection = i == 0 ? seconds : std::min(connection, seconds);
    }
    std::printf("InitDbConnection as a client waits for it: %.3f s (best of %d, each on a server started "
                "before), ratio to the bare read %.2f\n",
                connection, repetitions, connection / bare);
    return 0;
}
