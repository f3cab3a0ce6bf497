#pragma once

// The plant's tables as the writers see them: each table's name, its columns in the order the rows
// give their values, and the rows. One description serves both databases.

#include "Plant.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plantgen
{

// Takes one row's values, column by column, then EndRow.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void Null() = 0;
    virtual void Integer(int64_t value) = 0;
    virtual void Real(double value) = 0;
    virtual void Text(std::string_view value) = 0;
    virtual void EndRow() = 0;
};

struct Table
{
    const char* name;
    std::vector<const char*> columns;
    size_t (*rows)(const Plant&);
    void (*row)(const Plant&, size_t index, RowSink&);
};

// In an order that lets every row follow the rows it refers to.
const std::vector<Table>& PlantTables();

} // namespace plantgen
