#pragma once

// The columns of a recordset, found by name (without regard to case) or by position from 0.

#include "ado/Field.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ADODB
{

class Fields
{
public:
    int32_t Count() const { return static_cast<int32_t>(fields_.size()); }

    // The first column of that name. Throws ComError adErrItemNotFound for a name the statement does
    // not return.
    Field& Item(std::wstring_view name);
    // Throws ComError adErrItemNotFound for a position outside 0 .. Count() - 1.
    Field& Item(int32_t index);

private:
    friend class Recordset;
    Fields() = default;
    // The names are read once here; the lookups by name then touch no database.
    explicit Fields(Cursor& cursor);

    std::vector<Field> fields_;
    // Callers read the same columns in the same order on every row, so the search for a name starts
    // after the column found last. Only where the names differ, so the first of two equal names wins.
    size_t next_ = 0;
    bool namesDiffer_ = true;
};

} // namespace ADODB
