// The demo plant loaded with the demo's settings and dumped: the twelve files must match the golden
// files byte for byte, and a change of one row must change exactly its line.
#include "OLEDBTestPlant.h"

#include "PDErrorCode.h"
#include "PDFunctions.h"
#include "PDMeta.h"

#include "ado/tests/AdoTestSupport.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path sourceDir = PLANDECK_SOURCE_DIR;
const fs::path goldenDir = sourceDir / "server/tests/golden/dump";

// The file names the demo's settings give the twelve entities: their tables.
const char* const dumpFiles[] = {"kvpsm001", "kvcom010", "kvcom011", "kvpcd001", "kvpcd004", "kvpcd005",
                                 "kvpcd002", "kvpcd003", "kvkan250", "kvkan120", "kvkan110", "kvpcd006"};

std::string ReadFile(const fs::path& prmPath)
{
    std::ifstream file(prmPath, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + prmPath.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& prmText)
{
    std::vector<std::string> lines;
    std::istringstream stream(prmText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The demo's settings with the value of each key given replaced.
std::wstring DemoSettings(const std::vector<std::pair<std::wstring, std::wstring>>& prmValues)
{
    std::wstring settings = Utf8ToWide(ReadFile(sourceDir / "demo/Ostrel.ini"));
    for (const auto& [key, value] : prmValues)
    {
        const std::wstring start = L"\n" + key + L"=";
        const size_t at = settings.find(start);
        if (at == std::wstring::npos)
            throw std::runtime_error("demo/Ostrel.ini has no key " + WideToUtf8(key));
        const size_t valueAt = at + start.size();
        settings.replace(valueAt, settings.find(L'\n', valueAt) - valueAt, value);
    }
    return settings;
}

class PDFlatFileDumpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        HCConfigFile settings;
        settings.LoadFromText(Utf8ToWide(ReadFile(sourceDir / "demo/Ostrel.ini")));
        HCDateEx boardDate;
        ASSERT_TRUE(boardDate.FromString(settings.Get(L"TimeHorizon", L"PDDefaultDate")));
        SetCurrentDate(boardDate);
    }
    void TearDown() override { SetCurrentDate(HCDateEx::null); }

    // Loads the database file with the demo's settings and dumps it into the folder.
    void LoadAndDump(const fs::path& prmDatabase, const fs::path& prmDumpDir)
    {
        OLEDBLoad load = LoadDatabase(DemoSettings({{L"ConnectionString", SqliteConnectionString(prmDatabase)},
                                                    {L"FlatFileDirectory", prmDumpDir.wstring()}}));
        ASSERT_TRUE(load.Succeeded()) << load.Failure();
        load.databaseP->DumpFlatFiles();
    }

    TempFolder folder_;
};

TEST_F(PDFlatFileDumpTest, DemoPlantMatchesTheGoldenFilesAndOneChangedRowChangesOneLine)
{
    const fs::path demo = folder_.Path() / "demo.db";
    BuildSqlite(demo, ReadFile(sourceDir / "demo/plant.sql"));
    const fs::path dump = folder_.Path() / "dump";
    ASSERT_NO_FATAL_FAILURE(LoadAndDump(demo, dump));

    EXPECT_EQ(std::distance(fs::directory_iterator(dump), fs::directory_iterator()), 12);
    for (const char* name : dumpFiles)
        EXPECT_EQ(ReadFile(dump / name), ReadFile(goldenDir / name)) << name;

    // One item's description, with a comma and quotes that the dump writes unchanged.
    const fs::path changed = folder_.Path() / "changed.db";
    fs::copy_file(demo, changed);
    BuildSqlite(changed, "UPDATE kvpsm001 SET dsca = 'Rear brake, \"large\"' WHERE item = 'BRK-110'");
    const fs::path changedDump = folder_.Path() / "changed";
    ASSERT_NO_FATAL_FAILURE(LoadAndDump(changed, changedDump));

    for (const char* name : dumpFiles)
    {
        const std::vector<std::string> before = Lines(ReadFile(dump / name));
        const std::vector<std::string> after = Lines(ReadFile(changedDump / name));
        ASSERT_EQ(before.size(), after.size()) << name;
        for (size_t i = 0; i < before.size(); ++i)
        {
            if (std::string(name) == "kvpsm001" && before[i].starts_with("\"BRK-110\","))
                EXPECT_EQ(after[i], "\"BRK-110\",\"Rear brake, \"large\"\",10,\"FG1\",16,10") << before[i];
            else
                EXPECT_EQ(after[i], before[i]) << name << " line " << i + 1;
        }
    }
}
} // namespace
