#pragma once
// A reader of an in-memory table. It walks the table's records, or those of one user index, in
// ascending or descending order; it can restrict them with an equality filter and a callback and
// reorder them by a sort order ("FIELD;OTHER.D"). It changes records through the table and
// is told by the table of every record added or deleted. The table owns its cursors.
#include "memtable/NXRAMCursorOwner.h"
#include "memtable/TNXList.h"
#include "memtable/TNXRAMCursorDesc.h"
#include "memtable/TNXRAMFilter.h"
#include "memtable/TNXStringParser.h"
#include "vcl/rtl/TPersistent.h"

#include <functional>

class TNXRAMIndexDef;
class TNXRAMTable;
class TNXRAMUserIndex;

class TNXRAMCursor : public TPersistent
{
    VCL_CLASS(TNXRAMCursor, TPersistent)

    // Asked for each record that passed the equality filter, with its index in the source list.
    using TFilterCallback = std::function<bool(TNXRecordPtr prmRecord, int prmIndex)>;

    // Built by the table's OpenCursor, which then calls Start.
    TNXRAMCursor(TNXRAMTable* prmTable, const TNXRAMCursorDesc& prmDesc, TNXRAMIndexDef* prmIndexDef);
    ~TNXRAMCursor() override = default;
    TNXRAMCursor(const TNXRAMCursor&) = delete;
    TNXRAMCursor& operator=(const TNXRAMCursor&) = delete;

    // Whether the table has an index definition on the field named exactly prmFieldName.
    virtual bool IndexExists(const String& prmFieldName) const;
    // Rebuilds the filtered list and applies the sort order again.
    virtual void FilterChanged();
    // The filtered list when Filtered, otherwise the source list itself.
    virtual TNXList& ActiveList() const;
    // The record at PhysicalPosition; nullptr when there is none.
    virtual TNXRecordPtr CurrentRecord() const;
    virtual int PhysicalPosition() const;
    // The user index's list, or the table's record list without an index.
    virtual TNXList& SourceList() const;
    virtual int RecordCount() const;
    // 0-based in the walking order.
    virtual int GetRecNo() const;
    virtual bool Eof() const;
    virtual bool Bof() const;
    virtual void SetRecNo(int prmRecNo);
    virtual void RecordDeleted(TNXRAMCursor* prmCursor, TNXRecordPtr prmRecord);
    virtual void RecordAdded(TNXRecordPtr prmRecord);
    virtual void RecordChanged(TNXRecordPtr /*prmRecord*/) {}

    // Before the first record of the walk.
    virtual void First();
    // After the last record of the walk.
    virtual void Last();
    // 0, or -2 at the end of the walk.
    virtual int Next();
    // 0, or -1 at the beginning of the walk.
    virtual int Prior();
    // Deletes the current record; "Table empty!" on an empty active list.
    virtual void Delete();

    // Copies the field (0-based) of the current record; ERTEBufferTooSmall when prmBufferSize is
    // below the field's size, which it then receives.
    virtual void GetField(int prmFieldNo, void* prmBuffer, bool& prmIsNull, int& prmBufferSize);
    virtual void AppendBlank();
    virtual void InsertRecord(const TNXRAMRecordStruct& prmValues, bool prmAppend);
    // Stores ByteSize bytes of prmSource into the current record (nullptr stores null).
    virtual void SetField(int prmFieldNo, const void* prmSource);
    virtual void UpdateRecord(const TNXRAMRecordStruct& prmValues);

    void SortBy(const String& prmSpec);
    void Rebuild(TNXList& prmSource);
    void Locate(std::int32_t prmRecordId);
    int RecNoOfRecordId(std::int32_t prmRecordId);
    std::int32_t CurrentRecordId() const;
    const String& SortedField() const { return sortedField_; }
    // Sorts at once by a new, non-empty sort order; clearing it keeps the present order.
    void SetSortedField(const String& prmSpec);
    // Installs or removes the callback; the cursor rebuilds and sorts at once.
    void SetFilterCallback(TFilterCallback prmCallback);
    bool Filtered() const;
    // Empties the filtered list and stands before the first record.
    void Reset();

    TNXRAMTable* Table() const { return table_; }
    TNXRAMUserIndex* Index() const { return index_; }
    INXRAMCursorOwner* Owner() const { return owner_; }
    TNXRAMFilter& Filter() { return filter_; }
    const TNXList& FilteredList() const { return filteredList_; }
    TNXStringParser& Parser() { return parser_; }
    TNXRAMCursorOrder Order() const { return order_; }
    // Takes effect at the next move.
    void SetOrder(TNXRAMCursorOrder prmOrder) { order_ = prmOrder; }
    int Position() const { return position_; }

    // Called by the table.
    void Start(const TNXRAMCursorDesc& prmDesc);
    void FieldDefRemoved(TNXRAMFieldDef* prmFieldDef);
    void IndexDefRemoved(TNXRAMIndexDef* prmIndexDef);

private:
    bool Passes(TNXRecordPtr prmRecord) const;
    int IndexNumber() const;
    TNXRecordPtr RequireCurrentRecord() const;

    TNXRAMTable* table_;
    INXRAMCursorOwner* owner_;
    TNXRAMIndexDef* indexDef_;
    TNXRAMUserIndex* index_;
    TNXRAMCursorOrder order_;
    String sortedField_;
    TNXStringParser parser_{L";", String()};
    TNXRAMFilter filter_;
    mutable TNXList filteredList_;
    TFilterCallback filterCallback_;
    int position_ = -1;
};
