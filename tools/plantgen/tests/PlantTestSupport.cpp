/*
 * Loads demo/check.sql from the source tree, splits it into statements and runs each one over an
 * ADODB connection, collecting every result row as a line of text. FailedChecks gathers the rows
 * of all checks, so an empty result means the plant passed.
 */
#include "PlantTestSupport.h"

#include "ado/tests/AdoTestSupport.h"
#include "base/Utf.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<std::wstring> DemoChecks()
{
    std::ifstream in(PLANDECK_SOURCE_DIR "/demo/check.sql");
    if (!in)
    {
        throw std::runtime_error("cannot read demo/check.sql");
    }
    // The checks hold no "--" and no ";" inside their texts.
    std::string sql;
    for (std::string line; std::getline(in, line);)
    {
        // Each line is cut at its first "--" before the text is split on ";".
        sql += line.substr(0, line.find("--")) + "\n";
    }
    std::vector<std::wstring> statements;
    std::istringstream parts(sql);
    for (std::string part; std::getline(parts, part, ';');)
    {
        // Pieces holding only whitespace, such as the text after the last semicolon, are skipped.
        if (part.find_first_not_of(" \n\t") != std::string::npos)
        {
            statements.push_back(Utf8ToWide(part));
        }
    }
    return statements;
}

std::vector<std::string> RowsOf(ADODB::Connection& connection, std::wstring_view sql)
{
    std::vector<std::string> rows;
    const auto recordset = connection.Execute(std::wstring(sql), nullptr, ADODB::adCmdText);
    for (; !recordset->EndOfFile(); recordset->MoveNext())
    {
        std::string row;
        ADODB::Fields& fields = recordset->Fields();
        for (int32_t i = 0; i < fields.Count(); ++i)
        {
            // Described values are joined with " | " in column order.
            row += (i == 0 ? "" : " | ") + Describe(fields.Item(i).Value());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> FailedChecks(ADODB::Connection& connection)
{
    std::vector<std::string> failed;
    for (const std::wstring& check : DemoChecks())
    {
        for (std::string& row : RowsOf(connection, check))
        {
            failed.push_back(std::move(row));
        }
    }
    return failed;
}
