#pragma once
// A plant in a SQLite file of the test's own: the tables of every entity, empty until the test
// fills them, with the columns the loaders read and no constraints, so that a test can put into a
// row whatever it needs (a NULL, a date that is no date, a code that names nothing).
//
//   OLEDBTestPlant plant;
//   plant.Sql("INSERT INTO kvcom010 VALUES ('ONE')");
//   OLEDBLoad load = plant.Load();
//   ASSERT_TRUE(load.Succeeded()) << load.Failure();
#include "model/PDException.h"
#include "oledb/PDOLEDBDatabase.h"

#include "ado/tests/AdoTestSupport.h"
#include "com/ComError.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The configuration of every entity's table and columns, as the demo plant has them.
extern const wchar_t* const oledbTableSettings;

// A database driven as the server drives it: configuration, Connect, CreateClasses, Load. It stays
// behind after a failure, with what the load left in it.
struct OLEDBLoad
{
    std::unique_ptr<PDOLEDBDatabase> databaseP;
    std::optional<PDException> error;
    std::optional<ComError> comError;

    bool Succeeded() const { return !error && !comError; }
    // The failure for a test's message.
    std::string Failure() const;
    // The objects in the table of a class id.
    long Count(int32_t prmClsId) const { return databaseP->GetObjectCount(prmClsId); }
};

// Connect, CreateClasses and Load with the settings; a step's failure ends the steps.
OLEDBLoad LoadDatabase(const std::wstring& prmSettings);

class OLEDBTestPlant
{
public:
    OLEDBTestPlant();

    void Sql(std::string_view prmSql) const;
    std::wstring ConnectionString() const { return SqliteConnectionString(file_); }
    const std::filesystem::path& File() const { return file_; }
    // The connection string and the table settings, then prmSettings, whose keys win.
    std::wstring Settings(const std::wstring& prmSettings = {}) const;
    OLEDBLoad Load(const std::wstring& prmSettings = {}) const { return LoadDatabase(Settings(prmSettings)); }

private:
    TempFolder folder_;
    std::filesystem::path file_;
};
