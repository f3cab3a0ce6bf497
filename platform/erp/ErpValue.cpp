/*
 * Reads SQLite result cells into ErpValue variants and converts them to the text, integer or real
 * that a column's kind expects. ReadErpValue follows the storage class SQLite reports for each
 * cell, not the declared column type. A numeric column can therefore come back as text, so every
 * converter accepts every alternative. CompareErpKeys orders two rows over the entity's keys
 * through these converters.
 */
#include "erp/ErpValue.h"

#include "erp/ErpStatement.h"

#include <charconv>
#include <cstdio>
#include <sqlite3.h>

ErpValue ReadErpValue(const ErpStatement& statement, int column)
{
    switch (sqlite3_column_type(statement.get(), column))
    {
    case SQLITE_INTEGER:
        return statement.Int(column);
    case SQLITE_FLOAT:
        return statement.Real(column);
    case SQLITE_NULL:
        return std::monostate{};
    // BLOB as well as TEXT cells fall here and are read as text.
    default:
        return statement.Text(column);
    }
}

ErpRow ReadErpRow(const ErpStatement& statement, int first, size_t count)
{
    ErpRow row;
    row.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        row.push_back(ReadErpValue(statement, first + static_cast<int>(i)));
    }
    return row;
}

std::string ErpValueText(const ErpValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
    {
        return *text;
    }
    if (const auto* number = std::get_if<int64_t>(&value))
    {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&value))
    {
        char text[32];
        // %.15g gives up to 15 significant digits: 0.1 prints as "0.1", and 2.0 prints as "2".
        std::snprintf(text, sizeof text, "%.15g", *real);
        return text;
    }
    return {};
}

int64_t ErpValueInt(const ErpValue& value)
{
    if (const auto* number = std::get_if<int64_t>(&value))
    {
        return *number;
    }
    if (const auto* real = std::get_if<double>(&value))
    {
        // Truncates toward zero: 2.9 gives 2, and -2.9 gives -2.
        return static_cast<int64_t>(*real);
    }
    if (const auto* text = std::get_if<std::string>(&value))
    {
        int64_t result = 0;
        // from_chars stops at the first non-digit and leaves result at 0 when no number starts the
        // text. So "12ab" gives 12, while "", " 5" and "+5" give 0.
        std::from_chars(text->data(), text->data() + text->size(), result);
        return result;
    }
    return 0;
}

double ErpValueReal(const ErpValue& value)
{
    if (const auto* real = std::get_if<double>(&value))
    {
        return *real;
    }
    if (const auto* number = std::get_if<int64_t>(&value))
    {
        return static_cast<double>(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value))
    {
        double result = 0;
        // Parsed the same way as the integer case: a text that does not start with a number reads
        // as 0.
        std::from_chars(text->data(), text->data() + text->size(), result);
        return result;
    }
    return 0;
}

int CompareErpKeys(const ErpEntity& entity, const ErpRow& a, const ErpRow& b)
{
    for (const std::string& key : entity.keys)
    {
        // Keys are compared in entity.keys order at their column position in both rows, and the
        // first key that differs decides.
        const size_t index = entity.IndexOf(key);
        const ErpColumn& column = entity.columns[index];
        if (column.IsNumeric())
        {
            const int64_t x = ErpValueInt(a[index]);
            const int64_t y = ErpValueInt(b[index]);
            if (x != y)
            {
                return x < y ? -1 : 1;
            }
        }
        else
        {
            // Byte-wise compare; a NULL reads as "" and sorts before every non-empty text.
            const int order = ErpValueText(a[index]).compare(ErpValueText(b[index]));
            if (order != 0)
            {
                return order < 0 ? -1 : 1;
            }
        }
    }
    return 0;
}
