/*
 * A Field keeps only its cursor and column index, and reads through them on each call after
 * checking the cursor is open and on a row.
 */
#include "ado/Field.h"

#include "ado/AdoConstants.h"
#include "ado/AdoError.h"
#include "ado/Cursor.h"
#include "ado/TextValue.h"

#include <utility>

namespace ADODB
{

Field::Field(Cursor& cursor, size_t index, std::wstring name)
    : cursor_(&cursor), index_(index), name_(std::move(name)), folded_(FoldCase(name_))
{
}

void Field::CheckCurrentRow() const
{
    if (!cursor_->IsOpen())
    {
        ThrowAdoError(adErrObjectClosed, L"ADODB.Field");
    }
    // Close sets atEnd too, so checking open first reports a closed recordset as closed, not as
    // having no current record.
    if (cursor_->AtEnd())
    {
        ThrowAdoError(adErrNoCurrentRecord, L"ADODB.Field");
    }
}

Variant Field::Value() const
{
    CheckCurrentRow();
    Variant value;
    cursor_->Read(index_, &value);
    return value;
}

bool Field::TextValue(std::string_view* out) const
{
    CheckCurrentRow();
    return cursor_->ReadText(index_, out);
}

} // namespace ADODB
