/*
 * Implements a cursor over either the table's record list or one user index's list. An equality
 * filter on one field and an optional callback can narrow that list into the cursor's own filtered
 * list, and a sort spec reorders the active list in place. position_ runs from -1 to Count: First
 * and Last place it just outside the list at the end the walk starts from, which depends on the
 * order. Writes go through the table's record layout, and writes that touch indexed fields resort
 * the indexes and then find the record again by id. The table reports changes through RecordAdded,
 * RecordDeleted, FieldDefRemoved and IndexDefRemoved.
 */
#include "memtable/TNXRAMCursor.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMSort.h"
#include "memtable/NXRAMTable_CMP.h"
#include "memtable/TNXRAMIndexDef.h"

#include <cstring>

namespace
{
// memcpy reads sizeof(T) bytes at the offset, so record data need not be aligned for T.
template <class T> T ReadData(TNXRecordPtr prmRecord, int prmOffset)
{
    T value{};
    std::memcpy(&value, prmRecord + prmOffset, sizeof(T));
    return value;
}

// The field of a record as a variant of its own kind, for the equality filter.
System::Variant FieldVariant(const TNXRAMTable& prmTable, TNXRecordPtr prmRecord,
                             const TNXRAMFieldDef& prmField)
{
    const int offset = prmTable.DataOffset(prmField);
    // Currency and float become doubles, date-time becomes a date variant, and duration becomes a
    // 32-bit integer, like integer.
    switch (prmField.DataType())
    {
    case nxrftBoolean:
        return System::Variant(prmRecord[offset] != 0);
    case nxrftCurrency:
    case nxrftFloat:
        return System::Variant(ReadData<double>(prmRecord, offset));
    case nxrftDateTime:
        return System::Variant::Date(ReadData<double>(prmRecord, offset));
    case nxrftDuration:
    case nxrftInteger:
        return System::Variant(ReadData<std::int32_t>(prmRecord, offset));
    case nxrftSmallint:
        return System::Variant(ReadData<std::int16_t>(prmRecord, offset));
    case nxrftWord:
        return System::Variant::Word(ReadData<std::uint16_t>(prmRecord, offset));
    case nxrftString:
        return System::Variant(
            GetBoundedText(prmRecord + offset, static_cast<std::size_t>(prmField.ByteSize())));
    }
    // Reached only for a type byte outside the enum; such a field yields a null variant.
    return System::Variant::Null();
}
} // namespace

TNXRAMCursor::TNXRAMCursor(TNXRAMTable* prmTable, const TNXRAMCursorDesc& prmDesc,
                           TNXRAMIndexDef* prmIndexDef)
    : table_(prmTable), owner_(prmDesc.Owner), indexDef_(prmIndexDef),
      index_(prmIndexDef == nullptr ? nullptr : &prmIndexDef->UserIndex()), order_(prmDesc.Order),
      sortedField_(prmDesc.SortedField)
{
    // Any change of the filter rebuilds the filtered list and reapplies the saved sort.
    filter_.OnChange = [this](TNXRAMFilter&) { FilterChanged(); };
}

void TNXRAMCursor::Start(const TNXRAMCursorDesc& prmDesc)
{
    filter_.Set(prmDesc.FilterField, prmDesc.FilterValue);
    // First then places the position before the first record in the cursor's order.
    First();
}

bool TNXRAMCursor::IndexExists(const String& prmFieldName) const
{
    return table_->IndexNumber(prmFieldName) >= 0;
}

void TNXRAMCursor::FilterChanged()
{
    // Rebuild reads the unfiltered source, because the filtered list is the list it refills.
    Rebuild(SourceList());
    SortBy(sortedField_);
}

TNXList& TNXRAMCursor::SourceList() const
{
    return index_ != nullptr ? index_->List() : table_->RecordList();
}

TNXList& TNXRAMCursor::ActiveList() const
{
    return Filtered() ? filteredList_ : SourceList();
}

bool TNXRAMCursor::Filtered() const
{
    // A filter field counts even when its value is null, although Passes then lets every record
    // through.
    return filter_.Field() != nullptr || static_cast<bool>(filterCallback_);
}

int TNXRAMCursor::RecordCount() const
{
    return ActiveList().Count();
}

bool TNXRAMCursor::Eof() const
{
    const int count = RecordCount();
    // Ascending with 3 records, Eof holds once position_ reaches 2, the last index, so Next never
    // moves past it. Descending, it holds at 0 or below.
    return count == 0 || (order_ == nxrcoAscending ? position_ >= count - 1 : position_ < 1);
}

bool TNXRAMCursor::Bof() const
{
    const int count = RecordCount();
    // Ascending, Bof holds at 0 or below; descending with 3 records, it holds from 2 upward.
    return count == 0 || (order_ == nxrcoAscending ? position_ <= 0 : position_ >= count - 1);
}

void TNXRAMCursor::First()
{
    // Ascending, -1 lies before index 0; descending, Count lies before the last index, where the
    // walk starts.
    position_ = order_ == nxrcoAscending ? -1 : RecordCount();
}

void TNXRAMCursor::Last()
{
    position_ = order_ == nxrcoAscending ? RecordCount() : -1;
}

int TNXRAMCursor::Next()
{
    if (Eof())
    {
        // The end is signalled with -2; Prior signals the beginning with -1.
        return -2;
    }
    position_ += order_ == nxrcoAscending ? 1 : -1;
    return 0;
}

int TNXRAMCursor::Prior()
{
    if (Bof())
    {
        return -1;
    }
    position_ += order_ == nxrcoAscending ? -1 : 1;
    return 0;
}

int TNXRAMCursor::PhysicalPosition() const
{
    // Positions at or beyond either end are clamped to the nearest real index: ascending with 3
    // records, -1 gives 0 and 3 gives 2. With no records the result is 0 or -1, and CurrentRecord
    // rejects both.
    const int count = RecordCount();
    const bool ascending = order_ == nxrcoAscending;
    if (Bof())
    {
        return ascending ? 0 : count - 1;
    }
    if (Eof())
    {
        return ascending ? count - 1 : 0;
    }
    return position_;
}

TNXRecordPtr TNXRAMCursor::CurrentRecord() const
{
    // Never outside the active list: an empty list, or a position beyond it, gives no record.
    const TNXList& list = ActiveList();
    const int position = PhysicalPosition();
    if (position < 0 || position >= list.Count())
    {
        return nullptr;
    }
    return list.Items(position);
}

std::int32_t TNXRAMCursor::CurrentRecordId() const
{
    TNXRecordPtr record = CurrentRecord();
    return record == nullptr ? -1 : TNXRAMTable::RecordId(record);
}

int TNXRAMCursor::GetRecNo() const
{
    // Descending cursors number records from the far end: with 5 records, position_ 4 is RecNo 0.
    return order_ == nxrcoAscending ? position_ : RecordCount() - position_ - 1;
}

void TNXRAMCursor::SetRecNo(int prmRecNo)
{
    // This is the inverse of GetRecNo, so the same example maps RecNo 0 back to position_ 4.
    position_ = order_ == nxrcoAscending ? prmRecNo : RecordCount() - prmRecNo - 1;
}

void TNXRAMCursor::Locate(std::int32_t prmRecordId)
{
    const TNXList& list = ActiveList();
    // The position stays -1 when the id is not in the active list, e.g. when the record is
    // filtered out. A found record gets its raw list index whatever the order.
    position_ = -1;
    for (int i = 0; i < list.Count(); ++i)
    {
        if (TNXRAMTable::RecordId(list.Items(i)) == prmRecordId)
        {
            position_ = i;
            return;
        }
    }
}

int TNXRAMCursor::RecNoOfRecordId(std::int32_t prmRecordId)
{
    if (prmRecordId == -1)
    {
        return -1;
    }
    // Locate moves position_, so it is saved and restored. An id that is not found gives -1 on an
    // ascending cursor and RecordCount on a descending one.
    const int saved = position_;
    Locate(prmRecordId);
    const int recNo = GetRecNo();
    position_ = saved;
    return recNo;
}

bool TNXRAMCursor::Passes(TNXRecordPtr prmRecord) const
{
    const TNXRAMFieldDef* field = filter_.Field();
    // With no filter field, or a null filter value, every record passes.
    if (field == nullptr || filter_.Value().IsNull())
    {
        return true;
    }
    // A null field never equals a value.
    if (!table_->HasValue(prmRecord, *field))
    {
        return false;
    }
    // Variant equality between the field's value and the filter value decides.
    return FieldVariant(*table_, prmRecord, *field) == filter_.Value();
}

void TNXRAMCursor::Rebuild(TNXList& prmSource)
{
    // The list is cleared first, so an unfiltered cursor keeps no stale records. The i passed to
    // the callback is the position in the source list.
    filteredList_.Clear();
    if (!Filtered())
    {
        return;
    }
    for (int i = 0; i < prmSource.Count(); ++i)
    {
        TNXRecordPtr record = prmSource.Items(i);
        bool passes = Passes(record);
        // The callback is asked only about records that already pass the field filter.
        if (passes && filterCallback_)
        {
            passes = filterCallback_(record, i);
        }
        if (passes)
        {
            filteredList_.Add(record);
        }
    }
    First();
}

void TNXRAMCursor::SortBy(const String& prmSpec)
{
    // The table's shared sort field list is overwritten and afterwards holds the fields of this
    // sort.
    std::vector<TNXRAMFieldDef*>& fields = table_->SortFieldList();
    fields.clear();
    parser_.Text = prmSpec;
    // Parts are read last to first, so the list ends up in reverse spec order. A part's field name
    // is the text before any point, and unknown names are skipped. "Age.D" sorts Age descending;
    // "Age.d" or "Age" sorts it ascending.
    for (int i = parser_.Count() - 1; i >= 0; --i)
    {
        const String part = parser_.Items(i);
        const std::size_t dot = part.find(L'.');
        const int fieldIndex = table_->FieldIndex(part.substr(0, dot));
        if (fieldIndex < 0)
        {
            continue;
        }
        TNXRAMFieldDef* field = table_->FieldDefs()->Items(fieldIndex);
        // Only an upper-case "D" right after the point sorts descending.
        field->SortDescending = dot != String::npos && dot + 1 < part.size() && part[dot + 1] == L'D';
        fields.push_back(field);
    }
    if (fields.empty())
    {
        return;
    }
    struct SortKey
    {
        TNXRAMRecordCompare Compare;
        bool Descending;
    };
    std::vector<SortKey> keys;
    // Walking in reverse restores spec order: the first part is the primary key and each later
    // part only breaks ties.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field)
    {
        keys.push_back({NXRAMKeyCompare({table_->DataOffset(**field), table_->FlagOffset(**field),
                                         (*field)->ByteSize(), (*field)->DataType()}),
                        (*field)->SortDescending});
    }
    // The active list is sorted in place; without a filter that list is the table's record list or
    // the index list itself.
    NXRAMQuickSort(ActiveList(),
                   [&keys](TNXRecordPtr prmLeft, TNXRecordPtr prmRight)
                   {
                       for (const SortKey& key : keys)
                       {
                           const int result = key.Compare(prmLeft, prmRight);
                           if (result != 0)
                           {
                               // Negating the result reverses only this key.
                               return key.Descending ? -result : result;
                           }
                       }
                       return 0;
                   });
    First();
}

void TNXRAMCursor::SetSortedField(const String& prmSpec)
{
    // An unchanged spec does nothing. An empty spec is stored without resorting, so the current
    // order stays.
    if (prmSpec == sortedField_)
    {
        return;
    }
    sortedField_ = prmSpec;
    if (!prmSpec.empty())
    {
        SortBy(prmSpec);
    }
}

void TNXRAMCursor::SetFilterCallback(TFilterCallback prmCallback)
{
    filterCallback_ = std::move(prmCallback);
    FilterChanged();
}

void TNXRAMCursor::Reset()
{
    filteredList_.Clear();
    // For a filtered cursor, ActiveList is now the emptied filtered list, so a descending cursor
    // gets position 0.
    position_ = order_ == nxrcoAscending ? -1 : ActiveList().Count();
}

void TNXRAMCursor::RecordAdded(TNXRecordPtr /*prmRecord*/)
{
    // A new record may belong in the filtered list and change the sort order, so both are rebuilt
    // in full.
    FilterChanged();
}

void TNXRAMCursor::RecordDeleted(TNXRAMCursor* /*prmCursor*/, TNXRecordPtr prmRecord)
{
    // Only the cursor's own filtered list has to drop the record here; the source lists are the
    // table's to change.
    if (Filtered())
    {
        filteredList_.Remove(prmRecord);
    }
    if (owner_ != nullptr)
    {
        owner_->RefreshRecords(*this);
    }
}

void TNXRAMCursor::Delete()
{
    if (ActiveList().Count() == 0)
    {
        throw Exception(L"Table empty!");
    }
    table_->DeleteRecord(this, CurrentRecord());
    // position_ is then clamped into 0..count-1. When the last record is gone (count 0), it ends
    // at -1.
    if (order_ == nxrcoDescending)
    {
        --position_;
    }
    const int count = ActiveList().Count();
    if (position_ < 0)
    {
        position_ = 0;
    }
    if (position_ >= count)
    {
        position_ = count - 1;
    }
}

TNXRecordPtr TNXRAMCursor::RequireCurrentRecord() const
{
    TNXRecordPtr record = CurrentRecord();
    if (record == nullptr)
    {
        throw Exception(L"Table empty!");
    }
    return record;
}

void TNXRAMCursor::GetField(int prmFieldNo, void* prmBuffer, bool& prmIsNull, int& prmBufferSize)
{
    const TNXRAMFieldDef& field = *table_->FieldDefs()->Items(prmFieldNo);
    // The needed size is written back before the error is raised, so the caller can retry with a
    // larger buffer.
    if (prmBufferSize < field.ByteSize())
    {
        prmBufferSize = field.ByteSize();
        throw ERTEBufferTooSmall(L"Field buffer too small!");
    }
    TNXRecordPtr record = CurrentRecord();
    if (record == nullptr)
    {
        // No current record reads as null with a zeroed buffer rather than raising an error.
        prmIsNull = true;
        std::memset(prmBuffer, 0, static_cast<std::size_t>(field.ByteSize()));
        return;
    }
    prmIsNull = !table_->HasValue(record, field);
    table_->CopyDataOut(record, field, prmBuffer);
}

int TNXRAMCursor::IndexNumber() const
{
    return indexDef_ == nullptr ? -1 : indexDef_->Index();
}

void TNXRAMCursor::AppendBlank()
{
    std::int32_t id = -1;
    // The table returns the new record's id, and Locate moves onto it in the active list.
    table_->AppendBlankRecord(IndexNumber(), id);
    Locate(id);
}

void TNXRAMCursor::InsertRecord(const TNXRAMRecordStruct& prmValues, bool prmAppend)
{
    std::int32_t id = -1;
    // An index cursor passes its raw position_. A plain cursor passes its clamped physical
    // position, with -2 as the index number.
    if (index_ != nullptr)
    {
        table_->InsertRecord(prmValues, IndexNumber(), prmAppend, id, position_);
    }
    else
    {
        table_->InsertRecord(prmValues, -2, prmAppend, id, PhysicalPosition());
    }
    Locate(id);
}

void TNXRAMCursor::SetField(int prmFieldNo, const void* prmSource)
{
    const TNXRAMFieldDef& field = *table_->FieldDefs()->Items(prmFieldNo);
    TNXRecordPtr record = RequireCurrentRecord();
    // A null source clears the field: the has-value flag goes off and the data are zeroed.
    if (prmSource == nullptr)
    {
        table_->SetHasValue(record, field, false);
        table_->ZeroData(record, field);
    }
    else
    {
        table_->SetHasValue(record, field, true);
        table_->CopyDataIn(record, field, prmSource);
    }
    // Only the first index on this field is resorted. The record is then found again by id, since
    // the sort may have moved it.
    const int indexNumber = table_->IndexOnField(prmFieldNo);
    if (indexNumber >= 0)
    {
        const std::int32_t id = TNXRAMTable::RecordId(record);
        table_->IndexDefs()->Items(indexNumber)->UserIndex().Sort();
        Locate(id);
    }
}

void TNXRAMCursor::UpdateRecord(const TNXRAMRecordStruct& prmValues)
{
    TNXRecordPtr record = RequireCurrentRecord();
    const TNXRAMFieldDefs& fields = *table_->FieldDefs();
    // Both FieldCount and the array must cover the table's fields; extra array entries are
    // ignored.
    if (prmValues.FieldCount != fields.Count() ||
        prmValues.FieldArray.size() < static_cast<std::size_t>(fields.Count()))
    {
        throw Exception(NXRAMFieldCountMismatch);
    }
    // Every entry is checked before any is stored.
    table_->CheckValues(prmValues);
    for (int i = 0; i < fields.Count(); ++i)
    {
        table_->StoreValue(record, *fields.Items(i), prmValues.FieldArray[static_cast<std::size_t>(i)]);
    }
    RecordChanged(record);
    const std::int32_t id = TNXRAMTable::RecordId(record);
    // Every user index is resorted, since any field may have changed.
    for (int i = 0; i < table_->IndexDefs()->Count(); ++i)
    {
        table_->IndexDefs()->Items(i)->UserIndex().Sort();
    }
    Locate(id);
}

void TNXRAMCursor::FieldDefRemoved(TNXRAMFieldDef* prmFieldDef)
{
    // A filter on the removed field is dropped, so the filter no longer reads that definition.
    if (filter_.Field() == prmFieldDef)
    {
        filter_.SetField(nullptr);
    }
}

void TNXRAMCursor::IndexDefRemoved(TNXRAMIndexDef* prmIndexDef)
{
    if (indexDef_ != prmIndexDef)
    {
        return;
    }
    // The cursor reads the table's record list from now on.
    indexDef_ = nullptr;
    index_ = nullptr;
    // The filter is rebuilt from the record list, and First places the cursor at its start.
    FilterChanged();
    First();
}
