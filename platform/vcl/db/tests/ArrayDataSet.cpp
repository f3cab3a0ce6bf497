/*
 * Implements an in-memory dataset whose rows are byte images of the field area, copied into and
 * out of the record buffers the base class manages. Each buffer holds one slot per column (a
 * presence byte, then the native value), then the calculated-field area, a bookmark flag byte and
 * a 4-byte row id. The row id serves as the bookmark. Ids come from a counter that only counts up,
 * so a bookmark finds its row by id even after inserts and deletes shift positions. FailPost makes
 * posting throw, and RowIds and Window expose the rows and the buffers.
 */
#include "ArrayDataSet.h"

#include "vcl/db/BoundedText.h"
#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TField.h"
#include "vcl/db/TimeStamp.h"
#include "vcl/rtl/Format.h"

#include <cstring>

namespace
{
// Text takes Size + 1 bytes for its terminator. Dates and times are stored as 8-byte millisecond
// doubles, like the other types that fall to the default.
int NativeSize(const TArrayDataSet::Column& prmColumn)
{
    switch (prmColumn.Type)
    {
    case ftString:
        return prmColumn.Size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 2;
    case ftInteger:
        return 4;
    default:
        return 8;
    }
}

template <class T> void Put(std::uint8_t* prmArea, T prmValue)
{
    std::memcpy(prmArea, &prmValue, sizeof(T));
}

// Bookmark flag and id behind the calculated-field area.
constexpr int BookmarkBytes = 5;
} // namespace

TArrayDataSet::TArrayDataSet(std::vector<Column> prmColumns, TComponent* prmOwner)
    : TDataSet(prmOwner), columns_(std::move(prmColumns))
{
    // For example, a text column of size 10 and an integer column give offsets 0 and 12 and a
    // field area of 17 bytes.
    for (const Column& column : columns_)
    {
        offsets_.push_back(fieldAreaSize_);
        fieldAreaSize_ += 1 + NativeSize(column);
    }
}

TArrayDataSet::~TArrayDataSet()
{
    // While the overrides still exist.
    Close();
}

void TArrayDataSet::AddRow(const std::vector<System::Variant>& prmValues)
{
    // A row starts all zero, so every column left unset, or given a null or empty value, reads as
    // null.
    Row row{nextId_++, std::vector<std::uint8_t>(static_cast<std::size_t>(fieldAreaSize_), 0)};
    // Extra values are ignored, and missing ones leave their columns null.
    for (std::size_t i = 0; i < columns_.size() && i < prmValues.size(); ++i)
    {
        const System::Variant& value = prmValues[i];
        if (value.IsNull() || value.IsEmpty())
        {
            continue;
        }
        std::uint8_t* area = row.Data.data() + offsets_[i];
        area[0] = 1;
        switch (columns_[i].Type)
        {
        case ftString:
            PutBoundedText(area + 1, static_cast<std::size_t>(columns_[i].Size), value.AsString());
            break;
        case ftSmallint:
            Put(area + 1, static_cast<std::int16_t>(value.AsInteger()));
            break;
        case ftWord:
            Put(area + 1, static_cast<std::uint16_t>(value.AsInteger()));
            break;
        case ftBoolean:
            // True is stored as -1 in 16 bits, false as 0.
            Put(area + 1, static_cast<std::int16_t>(value.AsBoolean() ? -1 : 0));
            break;
        case ftInteger:
            Put(area + 1, static_cast<std::int32_t>(value.AsInteger()));
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            // Dates and times are stored as milliseconds from DateTimeToMSecs, not as TDateTime
            // days.
            Put(area + 1, DateTimeToMSecs(value.AsDate()));
            break;
        default:
            Put(area + 1, value.AsDouble());
            break;
        }
    }
    rows_.push_back(std::move(row));
}

std::vector<std::int32_t> TArrayDataSet::RowIds() const
{
    std::vector<std::int32_t> ids;
    for (const Row& row : rows_)
    {
        ids.push_back(row.Id);
    }
    return ids;
}

std::int32_t TArrayDataSet::BufferId(int prmIndex) const
{
    std::int32_t id = 0;
    // The id sits after the field area, the calculated fields and the one flag byte.
    std::memcpy(&id, Buffers(prmIndex) + fieldAreaSize_ + CalcFieldsSize() + 1, sizeof(id));
    return id;
}

std::vector<std::int32_t> TArrayDataSet::Window() const
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < RecordBufferCount(); ++i)
    {
        ids.push_back(BufferId(i));
    }
    return ids;
}

int TArrayDataSet::IndexOfId(std::int32_t prmId) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
    {
        if (rows_[i].Id == prmId)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TRecordBuffer TArrayDataSet::AllocRecordBuffer()
{
    // The trailing () zero-fills the whole buffer.
    return new std::uint8_t[static_cast<std::size_t>(fieldAreaSize_ + CalcFieldsSize() + BookmarkBytes)]();
}

void TArrayDataSet::FreeRecordBuffer(TRecordBuffer& prmBuffer)
{
    delete[] prmBuffer;
    prmBuffer = nullptr;
}

void TArrayDataSet::InternalInitRecord(TRecordBuffer prmBuffer)
{
    // Only the field area is cleared, and the bookmark is set to the id -1.
    std::memset(prmBuffer, 0, static_cast<std::size_t>(fieldAreaSize_));
    const std::int32_t none = -1;
    SetBookmarkData(prmBuffer, &none);
}

void TArrayDataSet::ClearCalcFields(TRecordBuffer prmBuffer)
{
    std::memset(prmBuffer + fieldAreaSize_, 0, static_cast<std::size_t>(CalcFieldsSize()));
}

TGetResult TArrayDataSet::GetRecord(TRecordBuffer prmBuffer, TGetMode prmGetMode, bool /*prmDoCheck*/)
{
    const int count = static_cast<int>(rows_.size());
    // The cursor is a row index that can rest at -1 before the first row or at count after the
    // last. For example, with 3 rows, gmNext from 2 sets the cursor to 3 and gives grEOF, and
    // gmPrior from 0 sets it to -1 and gives grBOF.
    switch (prmGetMode)
    {
    case gmCurrent:
        if (cursor_ < 0 || cursor_ >= count)
        {
            return grError;
        }
        break;
    case gmNext:
        if (cursor_ >= count - 1)
        {
            cursor_ = count;
            return grEOF;
        }
        ++cursor_;
        break;
    case gmPrior:
        if (cursor_ <= 0)
        {
            cursor_ = -1;
            return grBOF;
        }
        --cursor_;
        break;
    }
    const Row& row = rows_[static_cast<std::size_t>(cursor_)];
    // The row covers only the field area; the id, the flag and fresh calculated values are then
    // written behind it.
    std::memcpy(prmBuffer, row.Data.data(), row.Data.size());
    SetBookmarkData(prmBuffer, &row.Id);
    SetBookmarkFlag(prmBuffer, bfCurrent);
    GetCalcFields(prmBuffer);
    return grOK;
}

std::uint8_t* TArrayDataSet::AreaOf(TRecordBuffer prmBuffer, TField* prmField) const
{
    // A field with no field number is calculated and lives at its Offset in the calculated area;
    // any other field uses its column's slot, with FieldNo as the 1-based column.
    if (prmField->FieldNo() < 1)
    {
        return prmBuffer + fieldAreaSize_ + prmField->Offset();
    }
    return prmBuffer + offsets_[static_cast<std::size_t>(prmField->FieldNo() - 1)];
}

bool TArrayDataSet::GetFieldData(TField* prmField, void* prmBuffer)
{
    TRecordBuffer buffer = StateBuffer();
    if (buffer == nullptr)
    {
        return false;
    }
    const std::uint8_t* area = AreaOf(buffer, prmField);
    if (area[0] == 0)
    {
        return false;
    }
    // A nullptr target only asks whether the field has a value.
    if (prmBuffer != nullptr)
    {
        std::memcpy(prmBuffer, area + 1, static_cast<std::size_t>(prmField->DataSize()));
    }
    return true;
}

void TArrayDataSet::SetFieldData(TField* prmField, const void* prmBuffer)
{
    const bool calculated = prmField->FieldNo() < 1;
    // Stored fields change only in edit or insert state; calculated fields may also be set while
    // they are being computed.
    const bool allowed = State() == dsEdit || State() == dsInsert || (calculated && State() == dsCalcFields);
    if (!allowed)
    {
        DatabaseError(DBText::NotEditing, this);
    }
    if (prmField->ReadOnly && !calculated)
    {
        DatabaseError(Format(L"Field '%s' cannot be modified", {prmField->DisplayName()}), this);
    }
    std::uint8_t* area = AreaOf(StateBuffer(), prmField);
    // A nullptr value clears the presence byte, and the bytes are zeroed either way, so no stale
    // data remains.
    area[0] = prmBuffer != nullptr ? 1 : 0;
    std::memset(area + 1, 0, static_cast<std::size_t>(prmField->DataSize()));
    if (prmBuffer != nullptr)
    {
        std::memcpy(area + 1, prmBuffer, static_cast<std::size_t>(prmField->DataSize()));
    }
    // Setting a calculated value during calculation raises no field-change event.
    if (State() != dsCalcFields)
    {
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(prmField));
    }
}

void TArrayDataSet::GetBookmarkData(TRecordBuffer prmBuffer, void* prmData)
{
    std::memcpy(prmData, prmBuffer + fieldAreaSize_ + CalcFieldsSize() + 1, 4);
}

void TArrayDataSet::SetBookmarkData(TRecordBuffer prmBuffer, const void* prmData)
{
    std::memcpy(prmBuffer + fieldAreaSize_ + CalcFieldsSize() + 1, prmData, 4);
}

TBookmarkFlag TArrayDataSet::GetBookmarkFlag(TRecordBuffer prmBuffer)
{
    return static_cast<TBookmarkFlag>(prmBuffer[fieldAreaSize_ + CalcFieldsSize()]);
}

void TArrayDataSet::SetBookmarkFlag(TRecordBuffer prmBuffer, TBookmarkFlag prmValue)
{
    prmBuffer[fieldAreaSize_ + CalcFieldsSize()] = static_cast<std::uint8_t>(prmValue);
}

void TArrayDataSet::InternalGotoBookmark(const void* prmBookmark)
{
    std::int32_t id = 0;
    std::memcpy(&id, prmBookmark, sizeof(id));
    // A bookmark of a row that is gone leaves the cursor on no record.
    cursor_ = IndexOfId(id);
}

void TArrayDataSet::InternalSetToRecord(TRecordBuffer prmBuffer)
{
    InternalGotoBookmark(prmBuffer + fieldAreaSize_ + CalcFieldsSize() + 1);
}

void TArrayDataSet::InsertRow(TRecordBuffer prmBuffer, int prmPosition)
{
    if (!FailPost.empty())
    {
        throw Exception(FailPost);
    }
    const int count = static_cast<int>(rows_.size());
    // The position is clamped to 0..count, so a cursor of -1 inserts at the front and one past the
    // end appends.
    const int position = prmPosition < 0 ? 0 : (prmPosition > count ? count : prmPosition);
    // Only the field area is copied, and the new row gets a fresh id; the cursor then moves onto
    // the new row.
    Row row{nextId_++, std::vector<std::uint8_t>(prmBuffer, prmBuffer + fieldAreaSize_)};
    rows_.insert(rows_.begin() + position, std::move(row));
    cursor_ = position;
}

void TArrayDataSet::InternalAddRecord(TRecordBuffer prmBuffer, bool prmAppend)
{
    // A non-appended record goes in before the current row.
    InsertRow(prmBuffer, prmAppend ? static_cast<int>(rows_.size()) : cursor_);
}

void TArrayDataSet::InternalPost()
{
    if (State() == dsInsert)
    {
        // Before the record the new row was inserted at; after the last one when appended.
        InsertRow(ActiveBuffer(),
                  GetBookmarkFlag(ActiveBuffer()) == bfEOF ? static_cast<int>(rows_.size()) : cursor_);
        return;
    }
    // Inserts check FailPost in InsertRow; this check covers edits.
    if (!FailPost.empty())
    {
        throw Exception(FailPost);
    }
    Row& row = rows_.at(static_cast<std::size_t>(cursor_));
    // An edit overwrites the row in place, so the row keeps its id and its bookmarks stay valid.
    std::memcpy(row.Data.data(), ActiveBuffer(), row.Data.size());
}

void TArrayDataSet::InternalDelete()
{
    rows_.erase(rows_.begin() + cursor_);
    // After the last row is deleted, the cursor steps back to the new last row, or to -1 when no
    // rows are left.
    if (cursor_ >= static_cast<int>(rows_.size()))
    {
        cursor_ = static_cast<int>(rows_.size()) - 1;
    }
}

void TArrayDataSet::InternalInitFieldDefs()
{
    FieldDefs()->Clear();
    for (const Column& column : columns_)
    {
        FieldDefs()->Add(column.Name, column.Type, column.Type == ftString ? column.Size : 0);
    }
}

void TArrayDataSet::InternalOpen()
{
    InternalInitFieldDefs();
    if (DefaultFields())
    {
        CreateFields();
    }
    BindFields(true);
    // Each bookmark is the 4-byte row id.
    SetBookmarkSize(4);
    // The cursor starts before the first row, so the first gmNext moves to row 0.
    cursor_ = -1;
    open_ = true;
}

void TArrayDataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
    {
        DestroyFields();
    }
    SetBookmarkSize(0);
    open_ = false;
}

int TArrayDataSet::GetRecNo()
{
    if (IsEmpty())
    {
        return -1;
    }
    std::int32_t id = 0;
    GetBookmarkData(ActiveBuffer(), &id);
    // Record numbers are 1-based positions found through the id, so they follow inserts and
    // deletes.
    return IndexOfId(id) + 1;
}

int TArrayDataSet::CompareBookmarks(const TBookmark& prmBookmark1, const TBookmark& prmBookmark2)
{
    std::int32_t id1 = 0;
    std::int32_t id2 = 0;
    std::memcpy(&id1, prmBookmark1.data(), sizeof(id1));
    std::memcpy(&id2, prmBookmark2.data(), sizeof(id2));
    // Bookmarks are ordered by the current positions of their rows; a deleted row counts as -1 and
    // sorts first.
    return IndexOfId(id1) - IndexOfId(id2);
}

bool TArrayDataSet::BookmarkValid(const TBookmark& prmBookmark)
{
    std::int32_t id = 0;
    // A bookmark of the wrong size, or of a row that no longer exists, is invalid.
    if (prmBookmark.size() != sizeof(id))
    {
        return false;
    }
    std::memcpy(&id, prmBookmark.data(), sizeof(id));
    return IndexOfId(id) >= 0;
}
