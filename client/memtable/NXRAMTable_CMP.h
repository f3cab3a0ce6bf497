#pragma once
// The in-memory table: fixed-layout records built from its field definitions, an index of every
// record by id, optional indexes sorted on one field, and the cursors that read it. Nothing is
// ever stored on disk.
#include "memtable/NXRAMTypes.h"
#include "memtable/TNXList.h"
#include "memtable/TNXRAMBaseIndex.h"
#include "memtable/TNXRAMFieldDefs.h"
#include "memtable/TNXRAMIndexDefs.h"
#include "vcl/rtl/TComponent.h"

#include <memory>
#include <vector>

class TNXRAMCursor;
struct TNXRAMCursorDesc;

// The cursor class of OpenCursor: it builds a cursor of its own kind (the platform's virtual
// constructor). nullptr means TNXRAMCursor.
using TNXRAMCursorClass = TNXRAMCursor* (*)(TNXRAMTable* prmTable, const TNXRAMCursorDesc& prmDesc,
                                            TNXRAMIndexDef* prmIndexDef);

class TNXRAMTable : public TComponent
{
    VCL_CLASS(TNXRAMTable, TComponent)

    explicit TNXRAMTable(TComponent* prmOwner);
    ~TNXRAMTable() override;

    TNXRAMFieldDefs* FieldDefs() { return &fieldDefs_; }
    const TNXRAMFieldDefs* FieldDefs() const { return &fieldDefs_; }
    // The emptiness check, then a copy of prmFieldDefs.
    void SetFieldDefs(const TNXRAMFieldDefs& prmFieldDefs) { fieldDefs_.Assign(prmFieldDefs); }
    TNXRAMIndexDefs* IndexDefs() { return &indexDefs_; }
    void SetIndexDefs(const TNXRAMIndexDefs& prmIndexDefs) { indexDefs_.Assign(prmIndexDefs); }
    int RecordCount() const { return baseIndex_.Count(); }
    std::int32_t NextRecordId() const { return nextRecordId_; }

    // Position of the first field whose name equals prmName ignoring case, else -1.
    int FieldIndex(const String& prmName) const;
    // Position of the first index definition on a field named exactly prmFieldName, else -1.
    int IndexNumber(const String& prmFieldName) const;
    // Position of the first index definition on the field at prmFieldNo, else -1.
    int IndexOnField(int prmFieldNo) const;

    void OpenCursor(TNXRAMCursorClass prmCursorClass, const TNXRAMCursorDesc& prmDesc,
                    TNXRAMCursor*& prmCursor);
    // Frees a cursor of this table; the reference becomes nullptr in every case.
    void CloseCursor(TNXRAMCursor*& prmCursor);
    int CursorCount() const { return static_cast<int>(cursors_.size()); }
    TNXRAMCursor* Cursors(int prmIndex) const;

    void EmptyTable();
    // A record with every field null at the end of every list; its position in the user index
    // prmIndexNumber, or in the base index for -1.
    int AppendBlankRecord(int prmIndexNumber, std::int32_t& prmRecordId);
    // Adds a record with the values of prmValues: appended (the result is its position in the record
    // list) or inserted at prmPosition (-1); with prmIndexNumber a user index, the result is its
    // position in that index before the sort. A failed check uses up the id and changes nothing else.
    int InsertRecord(const TNXRAMRecordStruct& prmValues, int prmIndexNumber, bool prmAppend,
                     std::int32_t& prmRecordId, int prmPosition);
    // The record leaves every list, the cursors are told, then it is freed. A nil record does nothing.
    void DeleteRecord(TNXRAMCursor* prmCursor, TNXRecordPtr prmRecord);
    // A row with one null entry per field; a text entry has a zeroed buffer of its size.
    std::unique_ptr<TNXRAMRecordStruct> NewRecordStruct() const;

    // The record layout.
    int RecordSize() const;
    int FlagOffset(const TNXRAMFieldDef& prmFieldDef) const;
    int DataOffset(const TNXRAMFieldDef& prmFieldDef) const;
    static std::int32_t RecordId(TNXRecordPtr prmRecord);
    bool HasValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef) const;
    void SetHasValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef, bool prmHasValue) const;
    void ZeroData(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef) const;
    void CopyDataIn(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef, const void* prmSource) const;
    void CopyDataOut(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef, void* prmDest) const;
    // Stores the entry's value, or null, into the field of the record.
    void StoreValue(TNXRecordPtr prmRecord, const TNXRAMFieldDef& prmFieldDef,
                    const TNXRAMFieldValue& prmValue) const;
    // Raises the consistency failure when an entry's type is not its field's.
    void CheckValues(const TNXRAMRecordStruct& prmValues) const;

    TNXList& RecordList() { return recordList_; }
    TNXRAMBaseIndex& BaseIndex() { return baseIndex_; }
    // Field definitions of the last sort order.
    std::vector<TNXRAMFieldDef*>& SortFieldList() { return sortFieldList_; }

    // Told by the definitions and indexes.
    void FieldDefRemoved(TNXRAMFieldDef* prmFieldDef);
    void IndexDefRemoved(TNXRAMIndexDef* prmIndexDef);
    void IndexSorted(TNXRAMUserIndex& prmIndex);

private:
    TNXRecordPtr NewRecord(std::int32_t& prmRecordId);
    void FreeRecord(TNXRecordPtr prmRecord);

    TNXRAMFieldDefs fieldDefs_;
    TNXRAMIndexDefs indexDefs_;
    TNXList recordList_;
    TNXRAMBaseIndex baseIndex_;
    std::vector<std::unique_ptr<TNXRAMCursor>> cursors_;
    std::vector<TNXRAMFieldDef*> sortFieldList_;
    std::int32_t nextRecordId_ = 0;
    bool destroying_ = false;
};
