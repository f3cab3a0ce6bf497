#pragma once

// A small ERP database for tests, in a few lines:
//
//     ErpFixture erp(dir + "/erp.db");             // schema, company "100" registered, clock fixed
//     erp.SampleRows();                             // a few rows per table
//     erp.Row("adjustments", {{"cell", "CELL-1"}, {"date", "2024-03-05"}, {"dutn", "90"}});
//
// The registry store is the one PLANDECK_HOME names: tests point it at a folder of their own first.

#include "erp/ErpDatabase.h"
#include "erp/ErpTableWriter.h"

#include <memory>

class ErpFixture
{
public:
    // A new database at `path` (a file there is replaced), the clock fixed at 2024/03/05 08:00:00.
    explicit ErpFixture(const std::string& path, const std::string& company = "100");

    ErpDatabase& Db() { return *db_; }
    const std::string& Company() const { return company_; }

    // One insert in a transaction of its own; the table by code or by the tool's name.
    ErpFixture& Row(const std::string& table, const ErpAssignments& values);
    // The clock fixed at a "YYYY/MM/DD HH:MM:SS" instant (UTC).
    ErpFixture& Clock(const std::string& slashed);
    // Two calendars, two cells, items, assignments, line balances, resources, an adjustment, two
    // remarks, a sales-order line, production kanbans with schedules, a purchase kanban with its
    // supplier and a completion in the schedule history.
    ErpFixture& SampleRows();

private:
    std::string company_;
    std::unique_ptr<ErpDatabase> db_;
};
