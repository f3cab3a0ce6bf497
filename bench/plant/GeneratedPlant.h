#pragma once
// A plant of the plant generator, written as an SQLite file in a folder of its own (removed with the
// object), with the demo's settings pointed at it, and loaded through the OLE DB back end as the
// server loads it.
#include "Plant.h"

#include "oledb/PDOLEDBDatabase.h"

#include "halcyn/HCConfigFile.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

class GeneratedPlant
{
public:
    // Generates and writes the plant, and prints one line about it.
    GeneratedPlant(int prmCells, int prmKanbans);
    GeneratedPlant(const GeneratedPlant&) = delete;
    GeneratedPlant& operator=(const GeneratedPlant&) = delete;
    ~GeneratedPlant();

    const plantgen::Plant& GetPlant() const { return plant_; }
    // Frees the generated plant once it is written (GetPlant is then empty): a bench that loads
    // only the file leaves the room to the load.
    void ForgetPlant() { plant_ = plantgen::Plant(); }
    const std::filesystem::path& GetDatabaseFile() const { return database_; }
    // The board date, "YYYY-MM-DD".
    const std::string& GetBoardDate() const { return boardDate_; }
    // The demo's settings, with this plant's file, board date and time fences, and no log.
    const std::shared_ptr<HCConfigFile>& GetSettings() const { return settingsP_; }
    // Writes those settings as a server's settings file, for a server of this process to find.
    void WriteSettings(const std::filesystem::path& prmFile) const;

    // Makes the plant's board date the board date of this process, then connects and loads a
    // database of the plant.
    std::unique_ptr<PDOLEDBDatabase> Load() const;
    // The same load in a process that holds no generated plant: from the settings WriteSettings
    // wrote and the board date ("YYYY-MM-DD").
    static std::unique_ptr<PDOLEDBDatabase> LoadWritten(const std::filesystem::path& prmSettingsFile,
                                                        const std::string& prmBoardDate);

private:
    std::filesystem::path folder_;
    std::filesystem::path database_;
    plantgen::Plant plant_;
    std::string boardDate_;
    std::wstring settingsText_;
    std::shared_ptr<HCConfigFile> settingsP_;
};

using BenchClock = std::chrono::steady_clock;

// The seconds since the time point.
inline double SecondsSince(BenchClock::time_point prmFrom)
{
    return std::chrono::duration<double>(BenchClock::now() - prmFrom).count();
}

// The objects of every class the database holds.
long ObjectCount(const PDDatabase& prmDatabase);

class PDProductionCell;
// The cell with the most production kanbans.
PDProductionCell* LargestCell(PDDatabase& prmDatabase);
