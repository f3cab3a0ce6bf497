/*
 * Keeps the table's records as raw byte arrays: a 5-byte header whose first 4 bytes hold the
 * record id, then a has-value byte and the data area for each field, in field-definition order.
 * Every record pointer is held in recordList_ (insert order), in baseIndex_ and in each index
 * definition's user index. Only baseIndex_ is used to free the records. Cursors are created and
 * owned here, and each one is told of every record added or deleted after all the lists are
 * updated. Field offsets are found by walking the field definitions, so they depend on that order.
 */
#include "memtable/NXRAMTable_CMP.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/TNXRAMCursor.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <cstring>
#include <exception>

TNXRAMTable::TNXRAMTable(TComponent* prmOwner)
    : TComponent(prmOwner), fieldDefs_(this), indexDefs_(this), baseIndex_(this)
{
}

TNXRAMTable::~TNXRAMTable()
{
    // A dataset still holding one of the cursors must not use it afterwards.
    cursors_.clear();
    // The cursors are already gone, so emptying frees the records and the indexes without
    // resetting any cursor.
    EmptyTable();
    // Set before the index definitions are cleared, so that IndexDefRemoved returns at once
    // instead of notifying cursors.
    destroying_ = true;
    indexDefs_.Clear();
}

int TNXRAMTable::FieldIndex(const String& prmName) const
{
    // Field names match ignoring case here, while IndexNumber compares them exactly.
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        if (AnsiSameText(fieldDefs_.Items(i)->Name(), prmName))
        {
            return i;
        }
    }
    return -1;
}

int TNXRAMTable::IndexNumber(const String& prmFieldName) const
{
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        const TNXRAMFieldDef* field = indexDefs_.Items(i)->FieldDef();
        // An index whose field definition was removed has a null field and is skipped.
        if (field != nullptr && field->Name() == prmFieldName)
        {
            return i;
        }
    }
    return -1;
}

int TNXRAMTable::IndexOnField(int prmFieldNo) const
{
    if (prmFieldNo < 0 || prmFieldNo >= fieldDefs_.Count())
    {
        return -1;
    }
    const TNXRAMFieldDef* field = fieldDefs_.Items(prmFieldNo);
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        if (indexDefs_.Items(i)->FieldDef() == field)
        {
            return i;
        }
    }
    return -1;
}

void TNXRAMTable::OpenCursor(TNXRAMCursorClass prmCursorClass, const TNXRAMCursorDesc& prmDesc,
                             TNXRAMCursor*& prmCursor)
{
    TNXRAMIndexDef* indexDef = nullptr;
    // -1 opens the cursor with no index; any other number outside the list raises.
    if (prmDesc.IndexNumber != -1)
    {
        if (prmDesc.IndexNumber < 0 || prmDesc.IndexNumber >= indexDefs_.Count())
        {
            throw ERTENoSuchIndex(ClassName() + L":\rCannot create the cursor: index does not exist.");
        }
        indexDef = indexDefs_.Items(prmDesc.IndexNumber);
    }
    // Held in a unique_ptr so that a throw from Start deletes the cursor, leaves it unregistered
    // and leaves prmCursor unchanged.
    std::unique_ptr<TNXRAMCursor> cursor(prmCursorClass == nullptr ? new TNXRAMCursor(this, prmDesc, indexDef)
                                                                   : prmCursorClass(this, prmDesc, indexDef));
    cursor->Start(prmDesc);
    // The table keeps ownership; the caller's pointer stays valid until CloseCursor or the table's
    // destruction.
    prmCursor = cursor.get();
    cursors_.push_back(std::move(cursor));
}

void TNXRAMTable::CloseCursor(TNXRAMCursor*& prmCursor)
{
    const auto found = std::find_if(cursors_.begin(), cursors_.end(),
                                    [prmCursor](const auto& prmHeld) { return prmHeld.get() == prmCursor; });
    // A pointer this table does not hold erases nothing, but the caller's pointer is still set to
    // null.
    if (found != cursors_.end())
    {
        cursors_.erase(found);
    }
    prmCursor = nullptr;
}

TNXRAMCursor* TNXRAMTable::Cursors(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= CursorCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return cursors_[static_cast<std::size_t>(prmIndex)].get();
}

TNXRecordPtr TNXRAMTable::NewRecord(std::int32_t& prmRecordId)
{
    // The trailing () zero-fills the record, so every has-value byte starts at 0 and every field
    // starts null.
    auto* record = new std::uint8_t[static_cast<std::size_t>(RecordSize())]();
    // Ids rise by one per record created and are never handed out twice, not even after a failed
    // insert.
    prmRecordId = nextRecordId_++;
    std::memcpy(record, &prmRecordId, sizeof(prmRecordId));
    return record;
}

void TNXRAMTable::FreeRecord(TNXRecordPtr prmRecord)
{
    std::memset(prmRecord, 0, static_cast<std::size_t>(RecordSize()));
    delete[] prmRecord;
}

void TNXRAMTable::EmptyTable()
{
    // Every record is in baseIndex_, so each is freed once from there; the other lists hold the
    // same pointers and are only cleared.
    for (int i = 0; i < baseIndex_.Count(); ++i)
    {
        FreeRecord(baseIndex_.Items(i));
    }
    recordList_.Clear();
    baseIndex_.Clear();
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        indexDefs_.Items(i)->UserIndex().Clear();
    }
    for (const auto& cursor : cursors_)
    {
        cursor->Reset();
    }
}

int TNXRAMTable::AppendBlankRecord(int prmIndexNumber, std::int32_t& prmRecordId)
{
    TNXRecordPtr record = NewRecord(prmRecordId);
    recordList_.Add(record);
    // The result is the position in baseIndex_ unless prmIndexNumber names an index; with -1 the
    // base index position is returned.
    int result = baseIndex_.Add(record);
    // A null key sorts last, so every index keeps its order without a sort.
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        const int position = indexDefs_.Items(i)->UserIndex().Add(record);
        if (i == prmIndexNumber)
        {
            result = position;
        }
    }
    for (const auto& cursor : cursors_)
    {
        cursor->RecordAdded(record);
    }
    return result;
}

void TNXRAMTable::CheckValues(const TNXRAMRecordStruct& prmValues) const
{
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        // Indexes the array by field number, so it relies on the size check made before it.
        if (prmValues.FieldArray[static_cast<std::size_t>(i)].FieldType != fieldDefs_.Items(i)->DataType())
        {
            throw Exception(NXRAMFieldTypeMismatch);
        }
    }
}

void TNXRAMTable::StoreValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef,
                             const TNXRAMFieldValue& prmValue) const
{
    // Zeroed first, so a null field keeps all-zero data with flag 0.
    ZeroData(prmRecord, prmFieldDef);
    SetHasValue(prmRecord, prmFieldDef, prmValue.IsNull == 0);
    if (prmValue.IsNull == 0)
    {
        // An entry shorter than its field (a hand-made row) gives what it has; the rest stays zero.
        const std::size_t size =
            std::min(prmValue.Value.size(), static_cast<std::size_t>(prmFieldDef.ByteSize()));
        std::memcpy(prmRecord + DataOffset(prmFieldDef), prmValue.Value.data(), size);
    }
}

int TNXRAMTable::InsertRecord(const TNXRAMRecordStruct& prmValues, int prmIndexNumber, bool prmAppend,
                              std::int32_t& prmRecordId, int prmPosition)
{
    TNXRecordPtr record = NewRecord(prmRecordId);
    try
    {
        // Both the declared count and the array's real size are checked, because the loops below
        // index the array by field number.
        if (prmValues.FieldCount != fieldDefs_.Count() ||
            prmValues.FieldArray.size() < static_cast<std::size_t>(fieldDefs_.Count()))
        {
            throw Exception(NXRAMFieldCountMismatch);
        }
        CheckValues(prmValues);
    }
    catch (...)
    {
        // The id stays used.
        FreeRecord(record);
        throw;
    }
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        StoreValue(record, *fieldDefs_.Items(i), prmValues.FieldArray[static_cast<std::size_t>(i)]);
    }
    int result = -1;
    // Position 10 in a 5-record list appends and returns 5; a position from 0 to the count inserts
    // there and leaves the result -1 unless an index is named.
    if (prmAppend || prmPosition < 0 || prmPosition > recordList_.Count())
    {
        result = recordList_.Add(record);
    }
    else
    {
        recordList_.Insert(prmPosition, record);
    }
    baseIndex_.Add(record);
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        TNXRAMUserIndex& index = indexDefs_.Items(i)->UserIndex();
        const int position = index.Add(record);
        // Each user index is sorted after every insert, so the cursors that hear of the record
        // next see the indexes already in order.
        index.Sort();
        if (i == prmIndexNumber)
        {
            result = position;
        }
    }
    for (const auto& cursor : cursors_)
    {
        cursor->RecordAdded(record);
    }
    return result;
}

void TNXRAMTable::DeleteRecord(TNXRAMCursor* prmCursor, TNXRecordPtr prmRecord)
{
    // A null record is ignored.
    if (prmRecord == nullptr)
    {
        return;
    }
    // Out of every list before the cursors hear of it, so that no reader still finds the record
    // while it is being freed.
    baseIndex_.Remove(prmRecord);
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        indexDefs_.Items(i)->UserIndex().Remove(prmRecord);
    }
    recordList_.Remove(prmRecord);
    // Every cursor is told even when an earlier one throws; only the first exception is kept and
    // rethrown after the record is freed.
    std::exception_ptr failure;
    for (const auto& cursor : cursors_)
    {
        try
        {
            cursor->RecordDeleted(prmCursor, prmRecord);
        }
        catch (...)
        {
            if (!failure)
            {
                failure = std::current_exception();
            }
        }
    }
    FreeRecord(prmRecord);
    if (failure)
    {
        std::rethrow_exception(failure);
    }
}

std::unique_ptr<TNXRAMRecordStruct> TNXRAMTable::NewRecordStruct() const
{
    auto values = std::make_unique<TNXRAMRecordStruct>();
    values->FieldCount = fieldDefs_.Count();
    // Every field starts null; text fields get their byte size as value space and the others 8
    // bytes, enough for a double.
    values->FieldArray.resize(static_cast<std::size_t>(fieldDefs_.Count()));
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        TNXRAMFieldValue& value = values->FieldArray[static_cast<std::size_t>(i)];
        value.IsNull = 1;
        value.FieldType = fieldDefs_.Items(i)->DataType();
        value.Value.assign(
            value.FieldType == nxrftString ? static_cast<std::size_t>(fieldDefs_.Items(i)->ByteSize()) : 8u,
            0);
    }
    return values;
}

int TNXRAMTable::RecordSize() const
{
    // The 5 header bytes plus one flag byte and the data per field: fields of 4 and 10 bytes give
    // 5 + 5 + 11 = 21.
    int size = 5;
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        size += 1 + fieldDefs_.Items(i)->ByteSize();
    }
    return size;
}

int TNXRAMTable::FlagOffset(const TNXRAMFieldDef& prmFieldDef) const
{
    // The definition is matched by address; with fields of 4 and 10 bytes the flags sit at 5 and
    // 10 and the data at 6 and 11.
    int offset = 5;
    for (int i = 0; i < fieldDefs_.Count(); ++i)
    {
        const TNXRAMFieldDef* field = fieldDefs_.Items(i);
        if (field == &prmFieldDef)
        {
            return offset;
        }
        offset += 1 + field->ByteSize();
    }
    throw ERTEFieldDoesNotExist(ClassName() + L": the field is not one of this table's fields.");
}

int TNXRAMTable::DataOffset(const TNXRAMFieldDef& prmFieldDef) const
{
    return FlagOffset(prmFieldDef) + 1;
}

std::int32_t TNXRAMTable::RecordId(TNXRecordPtr prmRecord)
{
    std::int32_t id = 0;
    // Reads the id from the record's first 4 bytes, where NewRecord wrote it.
    std::memcpy(&id, prmRecord, sizeof(id));
    return id;
}

bool TNXRAMTable::HasValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef) const
{
    return prmRecord[FlagOffset(prmFieldDef)] != 0;
}

void TNXRAMTable::SetHasValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef,
                              bool prmHasValue) const
{
    prmRecord[FlagOffset(prmFieldDef)] = prmHasValue ? 1 : 0;
}

void TNXRAMTable::ZeroData(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef) const
{
    std::memset(prmRecord + DataOffset(prmFieldDef), 0, static_cast<std::size_t>(prmFieldDef.ByteSize()));
}

void TNXRAMTable::CopyDataIn(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef,
                             const void* prmSource) const
{
    // Exactly the field's byte size is copied, so the caller's buffer must hold that many bytes.
    std::memcpy(prmRecord + DataOffset(prmFieldDef), prmSource,
                static_cast<std::size_t>(prmFieldDef.ByteSize()));
}

void TNXRAMTable::CopyDataOut(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef, void* prmDest) const
{
    std::memcpy(prmDest, prmRecord + DataOffset(prmFieldDef),
                static_cast<std::size_t>(prmFieldDef.ByteSize()));
}

void TNXRAMTable::FieldDefRemoved(TNXRAMFieldDef* prmFieldDef)
{
    // Only possible while the table is empty; nothing may keep pointing at the definition.
    for (int i = 0; i < indexDefs_.Count(); ++i)
    {
        if (indexDefs_.Items(i)->fieldDef_ == prmFieldDef)
        {
            // The index stays in the list with no field, so IndexNumber and IndexSorted pass over
            // it.
            indexDefs_.Items(i)->fieldDef_ = nullptr;
        }
    }
    // Drops every occurrence of the definition from the sort list.
    sortFieldList_.erase(std::remove(sortFieldList_.begin(), sortFieldList_.end(), prmFieldDef),
                         sortFieldList_.end());
    for (const auto& cursor : cursors_)
    {
        cursor->FieldDefRemoved(prmFieldDef);
    }
}

void TNXRAMTable::IndexDefRemoved(TNXRAMIndexDef* prmIndexDef)
{
    if (destroying_)
    {
        return;
    }
    for (const auto& cursor : cursors_)
    {
        cursor->IndexDefRemoved(prmIndexDef);
    }
}

void TNXRAMTable::IndexSorted(TNXRAMUserIndex& prmIndex)
{
    const TNXRAMFieldDef* field = prmIndex.IndexDef()->FieldDef();
    for (const auto& cursor : cursors_)
    {
        // A cursor is rebuilt from its own source list when its filter field has the same name as
        // the sorted index's field, compared exactly.
        const TNXRAMFieldDef* filterField = cursor->Filter().Field();
        if (filterField != nullptr && field != nullptr && filterField->Name() == field->Name())
        {
            cursor->Rebuild(cursor->SourceList());
        }
    }
}
