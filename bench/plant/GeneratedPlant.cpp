/*
 * Generates a plant of the given size, writes it as an SQLite file in a folder named after this
 * process, and builds its settings from the demo's file with sections appended that point at that
 * file. The settings text is parsed once into a shared config, and each load goes through
 * LoadPlant. LoadPlant sets the process's current date to the board date before it connects,
 * creates the classes and loads. The destructor removes the whole folder. Two free helpers count a
 * loaded database's objects and pick its cell with the most kanbans.
 */
#include "GeneratedPlant.h"

#include "Days.h"
#include "Generator.h"
#include "SqliteWriter.h"

#include "model/PDFunctions.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"

#include "base/Utf.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
namespace fs = std::filesystem;

std::wstring DemoSettings()
{
    // The whole file is read as bytes and converted from UTF-8.
    std::ifstream file(fs::path(PLANDECK_SOURCE_DIR) / "demo/Ostrel.ini", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return Utf8ToWide(text.str());
}

// Later lines of a section win over the demo's.
std::wstring SettingsText(const fs::path& prmDatabase, const std::string& prmBoardDate, int prmDays)
{
    // The back and front time fences both take the generator's day count.
    const std::wstring fence = std::to_wstring(prmDays);
    return DemoSettings() + L"\n[DatabaseConnection]\nConnectionString=Provider=SQLite;Data Source=" +
           prmDatabase.wstring() + L"\n[TimeHorizon]\nPDDefaultDate=" + Utf8ToWide(prmBoardDate) +
           L"\nBackTimeFence=" + fence + L"\nFrontTimeFence=" + fence + L"\n[ErrorLogging]\nLevel=0\n";
}
} // namespace

// The process id in the folder's name keeps two bench processes from writing into one folder.
GeneratedPlant::GeneratedPlant(int prmCells, int prmKanbans)
    : folder_(fs::temp_directory_path() / ("plandeck-bench-plant-" + std::to_string(getpid())))
{
    fs::create_directories(folder_);
    database_ = folder_ / "plant.db";
    plantgen::Options options;
    options.cells = prmCells;
    options.kanbans = prmKanbans;
    const auto start = std::chrono::steady_clock::now();
    plant_ = plantgen::Generate(options);
    plantgen::WriteSqlite(plant_, database_);
    // This "YYYY-MM-DD" text is used both in the settings and by every later load.
    boardDate_ = plantgen::DayText(plant_.boardDate);
    settingsText_ = SettingsText(database_, boardDate_, options.days);
    // Load and GetSettings share this one parsed config rather than parsing the text again.
    settingsP_ = std::make_shared<HCConfigFile>();
    settingsP_->LoadFromText(settingsText_);
    std::printf("plant: %d cells, %d production kanbans, %zu schedules, board date %s, written in %.2f s\n",
                prmCells, prmKanbans, plant_.schedules.size(), boardDate_.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

GeneratedPlant::~GeneratedPlant()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void GeneratedPlant::WriteSettings(const std::filesystem::path& prmFile) const
{
    std::ofstream file(prmFile, std::ios::binary);
    file << WideToUtf8(settingsText_);
}

namespace
{
std::unique_ptr<PDOLEDBDatabase> LoadPlant(const std::shared_ptr<HCConfigFile>& prmSettingsP,
                                           const std::string& prmBoardDate)
{
    HCDateEx board;
    board.FromString(Utf8ToWide(prmBoardDate));
    // The board date is set before the load, so the load runs on the plant's board date rather
    // than the clock's.
    SetCurrentDate(board);
    auto databaseP = std::make_unique<PDOLEDBDatabase>();
    // The connection arguments are empty; the ConnectionString the settings carry names the SQLite
    // file.
    databaseP->GetMetaP()->SetConfigFile(prmSettingsP);
    databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    databaseP->CreateClasses();
    databaseP->Load();
    return databaseP;
}
} // namespace

std::unique_ptr<PDOLEDBDatabase> GeneratedPlant::Load() const
{
    return LoadPlant(settingsP_, boardDate_);
}

std::unique_ptr<PDOLEDBDatabase> GeneratedPlant::LoadWritten(const std::filesystem::path& prmSettingsFile,
                                                             const std::string& prmBoardDate)
{
    auto settingsP = std::make_shared<HCConfigFile>();
    // An unreadable settings file throws, rather than loading with demo defaults.
    if (!settingsP->Load(HCString(prmSettingsFile.wstring())))
        throw std::runtime_error("cannot read " + prmSettingsFile.string());
    return LoadPlant(settingsP, prmBoardDate);
}

long ObjectCount(const PDDatabase& prmDatabase)
{
    long objects = 0;
    // Class ids run from 0 to PD_CLASS_COUNT - 1, and every one is summed.
    for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
        objects += prmDatabase.GetObjectCount(clsId);
    return objects;
}

PDProductionCell* LargestCell(PDDatabase& prmDatabase)
{
    PDProductionCell* largestP = nullptr;
    for (PDProductionCell* cellP : *prmDatabase.GetProductionCellIndexP())
    {
        // The comparison is strict, so the first of equally large cells wins; a plant with no
        // cells gives null.
        if (largestP == nullptr ||
            cellP->GetProductionKanbanPV().size() > largestP->GetProductionKanbanPV().size())
            largestP = cellP;
    }
    return largestP;
}
