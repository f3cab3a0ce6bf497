#pragma once

// One column of a recordset. Its value is that of the recordset's current row, read anew on every
// call, so a Field stays valid across MoveNext for as long as its recordset lives.

#include "com/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ADODB
{

class Cursor;

class Field
{
public:
    const std::wstring& Name() const { return name_; }

    // INTEGER → VT_I4 (VT_R8 beyond 32 bits), REAL → VT_R8, TEXT → VT_BSTR, NULL → VT_NULL; the
    // provider headers say how their other types map. Throws ComError adErrNoCurrentRecord at EOF and
    // adErrObjectClosed once the recordset is closed.
    Variant Value() const;
    // The value as UTF-8 when the column holds text on this row, without a BSTR; valid until the
    // recordset moves. False for any other value, Value gives it then. Throws as Value does.
    bool TextValue(std::string_view* out) const;

private:
    friend class Fields;
    void CheckCurrentRow() const;

    Field(Cursor& cursor, size_t index, std::wstring name);

    Cursor* cursor_;
    size_t index_;
    std::wstring name_;
    std::wstring folded_; // the name in lower case, for the lookups by name
};

} // namespace ADODB
