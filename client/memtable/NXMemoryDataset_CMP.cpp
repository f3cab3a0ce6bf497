/*
 * Presents an in-memory table as a data-aware dataset. It opens a cursor on the table and copies
 * the current row into a record buffer. Each field in that buffer has a state byte followed by its
 * data area, then come the calculated fields, a bookmark flag byte and the 4-byte record id. Edits
 * made in the buffer go back to the table through PostRecord, which builds a whole record and
 * inserts it or updates the cursor's row. A master data link calls FollowMaster, which sets the
 * cursor's filter to the detail field equal to the master field's value. The table, read-only flag
 * and master source must be set while closed. The cursor is opened before InternalOpen builds the
 * field definitions, so InternalOpen sets the master filter again.
 */
#include "memtable/NXMemoryDataset_CMP.h"

#include "framework/KVMessages_UNT.h"
#include "memtable/NXDateFunc_UNT.h"
#include "memtable/NXRAMTable_CMP.h"
#include "memtable/NXUtilFunctions_UNT.h"
#include "memtable/TNXMemoryDatasetFieldDef.h"
#include "memtable/TNXMemoryDatasetMasterDataLink.h"
#include "memtable/TNXRAMCursor.h"
#include "vcl/db/BoundedText.h"
#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TBooleanField.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/db/TFloatField.h"
#include "vcl/db/TimeStamp.h"
#include "vcl/rtl/TList.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A bookmark is just the cursor's int32 record id. This count sets the base's bookmark size and
// the size of the bookmark area at the end of every buffer.
constexpr int BookmarkBytes = 4;
// Record id that marks a buffer or bookmark with no row. BookmarkValid rejects it, and
// InternalGotoBookmark leaves the cursor where it is when it meets it.
constexpr std::int32_t NoRecord = -1;
// Shared by both refusals in SetFieldData: a state outside the edit states, and a data field
// written during dsCalcFields.
constexpr wchar_t NotInEditModes[] = L"Not in EDIT MODES";

// The dataset field type of a table field type and the bytes of its data area.
struct TTypeMapping
{
    TFieldType DataType;
    int AreaSize;
};

// AreaSize counts only the data bytes after a field's state byte. Strings get one more byte than
// ByteSize for a terminating zero, so ByteSize 20 gives a 21-byte area. Durations are shown as
// plain integers. Any other table type gives ftUnknown, and AddFieldDef skips it.
TTypeMapping MappingOf(const TNXRAMFieldDef& prmFieldDef)
{
    switch (prmFieldDef.DataType())
    {
    case nxrftBoolean:
        return {ftBoolean, 1};
    case nxrftCurrency:
        return {ftCurrency, 8};
    case nxrftDateTime:
        return {ftDateTime, 8};
    case nxrftDuration:
        return {ftInteger, 4};
    case nxrftFloat:
        return {ftFloat, 8};
    case nxrftInteger:
        return {ftInteger, 4};
    case nxrftSmallint:
        return {ftSmallint, 2};
    case nxrftString:
        return {ftString, prmFieldDef.ByteSize() + 1};
    case nxrftWord:
        return {ftWord, 2};
    }
    return {ftUnknown, 0};
}

// Both null states mean no value: fsNull for a row read or initialised as null, and fsUserNull for
// a field the user cleared. Every other state byte counts as holding a value.
bool HasValue(std::uint8_t prmState)
{
    return prmState != TNXMemoryDataset::fsNull && prmState != TNXMemoryDataset::fsUserNull;
}

// Runs prmFinally after prmBody, whether prmBody raises or not.
template <class Body, class Finally> auto TryFinally(Body prmBody, Finally prmFinally)
{
    try
    {
        // A void body returns nothing. Otherwise its result is held until prmFinally has run, so
        // the cleanup finishes before the value is handed back.
        if constexpr (std::is_void_v<decltype(prmBody())>)
        {
            prmBody();
            prmFinally();
        }
        else
        {
            auto result = prmBody();
            prmFinally();
            return result;
        }
    }
    catch (...)
    {
        // The cleanup also runs on an exception, and the same exception is then rethrown to the
        // caller.
        prmFinally();
        throw;
    }
}
} // namespace

TNXMemoryDataset::TNXMemoryDataset(TComponent* prmOwner) : TDataSet(prmOwner)
{
    // Both link callbacks, data change and master disabled, end in FollowMaster.
    masterLink_ = std::make_unique<TNXMemoryDatasetMasterDataLink>(
        *this, [this] { MasterChanged(); }, [this] { MasterDisabled(); });
}

TNXMemoryDataset::~TNXMemoryDataset()
{
    // The dataset is closed while table_ is still set, so CloseCursor can hand the cursor back to
    // the table. Only afterwards is the free notification dropped, so the table never notifies a
    // freed dataset.
    Destroying();
    Close();
    masterLink_.reset();
    if (table_ != nullptr)
    {
        table_->RemoveFreeNotification(this);
    }
}

TFieldDef* TNXMemoryDataset::CreateFieldDef(TCollection* prmCollection)
{
    // The field-def collection creates its items through this method. Every item in FieldDefs
    // therefore carries Offset and RAMFieldDef, which FieldDefByNumber and FieldDefAt cast to.
    return new TNXMemoryDatasetFieldDef(prmCollection);
}

// ---------------------------------------------------------------------------------------------
// Properties

void TNXMemoryDataset::SetRAMTable(TNXRAMTable* prmTable)
{
    // Setting the same table again needs no closed dataset.
    if (prmTable == table_)
    {
        return;
    }
    // Raises when the dataset is open, so the table is only swapped while no cursor exists.
    CheckInactive();
    if (table_ != nullptr)
    {
        table_->RemoveFreeNotification(this);
    }
    table_ = prmTable;
    if (table_ != nullptr)
    {
        // The pairing with RemoveFreeNotification makes the table call Notification with opRemove
        // when it is freed.
        table_->FreeNotification(this);
    }
    // During streaming, indexDef_ is left for Loaded to resolve. Otherwise the index definition
    // belonged to the old table and is dropped, while indexName_ is kept.
    if (!IsLoading())
    {
        indexDef_ = nullptr;
        DataEvent(dePropertyChange);
    }
}

void TNXMemoryDataset::SetReadOnly(bool prmReadOnly)
{
    if (prmReadOnly != readOnly_)
    {
        // Read-only can only change while closed, because GetCanModify and SetFieldData read it on
        // the open dataset.
        CheckInactive();
        readOnly_ = prmReadOnly;
    }
}

void TNXMemoryDataset::SetIndexName(const String& prmIndexName)
{
    // While loading, the name is stored unresolved for Loaded. Otherwise it is looked up at once.
    // For example, "ByDate" not found in the table leaves indexName_ empty and indexDef_ null.
    // With no table the name is kept, but indexDef_ is null.
    String name = prmIndexName;
    if (!IsLoading())
    {
        const int number = !name.empty() && table_ != nullptr ? table_->IndexNumber(name) : -1;
        indexDef_ = number >= 0 ? table_->IndexDefs()->Items(number) : nullptr;
        if (number < 0 && table_ != nullptr)
        {
            name.clear();
        }
    }
    indexName_ = name;
}

void TNXMemoryDataset::Loaded()
{
    // Resolves a name streamed in before the table existed. An unknown name keeps the name and
    // leaves indexDef_ as it was.
    if (!indexName_.empty() && table_ != nullptr)
    {
        const int number = table_->IndexNumber(indexName_);
        indexDef_ = number >= 0 ? table_->IndexDefs()->Items(number) : nullptr;
    }
    // The base opens a dataset streamed as active; the index must be known by then.
    TDataSet::Loaded();
}

void TNXMemoryDataset::SetIndexOrder(TNXRAMCursorOrder prmIndexOrder)
{
    // Kept for the next OpenCursor, and applied at once to a cursor that is already open.
    indexOrder_ = prmIndexOrder;
    if (cursor_ != nullptr)
    {
        cursor_->SetOrder(prmIndexOrder);
    }
}

void TNXMemoryDataset::SetSortedField(const String& prmSortedField)
{
    sortedField_ = prmSortedField;
    if (cursor_ == nullptr)
    {
        return;
    }
    // Ends any pending edit before the order changes. The bookmark is taken first, so the same row
    // stays current after the resort. An empty dataset has no bookmark and goes to First.
    CheckBrowseMode();
    const TBookmark bookmark = GetBookmark();
    cursor_->SetSortedField(prmSortedField);
    if (!bookmark.empty())
    {
        GotoBookmark(bookmark);
    }
    else
    {
        First();
    }
}

void TNXMemoryDataset::SetOnFilterRecord(TFilterRecordEvent prmHandler)
{
    // The filter is only reinstalled when a handler appears or disappears. Swapping one handler
    // for another needs nothing more, because the installed callback reaches onFilterRecord_
    // through this.
    const bool wasSet = static_cast<bool>(onFilterRecord_);
    if (Active())
    {
        CheckBrowseMode();
    }
    // Stored first: the cursor filters again at once, and must meet the new handler.
    onFilterRecord_ = std::move(prmHandler);
    if (cursor_ != nullptr && wasSet != static_cast<bool>(onFilterRecord_))
    {
        InstallFilter();
        if (Active())
        {
            First();
        }
    }
}

void TNXMemoryDataset::InstallFilter()
{
    // The cursor's second callback argument is ignored. A null callback makes the cursor show
    // every row.
    if (onFilterRecord_)
    {
        cursor_->SetFilterCallback([this](TNXRecordPtr prmRecord, int) { return FilterRecord(prmRecord); });
    }
    else
    {
        cursor_->SetFilterCallback(nullptr);
    }
}

void TNXMemoryDataset::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TDataSet::Notification(prmComponent, prmOperation);
    // Only the removal of this dataset's own table matters. Other components go only to the base.
    if (prmOperation == opRemove && prmComponent == table_ && table_ != nullptr)
    {
        // The table has already freed its cursors: ours is gone and must not be given back.
        cursor_ = nullptr;
        Close();
        table_ = nullptr;
        indexDef_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Field definitions

void TNXMemoryDataset::InternalInitFieldDefs()
{
    // recordSize_ restarts at 0 because AddFieldDef builds each offset from it. With no table the
    // dataset has no field definitions and an empty record part.
    FieldDefs()->Clear();
    recordSize_ = 0;
    if (table_ == nullptr)
    {
        return;
    }
    TNXRAMFieldDefs& tableFields = *table_->FieldDefs();
    // With default fields, or for an info query with no cursor, every table field is mapped in
    // table order. Otherwise only the persistent data fields are mapped, in the order of Fields.
    if (DefaultFields() || cursor_ == nullptr)
    {
        for (int i = 0; i < tableFields.Count(); ++i)
        {
            AddFieldDef(tableFields.Items(i));
        }
        return;
    }
    for (int i = 0; i < FieldCount(); ++i)
    {
        TField* field = Fields(i);
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        {
            // Calculated and lookup fields have no table column. Their data lives in the calc
            // area.
            continue;
        }
        const int index = table_->FieldIndex(field->FieldName());
        if (index < 0)
        {
            // A persistent field whose name the table lacks raises a list index error with the
            // negative index.
            RaiseListIndexError(index);
        }
        AddFieldDef(tableFields.Items(index));
    }
}

void TNXMemoryDataset::AddFieldDef(TNXRAMFieldDef* prmRAMFieldDef)
{
    // Fields are laid out one after another, each with one state byte then its area, and Offset
    // points past the state byte. For example, an Integer first gives Offset 1 and recordSize_ 5.
    // A String of ByteSize 10 next gives Offset 6 and recordSize_ 17.
    const TTypeMapping mapping = MappingOf(*prmRAMFieldDef);
    if (mapping.DataType == ftUnknown)
    {
        return;
    }
    auto* def = static_cast<TNXMemoryDatasetFieldDef*>(FieldDefs()->AddFieldDef());
    def->Offset = recordSize_ + 1;
    recordSize_ += 1 + mapping.AreaSize;
    // FieldNo is the 1-based count after adding. This keeps number n at Items(n-1), as
    // FieldDefByNumber expects.
    def->SetFieldNo(FieldDefs()->Count());
    def->Name = prmRAMFieldDef->Name();
    def->DataType = mapping.DataType;
    // Only strings carry a size: the table's ByteSize, without the terminator byte.
    def->Size = mapping.DataType == ftString ? prmRAMFieldDef->ByteSize() : 0;
    def->RAMFieldDef = prmRAMFieldDef;
}

TNXMemoryDatasetFieldDef* TNXMemoryDataset::FieldDefByNumber(int prmFieldNo)
{
    // Calculated and lookup fields have FieldNo 0 or less and get nullptr, which callers treat as
    // "not a table field". A number past the count raises, as does a definition whose number does
    // not match its position.
    if (prmFieldNo <= 0)
    {
        return nullptr;
    }
    if (prmFieldNo > FieldDefs()->Count())
    {
        DatabaseError(L"Invalid field number", this);
    }
    TFieldDef* def = FieldDefs()->Items(prmFieldNo - 1);
    if (def->FieldNo() != prmFieldNo)
    {
        DatabaseError(L"Field does not match definition", this);
    }
    return dynamic_cast<TNXMemoryDatasetFieldDef*>(def);
}

TNXMemoryDatasetFieldDef* TNXMemoryDataset::FieldDefAt(int prmIndex) const
{
    // FieldDefs is not const, hence the cast. The index is 0-based, unlike FieldDefByNumber.
    return dynamic_cast<TNXMemoryDatasetFieldDef*>(
        const_cast<TNXMemoryDataset*>(this)->FieldDefs()->Items(prmIndex));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TNXMemoryDataset::OpenCursor(bool prmInfoQuery)
{
    // An info query only needs field information and opens no table cursor. A cursor already open
    // is kept. Index -1 means no index. The detail field here comes from whatever FieldDefs holds,
    // which InternalOpen corrects.
    if (!prmInfoQuery && table_ != nullptr && cursor_ == nullptr)
    {
        TNXRAMCursorDesc desc;
        desc.Owner = this;
        desc.IndexNumber = indexDef_ != nullptr ? indexDef_->Index() : -1;
        desc.Order = indexOrder_;
        desc.SortedField = sortedField_;
        desc.FilterField = DetailFieldDef();
        desc.FilterValue = MasterValue();
        table_->OpenCursor(nullptr, desc, cursor_);
    }
    TDataSet::OpenCursor(prmInfoQuery);
}

void TNXMemoryDataset::CloseCursor()
{
    // The cursor is handed back only while the table still exists. After a table removal,
    // Notification has already set cursor_ to nullptr.
    if (cursor_ != nullptr && table_ != nullptr)
    {
        table_->CloseCursor(cursor_);
    }
    cursor_ = nullptr;
    TDataSet::CloseCursor();
}

void TNXMemoryDataset::InternalOpen()
{
    if (table_ == nullptr)
    {
        DatabaseError(L"missing property : RAMTable", this);
    }
    // Buffer layout: field data of recordSize_ bytes, then calc fields, then the flag byte, then
    // the 4-byte id. For example, recordSize_ 17 and 9 calc bytes put the flag at 26 and the id at
    // 27, with a buffer of 31 bytes.
    SetBookmarkSize(BookmarkBytes);
    InternalInitFieldDefs();
    if (DefaultFields())
    {
        CreateFields();
    }
    // Binding computes CalcFieldsSize, so the offsets after it can only be taken afterwards.
    BindFields(true);
    bookmarkFlagOffset_ = recordSize_ + CalcFieldsSize();
    bookmarkOffset_ = bookmarkFlagOffset_ + 1;
    bufferSize_ = bookmarkOffset_ + BookmarkBytes;
    // The cursor was opened before the field definitions of this opening existed: the detail
    // field is known only now.
    if (MasterDataset() != nullptr)
    {
        const System::Variant value = MasterValue();
        TNXRAMFieldDef* detail = DetailFieldDef();
        // The filter is only set again when the detail field or master value differs from what the
        // cursor was opened with.
        if (cursor_->Filter().Field() != detail || cursor_->Filter().Value() != value)
        {
            cursor_->Filter().Set(detail, value);
        }
    }
    if (onFilterRecord_)
    {
        // Each opening has a new cursor, which starts without the callback.
        InstallFilter();
    }
    // Runs after the fields exist and are bound, because it sets handlers on the TField objects.
    InstallTextHandlers();
}

void TNXMemoryDataset::InstallTextHandlers()
{
    // Fields without a table definition, and fields whose text handlers are already set, are left
    // alone. On a later opening, persistent fields still carry the handlers set here and are
    // skipped.
    for (int i = 0; i < FieldCount(); ++i)
    {
        TField* field = Fields(i);
        TNXMemoryDatasetFieldDef* def = FieldDefByNumber(field->FieldNo());
        if (def == nullptr || field->HasGetTextHandler() || field->HasSetTextHandler())
        {
            continue;
        }
        // Checked first: durations map to ftInteger and would otherwise get the default integer
        // text.
        if (def->RAMFieldDef->DataType() == nxrftDuration)
        {
            field->OnGetText = [this](TField* prmSender, String& prmText, bool prmDisplayText)
            { DurationGetText(prmSender, prmText, prmDisplayText); };
            field->OnSetText = [this](TField* prmSender, const String& prmText)
            { DurationSetText(prmSender, prmText); };
        }
        else if (auto* boolean = dynamic_cast<TBooleanField*>(field))
        {
            // Two message texts joined by ';' become the boolean field's true and false display
            // values.
            boolean->SetDisplayValues(LoadMessage(14709) + L";" + LoadMessage(14710));
        }
        else if (auto* number = dynamic_cast<TFloatField*>(field); number != nullptr && !number->Currency())
        {
            field->OnGetText = [this](TField* prmSender, String& prmText, bool prmDisplayText)
            { FloatGetText(prmSender, prmText, prmDisplayText); };
        }
        else if (field->DataType() == ftDate || field->DataType() == ftTime ||
                 field->DataType() == ftDateTime)
        {
            field->OnGetText = [this](TField* prmSender, String& prmText, bool prmDisplayText)
            { DateTimeGetText(prmSender, prmText, prmDisplayText); };
            field->OnSetText = [this](TField* prmSender, const String& prmText)
            { DateTimeSetText(prmSender, prmText); };
        }
    }
}

void TNXMemoryDataset::InternalClose()
{
    // Only fields that InternalOpen created for default fields are destroyed. Persistent fields
    // outlive the close.
    BindFields(false);
    if (DefaultFields())
    {
        DestroyFields();
    }
    SetBookmarkSize(0);
}

// ---------------------------------------------------------------------------------------------
// Record buffers

TRecordBuffer TNXMemoryDataset::AllocRecordBuffer()
{
    // The buffer is value-initialised, so it starts all zero, including the calc area and the flag
    // byte.
    return new std::uint8_t[static_cast<std::size_t>(bufferSize_)]();
}

void TNXMemoryDataset::FreeRecordBuffer(TRecordBuffer& prmBuffer)
{
    // DatabaseError raises, so a null buffer never reaches delete.
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"FreeRecordBuffer: invalid (nil) buffer", this);
    }
    delete[] prmBuffer;
    prmBuffer = nullptr;
}

void TNXMemoryDataset::ClearCalcFields(TRecordBuffer prmBuffer)
{
    // Each calc field's first byte is its has-value flag. Zeroing the whole calc area marks every
    // calculated field null.
    std::memset(prmBuffer + recordSize_, 0, static_cast<std::size_t>(CalcFieldsSize()));
}

void TNXMemoryDataset::InternalInitRecord(TRecordBuffer prmBuffer)
{
    // Only the field part is zeroed. The bookmark is set to NoRecord so a new row's buffer points
    // at no table row, and then each field gets its null state and empty value.
    std::memset(prmBuffer, 0, static_cast<std::size_t>(recordSize_));
    const std::int32_t none = NoRecord;
    std::memcpy(prmBuffer + bookmarkOffset_, &none, sizeof none);
    for (int i = 0; i < FieldDefs()->Count(); ++i)
    {
        ResetField(prmBuffer, *FieldDefAt(i), fsNull);
    }
}

void TNXMemoryDataset::ResetField(TRecordBuffer prmBuffer, const TNXMemoryDatasetFieldDef& prmFieldDef,
                                  std::uint8_t prmState)
{
    std::uint8_t* area = prmBuffer + prmFieldDef.Offset;
    // The state byte sits just before the data area, which is why Offset starts at 1.
    area[-1] = prmState;
    switch (prmFieldDef.RAMFieldDef->DataType())
    {
    case nxrftBoolean:
    case nxrftString:
        area[0] = 0;
        break;
    case nxrftCurrency:
    case nxrftDateTime:
    case nxrftFloat:
        std::memset(area, 0, 8);
        break;
    case nxrftDuration:
    {
        // The largest int32 value is written rather than zero, so a null duration's bytes differ
        // from a zero duration.
        const std::int32_t unset = 2147483647;
        std::memcpy(area, &unset, sizeof unset);
        break;
    }
    case nxrftInteger:
        std::memset(area, 0, 4);
        break;
    // Their bytes are left unchanged. InternalInitRecord zeroes them first, and otherwise only the
    // state byte marks them null.
    case nxrftSmallint:
    case nxrftWord:
        break;
    }
}

void TNXMemoryDataset::LoadField(TRecordBuffer prmBuffer, const TNXMemoryDatasetFieldDef& prmFieldDef)
{
    std::uint8_t* area = prmBuffer + prmFieldDef.Offset;
    // The state stays fsLoading while the cursor reads, and becomes fsNull or fsValue once
    // GetField reports.
    area[-1] = fsLoading;
    const TNXRAMFieldDef& tableField = *prmFieldDef.RAMFieldDef;
    int size = tableField.ByteSize();
    // ByteSize bytes, zero-filled, so bytes the cursor does not write arrive as zero. The copy
    // uses the scratch size, not the size GetField may pass back.
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(size), 0);
    bool isNull = true;
    cursor_->GetField(tableField.Index(), scratch.data(), isNull, size);
    area[-1] = isNull ? fsNull : fsValue;
    std::memcpy(area, scratch.data(), scratch.size());
    if (tableField.DataType() == nxrftString)
    {
        // Writes the terminator into the extra area byte that MappingOf adds for strings.
        area[scratch.size()] = 0;
    }
}

void TNXMemoryDataset::LoadRecord(TRecordBuffer prmBuffer)
{
    for (int i = 0; i < FieldDefs()->Count(); ++i)
    {
        LoadField(prmBuffer, *FieldDefAt(i));
    }
    // The row's id becomes the buffer's bookmark, and the flag marks the buffer as holding the
    // current row.
    const std::int32_t id = cursor_->CurrentRecordId();
    std::memcpy(prmBuffer + bookmarkOffset_, &id, sizeof id);
    prmBuffer[bookmarkFlagOffset_] = static_cast<std::uint8_t>(bfCurrent);
}

TGetResult TNXMemoryDataset::GetRecord(TRecordBuffer prmBuffer, TGetMode prmGetMode, bool prmDoCheck)
{
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"GetRecord: invalid (nil) buffer", this);
    }
    TGetResult result = grOK;
    switch (prmGetMode)
    {
    case gmCurrent:
        // The current row must lie in [0, RecordCount). With no rows, any position gives grError.
        if (cursor_->GetRecNo() < 0 || cursor_->GetRecNo() >= cursor_->RecordCount())
        {
            result = grError;
        }
        break;
    case gmNext:
        // Next returns -2 when it runs past the last row, and Prior returns -1 before the first.
        // Both are treated as the end of the data.
        if (cursor_->Next() == -2)
        {
            result = grEOF;
        }
        break;
    case gmPrior:
        if (cursor_->Prior() == -1)
        {
            result = grBOF;
        }
        break;
    }
    // The buffer is only filled on success. Reaching an end never raises, and grError raises only
    // when prmDoCheck is set.
    if (result == grOK)
    {
        LoadRecord(prmBuffer);
        GetCalcFields(prmBuffer);
    }
    else if (result == grError && prmDoCheck)
    {
        DatabaseError(L"No Records", this);
    }
    return result;
}

bool TNXMemoryDataset::GetFieldData(TField* prmField, void* prmBuffer)
{
    // StateBuffer picks the buffer for the dataset's state. It is handed filterBuffer_, the buffer
    // FilterRecord fills with the row under test.
    TRecordBuffer record = StateBuffer(filterBuffer_);
    if (record == nullptr)
    {
        return false;
    }
    if (prmField->FieldNo() < 1)
    {
        // Calculated values can only be read in these states. In any other state they read as
        // null.
        const TDataSetState state = State();
        if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields)
        {
            return false;
        }
        // The calc slot is one flag byte then the value, at the field's Offset inside the calc
        // area.
        const std::uint8_t* calc = record + recordSize_ + prmField->Offset();
        const bool has = calc[0] != 0;
        if (has && prmBuffer != nullptr)
        {
            std::memcpy(prmBuffer, calc + 1, static_cast<std::size_t>(prmField->DataSize()));
        }
        return has;
    }
    TNXMemoryDatasetFieldDef* def = FieldDefByNumber(prmField->FieldNo());
    if (def == nullptr)
    {
        return false;
    }
    const std::uint8_t* area = record + def->Offset;
    const bool has = HasValue(area[-1]);
    // A null out buffer only asks whether the field has a value.
    if (prmBuffer == nullptr)
    {
        return has;
    }
    switch (def->RAMFieldDef->DataType())
    {
    case nxrftBoolean:
    {
        // A boolean goes out as a 16-bit word: -1 for true, 0 for false.
        const std::int16_t word = area[0] != 0 ? -1 : 0;
        std::memcpy(prmBuffer, &word, sizeof word);
        break;
    }
    case nxrftCurrency:
    case nxrftFloat:
        std::memcpy(prmBuffer, area, 8);
        break;
    case nxrftDateTime:
        // Stored as days and handed out as milliseconds. A null date leaves the out buffer
        // untouched.
        if (has)
        {
            double days = 0;
            std::memcpy(&days, area, sizeof days);
            const double msecs = DateTimeToMSecs(days);
            std::memcpy(prmBuffer, &msecs, sizeof msecs);
        }
        break;
    case nxrftDuration:
    case nxrftInteger:
        std::memcpy(prmBuffer, area, 4);
        break;
    case nxrftSmallint:
    case nxrftWord:
        std::memcpy(prmBuffer, area, 2);
        break;
    case nxrftString:
    {
        const auto size = static_cast<std::size_t>(prmField->Size());
        auto* out = static_cast<std::uint8_t*>(prmBuffer);
        // The text is read within the definition's size and written within the field's size. The
        // out buffer must hold Size+1 bytes for the terminator.
        PutBoundedText(out, size, GetBoundedText(area, static_cast<std::size_t>(def->Size)));
        out[size] = 0;
        break;
    }
    }
    return has;
}

void TNXMemoryDataset::SetFieldData(TField* prmField, const void* prmBuffer)
{
    const TDataSetState state = State();
    // Only edit-like states may write, and the list includes key, filter and calculation states.
    if (state != dsEdit && state != dsInsert && state != dsSetKey && state != dsCalcFields &&
        state != dsFilter && state != dsNewValue && state != dsInternalCalc)
    {
        DatabaseError(NotInEditModes, this);
    }
    TRecordBuffer record = StateBuffer(filterBuffer_);
    if (record == nullptr)
    {
        return;
    }
    if (prmField->FieldNo() < 1)
    {
        std::uint8_t* calc = record + recordSize_ + prmField->Offset();
        // Flag 1 with a value, 0 when cleared. Calc slots can be written in any of the allowed
        // states, including dsCalcFields.
        calc[0] = prmBuffer != nullptr ? 1 : 0;
        if (prmBuffer != nullptr)
        {
            std::memcpy(calc + 1, prmBuffer, static_cast<std::size_t>(prmField->DataSize()));
        }
    }
    else
    {
        // Read-only blocks data-field writes except when setting keys or filtering.
        if (readOnly_ && state != dsSetKey && state != dsFilter)
        {
            DatabaseError(L"Field Read-Only : " + prmField->DisplayName(), this);
        }
        // During calculation only calculated fields may be written. A data field raises here.
        if (state == dsCalcFields)
        {
            DatabaseError(NotInEditModes, this);
        }
        if (prmField->FieldKind() == fkInternalCalc)
        {
            // Internal calc fields have no slot here: nothing is written, and no change event
            // follows.
            return;
        }
        TNXMemoryDatasetFieldDef* def = FieldDefByNumber(prmField->FieldNo());
        if (def == nullptr)
        {
            return;
        }
        std::uint8_t* area = record + def->Offset;
        if (prmBuffer != nullptr)
        {
            switch (def->RAMFieldDef->DataType())
            {
            case nxrftBoolean:
            {
                std::int16_t word = 0;
                std::memcpy(&word, prmBuffer, sizeof word);
                // Any nonzero word is stored as the single byte 1.
                area[0] = word != 0 ? 1 : 0;
                break;
            }
            case nxrftCurrency:
            case nxrftFloat:
                std::memcpy(area, prmBuffer, 8);
                break;
            case nxrftDateTime:
            {
                double msecs = 0;
                std::memcpy(&msecs, prmBuffer, sizeof msecs);
                // The inverse of GetFieldData: milliseconds come in and are stored as days.
                const double days = MSecsToDateTime(msecs);
                std::memcpy(area, &days, sizeof days);
                break;
            }
            case nxrftDuration:
            case nxrftInteger:
                std::memcpy(area, prmBuffer, 4);
                break;
            case nxrftSmallint:
            case nxrftWord:
                std::memcpy(area, prmBuffer, 2);
                break;
            case nxrftString:
            {
                const auto size = static_cast<std::size_t>(def->Size);
                // The field's text is fitted into the definition's Size and terminated in the
                // area's extra byte.
                PutBoundedText(area, size,
                               GetBoundedText(static_cast<const std::uint8_t*>(prmBuffer),
                                              static_cast<std::size_t>(prmField->Size())));
                area[size] = 0;
                break;
            }
            }
            // Any write turns the state into fsValue, including a write of an empty or zero value.
            area[-1] = fsValue;
        }
        else if (area[-1] != fsNull)
        {
            // Clearing resets the area to its empty value and marks fsUserNull. A field still in
            // fsNull from loading or initialising is left as it is.
            ResetField(record, *def, fsUserNull);
        }
    }
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    {
        // The change event is skipped in calculation, filter and new-value states, where writes
        // are not user edits of the shown record.
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(prmField));
    }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

std::int32_t TNXMemoryDataset::RecordIdOf(const void* prmBookmark) const
{
    std::int32_t id = NoRecord;
    // memcpy reads the 4 id bytes without needing aligned memory.
    std::memcpy(&id, prmBookmark, sizeof id);
    return id;
}

void TNXMemoryDataset::GetBookmarkData(TRecordBuffer prmBuffer, void* prmData)
{
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"GetBookmardData: invalid (nil) buffer", this);
    }
    std::memcpy(prmData, prmBuffer + bookmarkOffset_, BookmarkBytes);
}

void TNXMemoryDataset::SetBookmarkData(TRecordBuffer prmBuffer, const void* prmData)
{
    // A null buffer or null data is ignored here without an error, unlike the flag accessors.
    if (prmBuffer != nullptr && prmData != nullptr)
    {
        std::memcpy(prmBuffer + bookmarkOffset_, prmData, BookmarkBytes);
    }
}

TBookmarkFlag TNXMemoryDataset::GetBookmarkFlag(TRecordBuffer prmBuffer)
{
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"GetBookmarkFlag: invalid (nil) buffer", this);
    }
    return static_cast<TBookmarkFlag>(prmBuffer[bookmarkFlagOffset_]);
}

void TNXMemoryDataset::SetBookmarkFlag(TRecordBuffer prmBuffer, TBookmarkFlag prmValue)
{
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"SetBookmarkFlag: invalid (nil) buffer", this);
    }
    prmBuffer[bookmarkFlagOffset_] = static_cast<std::uint8_t>(prmValue);
}

bool TNXMemoryDataset::BookmarkValid(const TBookmark& prmBookmark)
{
    // Checks only the length and the NoRecord marker, not whether the row still exists in the
    // table.
    return prmBookmark.size() >= BookmarkBytes && RecordIdOf(prmBookmark.data()) != NoRecord;
}

int TNXMemoryDataset::CompareBookmarks(const TBookmark& prmBookmark1, const TBookmark& prmBookmark2)
{
    if (prmBookmark1.size() < BookmarkBytes || prmBookmark2.size() < BookmarkBytes)
    {
        // A bookmark shorter than 4 bytes cannot be compared and gives 2.
        return 2;
    }
    // The result is the id difference, not -1/0/1. For example, ids 5 and 9 give 4.
    return RecordIdOf(prmBookmark2.data()) - RecordIdOf(prmBookmark1.data());
}

void TNXMemoryDataset::InternalGotoBookmark(const void* prmBookmark)
{
    if (prmBookmark == nullptr)
    {
        DatabaseError(L"InternalGoToBookmark: invalid (nil) bookmark", this);
    }
    const std::int32_t id = RecordIdOf(prmBookmark);
    // A NoRecord bookmark leaves the cursor on its current row.
    if (id != NoRecord)
    {
        cursor_->Locate(id);
    }
}

void TNXMemoryDataset::InternalSetToRecord(TRecordBuffer prmBuffer)
{
    // The buffer's own bookmark area holds the id of the row it was loaded from.
    InternalGotoBookmark(prmBuffer + bookmarkOffset_);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TNXMemoryDataset::InternalFirst()
{
    try
    {
        // A library Exception from the cursor is raised again as a database error with the same
        // message.
        cursor_->First();
    }
    catch (const Exception& prmError)
    {
        DatabaseError(prmError.Message());
    }
}

void TNXMemoryDataset::InternalLast()
{
    cursor_->Last();
}

int TNXMemoryDataset::GetRecordCount()
{
    // A closed dataset has no cursor and counts 0 rows.
    return cursor_ != nullptr ? cursor_->RecordCount() : 0;
}

int TNXMemoryDataset::GetRecNo()
{
    CheckActive();
    // During calculation the calc buffer holds the record. The result is 1-based and comes from
    // the row id, and 0 means no record.
    TRecordBuffer record = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    if (record == nullptr || IsEmpty())
    {
        return 0;
    }
    return cursor_->RecNoOfRecordId(RecordIdOf(record + bookmarkOffset_)) + 1;
}

void TNXMemoryDataset::SetRecNoValue(int prmRecNo)
{
    CheckBrowseMode();
    const int count = GetRecordCount();
    // Numbers outside 1..count are ignored without an error or scroll events.
    if (count == 0 || prmRecNo < 1 || prmRecNo > count)
    {
        return;
    }
    if (BeforeScroll)
    {
        BeforeScroll(this);
    }
    // The cursor counts rows from 0, while RecNo counts them from 1.
    cursor_->SetRecNo(prmRecNo - 1);
    // Rereads the buffers with the new current row in the middle.
    Resync(rmCenter);
    if (AfterScroll)
    {
        AfterScroll(this);
    }
}

void TNXMemoryDataset::RefreshRecords(TNXRAMCursor& /*prmCursor*/)
{
    // The dataset that deletes reads its rows again itself once the delete is done; one that is
    // editing keeps its record until it posts or cancels.
    if (deleting_ || !Active() || State() != dsBrowse)
    {
        return;
    }
    // Back to the row shown when it is still there, else to the place where it was.
    const int place = cursor_->Position();
    if (!IsEmpty())
    {
        cursor_->Locate(RecordIdOf(ActiveBuffer() + bookmarkOffset_));
        if (cursor_->CurrentRecord() == nullptr)
        {
            // The old position is clamped to [0, count-1]. For example, position 7 with 5 rows
            // left goes to 4, and an empty cursor goes to 0.
            cursor_->SetRecNo(std::min(std::max(place, 0), std::max(cursor_->RecordCount() - 1, 0)));
        }
    }
    // Fills the buffers again from the cursor's current row.
    Resync(0);
}

// ---------------------------------------------------------------------------------------------
// Changes

void TNXMemoryDataset::PostRecord(TRecordBuffer prmBuffer, bool prmInsert, bool prmAppend)
{
    // A whole table record is built, because the cursor inserts or updates full records.
    std::unique_ptr<TNXRAMRecordStruct> values = table_->NewRecordStruct();
    TNXRAMFieldDefs& tableFields = *table_->FieldDefs();
    if (!prmInsert)
    {
        // An edit changes only the fields this dataset shows; the others keep their values.
        for (int i = 0; i < tableFields.Count(); ++i)
        {
            TNXRAMFieldValue& entry = values->FieldArray[static_cast<std::size_t>(i)];
            int size = tableFields.Items(i)->ByteSize();
            // Each value is grown to at least the table field's ByteSize before GetField writes
            // into it.
            entry.Value.resize(std::max<std::size_t>(entry.Value.size(), static_cast<std::size_t>(size)));
            bool isNull = true;
            cursor_->GetField(i, entry.Value.data(), isNull, size);
            entry.IsNull = isNull ? 1 : 0;
        }
    }
    // The shown fields are copied over those values. Strings copy ByteSize bytes, without the
    // area's terminator byte.
    for (int i = 0; i < FieldDefs()->Count(); ++i)
    {
        const TNXMemoryDatasetFieldDef& def = *FieldDefAt(i);
        TNXRAMFieldValue& entry = values->FieldArray[static_cast<std::size_t>(def.RAMFieldDef->Index())];
        const std::uint8_t* area = prmBuffer + def.Offset;
        const auto size = static_cast<std::size_t>(def.RAMFieldDef->ByteSize());
        entry.Value.resize(std::max(entry.Value.size(), size));
        if (HasValue(area[-1]))
        {
            entry.IsNull = 0;
            std::memcpy(entry.Value.data(), area, size);
        }
        else
        {
            entry.IsNull = 1;
            // A null field sends zeroed bytes with IsNull set.
            std::fill(entry.Value.begin(), entry.Value.end(), 0);
        }
    }
    if (prmInsert)
    {
        cursor_->InsertRecord(*values, prmAppend);
    }
    else
    {
        cursor_->UpdateRecord(*values);
    }
}

void TNXMemoryDataset::InternalPost()
{
    // Any state other than dsEdit inserts. Posting always passes append as true.
    PostRecord(ActiveBuffer(), State() != dsEdit, true);
}

void TNXMemoryDataset::InternalAddRecord(TRecordBuffer prmBuffer, bool prmAppend)
{
    if (prmBuffer == nullptr)
    {
        DatabaseError(L"InternalAddRecord: invalid (nil) buffer", this);
    }
    if (prmAppend)
    {
        // An append first moves the cursor to the last row.
        cursor_->Last();
    }
    PostRecord(prmBuffer, true, prmAppend);
}

void TNXMemoryDataset::InternalDelete()
{
    // While set, RefreshRecords does nothing. TryFinally clears it even when Delete raises.
    deleting_ = true;
    TryFinally([this] { cursor_->Delete(); }, [this] { deleting_ = false; });
}

bool TNXMemoryDataset::GetCanModify()
{
    // Read-only hides modification from the base, in addition to the base's own checks.
    return TDataSet::GetCanModify() && !readOnly_;
}

// ---------------------------------------------------------------------------------------------
// Searching

bool TNXMemoryDataset::Search(const String& prmKeyField, const System::Variant& prmKeyValue,
                              unsigned prmOptions)
{
    // Compares one field's text row by row. A trailing '*' is removed from the key whether or not
    // the search is partial. For example, key "ab*" with both options makes "AB", which matches
    // "ABC".
    const bool caseInsensitive = (prmOptions & loCaseInsensitive) != 0;
    const bool partial = (prmOptions & loPartialKey) != 0;
    const TBookmark start = GetBookmark();
    DisableControls();
    return TryFinally(
        [&]
        {
            String key = prmKeyValue.AsString();
            if (caseInsensitive)
            {
                key = UpperCase(key);
            }
            if (!key.empty() && key.back() == L'*')
            {
                key.pop_back();
            }
            // A partial search starts from the current row. Any other search starts from the first
            // row.
            if (!partial)
            {
                First();
            }
            // FieldByName resolves a single field name. A list of fields is not split.
            TField* field = FieldByName(prmKeyField);
            while (!Eof())
            {
                String text = field->AsString();
                if (caseInsensitive)
                {
                    text = UpperCase(text);
                }
                if (text == key || (partial && text.compare(0, key.size(), key) == 0))
                {
                    // On a match the found row stays current. When nothing matches, the dataset
                    // returns to the starting bookmark.
                    return true;
                }
                Next();
            }
            GotoBookmark(start);
            return false;
        },
        [this] { EnableControls(); });
}

bool TNXMemoryDataset::Locate(const String& prmKeyFields, const System::Variant& prmKeyValues,
                              unsigned prmOptions)
{
    // Any edit is ended before the current row moves.
    CheckBrowseMode();
    return Search(prmKeyFields, prmKeyValues, prmOptions);
}

System::Variant TNXMemoryDataset::Lookup(const String& prmKeyFields, const System::Variant& prmKeyValues,
                                         const String& prmResultFields)
{
    // Options 0 means an exact, case-sensitive match. A hit leaves the found row current.
    if (Search(prmKeyFields, prmKeyValues, 0))
    {
        return FieldByName(prmResultFields)->Value();
    }
    return System::Variant::Null();
}

// ---------------------------------------------------------------------------------------------
// Filtering

bool TNXMemoryDataset::FilterRecord(TNXRecordPtr prmRecord)
{
    // The cursor calls this for each candidate row. Filter state makes GetFieldData read
    // filterBuffer_, which holds the row under test, not the active record.
    const TDataSetState saved = SetTempState(dsFilter);
    filterBuffer_ = AllocRecordBuffer();
    bool accept = true;
    TryFinally(
        [&]
        {
            InternalInitRecord(filterBuffer_);
            LoadFilterRecord(prmRecord, filterBuffer_);
            try
            {
                onFilterRecord_(this, accept);
            }
            catch (...)
            {
                // An exception from the handler is passed to the dataset's exception handling.
                // accept then keeps whatever value it had when the handler raised.
                InternalHandleException();
            }
        },
        [&]
        {
            RestoreState(saved);
            // Runs after every call, even on an exception, so the state is restored and the
            // temporary buffer is freed each time.
            FreeRecordBuffer(filterBuffer_);
        });
    return accept;
}

void TNXMemoryDataset::LoadFilterRecord(TNXRecordPtr prmRecord, TRecordBuffer prmBuffer)
{
    for (int i = 0; i < FieldDefs()->Count(); ++i)
    {
        const TNXMemoryDatasetFieldDef& def = *FieldDefAt(i);
        std::uint8_t* area = prmBuffer + def.Offset;
        // The row is read through the table from its record pointer, because it is not the
        // cursor's current row.
        table_->CopyDataOut(prmRecord, *def.RAMFieldDef, area);
        area[-1] = table_->HasValue(prmRecord, *def.RAMFieldDef) ? fsValue : fsNull;
    }
}

// ---------------------------------------------------------------------------------------------
// Master and detail

TDataSource* TNXMemoryDataset::MasterSource() const
{
    return masterLink_->DataSource();
}

void TNXMemoryDataset::SetMasterSource(TDataSource* prmSource)
{
    if (prmSource == masterLink_->DataSource())
    {
        return;
    }
    // A source that leads back to this dataset would make a circular link.
    if (prmSource != nullptr && IsLinkedTo(prmSource))
    {
        DatabaseError(DBText::CircularDataLink, this);
    }
    masterLink_->SetDataSource(prmSource);
    if (prmSource == nullptr)
    {
        // Clearing the source also clears the master field name.
        masterLink_->SetFieldName(String());
    }
}

const String& TNXMemoryDataset::MasterField() const
{
    return masterLink_->FieldName();
}

void TNXMemoryDataset::SetMasterField(const String& prmFieldName)
{
    masterLink_->SetFieldName(prmFieldName);
}

TNXMemoryDataset* TNXMemoryDataset::MasterDataset() const
{
    TDataSource* source = MasterSource();
    // Only a memory dataset counts as a master. Any other dataset behind the source gives nullptr,
    // so no master filter applies.
    return source != nullptr ? dynamic_cast<TNXMemoryDataset*>(source->DataSet()) : nullptr;
}

System::Variant TNXMemoryDataset::MasterValue() const
{
    TNXMemoryDataset* master = MasterDataset();
    // No master, a closed master or an unknown master field all give Null.
    if (master == nullptr || !master->Active())
    {
        return System::Variant::Null();
    }
    TField* field = master->FindField(MasterField());
    return field != nullptr ? field->Value() : System::Variant::Null();
}

TNXRAMFieldDef* TNXMemoryDataset::DetailFieldDef() const
{
    // Finds the definition whose table field is named detailField_. The result is nullptr before
    // field definitions exist or when no field has that name.
    for (int i = 0; i < const_cast<TNXMemoryDataset*>(this)->FieldDefs()->Count(); ++i)
    {
        TNXMemoryDatasetFieldDef* def = FieldDefAt(i);
        if (def != nullptr && def->RAMFieldDef != nullptr && def->RAMFieldDef->Name() == detailField_)
        {
            return def->RAMFieldDef;
        }
    }
    return nullptr;
}

void TNXMemoryDataset::FollowMaster()
{
    // Nothing happens unless there is a memory-dataset master and this dataset is open.
    if (MasterDataset() == nullptr || !Active())
    {
        return;
    }
    // Any edit is ended before the cursor is filtered to the master's value, and the dataset then
    // goes to the first matching row.
    CheckBrowseMode();
    cursor_->Filter().Set(DetailFieldDef(), MasterValue());
    First();
}

void TNXMemoryDataset::MasterChanged()
{
    FollowMaster();
}

void TNXMemoryDataset::MasterDisabled()
{
    // The master's value is now Null: the detail no longer follows a record of it.
    FollowMaster();
}

// ---------------------------------------------------------------------------------------------
// Field texts

void TNXMemoryDataset::DurationGetText(TField* prmSender, String& prmText, bool /*prmDisplayText*/)
{
    if (prmSender->IsNull())
    {
        prmText.clear();
        return;
    }
    TNXMemoryDatasetFieldDef* def = FieldDefByNumber(prmSender->FieldNo());
    // The value is in seconds. The definition's Precision gives the digits, and unit 0 picks the
    // largest unit that fits.
    prmText = DurationToStr(def != nullptr ? def->Precision : 0, 0, prmSender->AsInteger());
}

void TNXMemoryDataset::DurationSetText(TField* prmSender, const String& prmText)
{
    if (prmText.empty())
    {
        prmSender->Clear();
        return;
    }
    // Plain numbers count as seconds (default unit 1), and fractions are cut toward zero. For
    // example, "1.5 min" gives 90. Bad text raises ENXDateFuncException.
    prmSender->SetAsInteger(static_cast<int>(std::trunc(StrToDuration(prmText, 1))));
}

void TNXMemoryDataset::FloatGetText(TField* prmSender, String& prmText, bool prmDisplayText)
{
    if (prmSender->IsNull())
    {
        prmText.clear();
        return;
    }
    const auto* number = dynamic_cast<TFloatField*>(prmSender);
    // The fallback precision of 15 applies only to a field that is not a TFloatField.
    prmText =
        FloatToDisplayStr(number != nullptr ? number->Precision : 15, prmDisplayText, prmSender->AsFloat());
}

void TNXMemoryDataset::DateTimeGetText(TField* prmSender, String& prmText, bool /*prmDisplayText*/)
{
    if (prmSender->IsNull())
    {
        prmText.clear();
        return;
    }
    // Only ftDate fields show the date alone. Time and date-time fields show both parts.
    prmText = prmSender->DataType() == ftDate ? DateToDisplayStr(prmSender->AsDateTime())
                                              : DateTimeToDisplayStr(prmSender->AsDateTime());
}

void TNXMemoryDataset::DateTimeSetText(TField* prmSender, const String& prmText)
{
    if (prmText.empty())
    {
        prmSender->Clear();
        return;
    }
    // Parts the text leaves out are taken from today. Text that gives no valid date raises.
    prmSender->SetAsDateTime(ParseDateTime(prmText, true));
}
