/*
 * Maps company identifiers to database files through per-company keys under the current user's
 * registry, and reads and writes the single erp_company row. Register and DatabaseOf both validate
 * the identifier first, so only characters allowed by IsValidId ever reach the key path. An
 * invalid id, or a missing or empty Database value, throws a COM error.
 */
#include "erp/ErpCompany.h"

#include "com/ComError.h"
#include "com/Registry.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"

namespace
{

const std::wstring companiesKey = L"Software\\Kelvara\\ErpSim\\Companies\\";

void Check(const std::string& company)
{
    if (!ErpCompany::IsValidId(company))
    {
        ThrowComError(E_INVALIDARG, Utf8ToWide("\"" + company + "\" is not a company identifier"));
    }
}

} // namespace

bool ErpCompany::IsValidId(const std::string& company)
{
    // For example, "" and any 41-character id fail, and "acme-1.b_2" passes. A backslash fails, so
    // an id cannot add a level to the registry key.
    if (company.empty() || company.size() > 40)
    {
        return false;
    }
    for (const char c : company)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

void ErpCompany::Register(const std::string& company, const std::string& databasePath)
{
    Check(company);
    Registry::SetValue(HKEY_CURRENT_USER, companiesKey + Utf8ToWide(company), L"Database",
                       Utf8ToWide(databasePath));
}

std::string ErpCompany::DatabaseOf(const std::string& company)
{
    Check(company);
    const auto path = Registry::GetValue(HKEY_CURRENT_USER, companiesKey + Utf8ToWide(company), L"Database");
    if (!path || path->empty())
    {
        ThrowComError(E_INVALIDARG, Utf8ToWide("unknown company \"" + company + "\""));
    }
    return WideToUtf8(*path);
}

ErpCompanyRow ErpCompany::Read(ErpDatabase& db)
{
    ErpStatement statement =
        db.Prepare("SELECT number, help_server, language, pvrc FROM erp_company WHERE id = 1");
    ErpCompanyRow row;
    // When there is no row, the defaults are returned.
    if (statement.Step())
    {
        row.number = static_cast<int32_t>(statement.Int(0));
        row.helpServer = statement.Text(1);
        row.language = statement.Text(2);
        row.pvrc = statement.Text(3);
    }
    return row;
}

void ErpCompany::Write(ErpDatabase& db, const ErpCompanyRow& row)
{
    // The 32-bit number is widened to 64 bits for binding.
    db.Prepare("UPDATE erp_company SET number = ?, help_server = ?, language = ?, pvrc = ? WHERE id = 1")
        .Bind(1, static_cast<int64_t>(row.number))
        .Bind(2, row.helpServer)
        .Bind(3, row.language)
        .Bind(4, row.pvrc)
        .Run();
}
