#pragma once
// The memory dataset: a TDataSet over one cursor of an in-memory table, for the data-aware
// controls and the boards' code. It copies the cursor's current record into the framework's
// record buffers, posts through the table, uses record ids as bookmarks, and adds the sort
// order, the index choice, a read-only switch, filtering through OnFilterRecord, a
// single-field Locate and Lookup, a master/detail link and the display and entry texts of
// duration, float, date and Boolean fields.
//
// A record buffer holds, per field definition, a state byte and the data area; then the
// framework's calculated-field area; then the bookmark flag and the bookmark (the record id).
#include "memtable/NXRAMCursorOwner.h"
#include "memtable/NXRAMTypes.h"
#include "vcl/db/TDataSet.h"

#include <functional>
#include <memory>

class TDataSource;
class TNXMemoryDatasetFieldDef;
class TNXMemoryDatasetMasterDataLink;
class TNXRAMCursor;
class TNXRAMFieldDef;
class TNXRAMIndexDef;
class TNXRAMTable;

using TFilterRecordEvent = std::function<void(TDataSet* prmDataSet, bool& prmAccept)>;

class TNXMemoryDataset : public TDataSet, public INXRAMCursorOwner
{
    VCL_CLASS(TNXMemoryDataset, TDataSet)

    // The state byte of a field in a record buffer.
    enum TFieldState : std::uint8_t
    {
        fsNull = 0,
        fsLoading = 1,
        fsValue = 2,
        fsUserNull = 4
    };

    explicit TNXMemoryDataset(TComponent* prmOwner);
    ~TNXMemoryDataset() override;

    TNXRAMTable* RAMTable() const { return table_; }
    // Only while closed.
    void SetRAMTable(TNXRAMTable* prmTable);
    bool ReadOnly() const { return readOnly_; }
    // Only while closed.
    void SetReadOnly(bool prmReadOnly);
    const String& IndexName() const { return indexName_; }
    // Chooses the table's index on the field of that name (exactly); an unknown name is dropped.
    // Takes effect at the next opening.
    void SetIndexName(const String& prmIndexName);
    TNXRAMCursorOrder IndexOrder() const { return indexOrder_; }
    // An open cursor walks the other way from the next move on.
    void SetIndexOrder(TNXRAMCursorOrder prmIndexOrder);
    const String& SortedField() const { return sortedField_; }
    // Re-sorts an open dataset at once and stays on its record.
    void SetSortedField(const String& prmSortedField);
    const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
    // Filtering is on whenever a handler is set; switching it on or off refilters an open dataset.
    void SetOnFilterRecord(TFilterRecordEvent prmHandler);

    TDataSource* MasterSource() const;
    // A source that shows this dataset through its masters is refused (circular link).
    void SetMasterSource(TDataSource* prmSource);
    const String& MasterField() const;
    void SetMasterField(const String& prmFieldName);
    const String& DetailField() const { return detailField_; }
    void SetDetailField(const String& prmFieldName) { detailField_ = prmFieldName; }

    // nullptr for 0 and below; DatabaseError above the count or for a definition numbered otherwise.
    TNXMemoryDatasetFieldDef* FieldDefByNumber(int prmFieldNo);

    bool GetFieldData(TField* prmField, void* prmBuffer) override;
    int CompareBookmarks(const TBookmark& prmBookmark1, const TBookmark& prmBookmark2) override;
    bool BookmarkValid(const TBookmark& prmBookmark) override;
    // One field and one value; options loCaseInsensitive and loPartialKey (a prefix, searched from
    // the current record). A key ending in "*" is searched without it.
    bool Locate(const String& prmKeyFields, const System::Variant& prmKeyValues,
                unsigned prmOptions) override;
    // Null when not found; the dataset stays on the record found.
    System::Variant Lookup(const String& prmKeyFields, const System::Variant& prmKeyValues,
                           const String& prmResultFields) override;
    TDataSource* GetDataSource() const override { return MasterSource(); }

    // The cursor's table lost a record.
    void RefreshRecords(TNXRAMCursor& prmCursor) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& prmBuffer) override;
    int GetRecordSize() override { return recordSize_; }
    void InternalInitRecord(TRecordBuffer prmBuffer) override;
    void ClearCalcFields(TRecordBuffer prmBuffer) override;
    TGetResult GetRecord(TRecordBuffer prmBuffer, TGetMode prmGetMode, bool prmDoCheck) override;
    void SetFieldData(TField* prmField, const void* prmBuffer) override;
    void GetBookmarkData(TRecordBuffer prmBuffer, void* prmData) override;
    void SetBookmarkData(TRecordBuffer prmBuffer, const void* prmData) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer prmBuffer) override;
    void SetBookmarkFlag(TRecordBuffer prmBuffer, TBookmarkFlag prmValue) override;
    void InternalGotoBookmark(const void* prmBookmark) override;
    void InternalSetToRecord(TRecordBuffer prmBuffer) override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalAddRecord(TRecordBuffer prmBuffer, bool prmAppend) override;
    void InternalPost() override;
    void InternalDelete() override;
    bool GetCanModify() override;
    void OpenCursor(bool prmInfoQuery) override;
    void CloseCursor() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool IsCursorOpen() override { return cursor_ != nullptr; }
    int GetRecordCount() override;
    int GetRecNo() override;
    void SetRecNoValue(int prmRecNo) override;
    bool IsSequenced() override { return true; }
    void Loaded() override;
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;
    TFieldDef* CreateFieldDef(TCollection* prmCollection) override;

private:
    void AddFieldDef(TNXRAMFieldDef* prmRAMFieldDef);
    TNXMemoryDatasetFieldDef* FieldDefAt(int prmIndex) const;
    void LoadRecord(TRecordBuffer prmBuffer);
    void LoadField(TRecordBuffer prmBuffer, const TNXMemoryDatasetFieldDef& prmFieldDef);
    void PostRecord(TRecordBuffer prmBuffer, bool prmInsert, bool prmAppend);
    void ResetField(TRecordBuffer prmBuffer, const TNXMemoryDatasetFieldDef& prmFieldDef,
                    std::uint8_t prmState);
    bool Search(const String& prmKeyField, const System::Variant& prmKeyValue, unsigned prmOptions);
    bool FilterRecord(TNXRecordPtr prmRecord);
    void LoadFilterRecord(TNXRecordPtr prmRecord, TRecordBuffer prmBuffer);
    void InstallFilter();
    void InstallTextHandlers();
    std::int32_t RecordIdOf(const void* prmBookmark) const;

    TNXRAMFieldDef* DetailFieldDef() const;
    System::Variant MasterValue() const;
    TNXMemoryDataset* MasterDataset() const;
    void MasterChanged();
    void MasterDisabled();
    // The detail shows the records whose detail field holds the master's value.
    void FollowMaster();

    void DurationGetText(TField* prmSender, String& prmText, bool prmDisplayText);
    void DurationSetText(TField* prmSender, const String& prmText);
    void FloatGetText(TField* prmSender, String& prmText, bool prmDisplayText);
    void DateTimeGetText(TField* prmSender, String& prmText, bool prmDisplayText);
    void DateTimeSetText(TField* prmSender, const String& prmText);

    TNXRAMTable* table_ = nullptr;
    TNXRAMCursor* cursor_ = nullptr;
    TNXRAMIndexDef* indexDef_ = nullptr;
    String indexName_;
    String detailField_;
    String sortedField_;
    TNXRAMCursorOrder indexOrder_ = nxrcoAscending;
    bool readOnly_ = false;
    bool deleting_ = false;
    TFilterRecordEvent onFilterRecord_;
    std::unique_ptr<TNXMemoryDatasetMasterDataLink> masterLink_;
    int recordSize_ = 0;
    int bookmarkFlagOffset_ = 0;
    int bookmarkOffset_ = 0;
    int bufferSize_ = 0;
    TRecordBuffer filterBuffer_ = nullptr;
};
