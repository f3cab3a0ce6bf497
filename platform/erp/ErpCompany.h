#pragma once

// Companies: a BusComponent text names a company, whose database file the tool registered in the
// registry store. The text is only ever a key, never a path.

#include <cstdint>
#include <string>

struct ErpCompanyRow
{
    int32_t number = 0;
    std::string helpServer;
    std::string language;
    std::string pvrc;
};

class ErpDatabase;

namespace ErpCompany
{

// Letters, digits, ".", "_" and "-", 1 to 40 of them.
bool IsValidId(const std::string& company);
// ComError E_INVALIDARG for an invalid id.
void Register(const std::string& company, const std::string& databasePath);
// The registered database; ComError E_INVALIDARG for an invalid or unknown company.
std::string DatabaseOf(const std::string& company);

ErpCompanyRow Read(ErpDatabase& db);
void Write(ErpDatabase& db, const ErpCompanyRow& row);

} // namespace ErpCompany
