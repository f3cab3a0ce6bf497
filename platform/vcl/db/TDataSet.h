#pragma once
// The dataset framework: states, the ring of record buffers, bookmarks, navigation, editing, the
// Before/After events and the fields. A concrete dataset fills in the protected virtual contract
// (record buffers, GetRecord, field data, bookmarks, the cursor's moves and changes); the framework
// decides when each is called.
//
// The buffer ring holds BufferCount record buffers and one spare. RecordBufferCount() of them hold
// rows, ActiveRecord() is the current row among them, and the dataset's own cursor stands on
// one of them (or on none, after CursorPosChanged).
#include "vcl/db/DBTypes.h"
#include "vcl/db/TFieldDefs.h"
#include "vcl/rtl/TComponent.h"
#include "vcl/rtl/Variant.h"

#include <functional>
#include <memory>
#include <vector>

class TDataLink;
class TDataSource;
class TField;

class TDataSet : public TComponent
{
    VCL_CLASS(TDataSet, TComponent)

    explicit TDataSet(TComponent* prmOwner);
    ~TDataSet() override;

    // Opening and closing. Active set while loading opens once loading ends.
    bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    void SetActive(bool prmActive);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    bool CanModify() { return GetCanModify(); }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // The number of rows actually moved, negative backwards.
    int MoveBy(int prmDistance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return recordCount_ == 0; }
    int RecNo() { return GetRecNo(); }
    void SetRecNo(int prmRecNo) { SetRecNoValue(prmRecNo); }
    int RecordCount() { return GetRecordCount(); }
    // Re-reads the rows around the cursor's record.
    void Resync(TResyncMode prmMode);
    void Refresh();

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // A new record with the values, in field order (Null clears, empty leaves a field as it is),
    // posted at once through InternalAddRecord.
    void InsertRecord(const std::vector<System::Variant>& prmValues) { AddRecord(prmValues, false); }
    void AppendRecord(const std::vector<System::Variant>& prmValues) { AddRecord(prmValues, true); }
    void SetFields(const std::vector<System::Variant>& prmValues);
    // Posts a modified record and cancels an unmodified one.
    void CheckBrowseMode();
    // Lets the controls write their pending values; DatabaseError outside the editing states.
    void UpdateRecord();

    // Bookmarks.
    TBookmark GetBookmark();
    TBookmark Bookmark() { return GetBookmark(); }
    void GotoBookmark(const TBookmark& prmBookmark);
    void SetBookmark(const TBookmark& prmBookmark) { GotoBookmark(prmBookmark); }
    // Negative, zero or positive in the dataset's order; the base compares nothing (0).
    virtual int CompareBookmarks(const TBookmark& prmBookmark1, const TBookmark& prmBookmark2);
    virtual bool BookmarkValid(const TBookmark& prmBookmark);
    virtual bool Locate(const String& prmKeyFields, const System::Variant& prmKeyValues, unsigned prmOptions);
    virtual System::Variant Lookup(const String& prmKeyFields, const System::Variant& prmKeyValues,
                                   const String& prmResultFields);

    // Controls hear nothing while disabled; the outermost EnableControls tells them everything at
    // once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ != 0; }

    // Fields.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int prmIndex) const;
    // Ignoring case; nullptr when there is none.
    TField* FindField(const String& prmFieldName) const;
    // DatabaseError "Field '...' not found" when there is none.
    TField* FieldByName(const String& prmFieldName) const;
    TFieldDefs* FieldDefs() { return fieldDefs_.get(); }
    // Fills the field definitions, opening the cursor for the information alone when closed.
    void InitFieldDefs();
    // Whether the fields were made from the definitions at opening (and go at closing).
    bool DefaultFields() const { return defaultFields_; }
    // The native value of the field in the buffer the state chooses; false for no value. A
    // nullptr buffer asks only whether there is one.
    virtual bool GetFieldData(TField* prmField, void* prmBuffer);

    // The ring's size; the data links set it from the rows they show. At least 1.
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int prmBufferCount);
    void CheckActive() const;
    void CheckInactive() const;

    // The data source this dataset reads from (a master), nullptr for none.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // Whether prmDataSource shows this dataset, directly or through a chain of masters: linking
    // this dataset to it would make a circle.
    bool IsLinkedTo(const TDataSource* prmDataSource) const;

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnEditError, OnPostError;

protected:
    // The contract of a concrete dataset.
    virtual TRecordBuffer AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBuffer& prmBuffer) = 0;
    // Bytes of a buffer's field area; the calculated-field area follows it.
    virtual int GetRecordSize() = 0;
    virtual void InternalInitRecord(TRecordBuffer prmBuffer) = 0;
    virtual void ClearCalcFields(TRecordBuffer /*prmBuffer*/) {}
    virtual TGetResult GetRecord(TRecordBuffer prmBuffer, TGetMode prmGetMode, bool prmDoCheck) = 0;
    virtual void SetFieldData(TField* prmField, const void* prmBuffer);
    virtual void GetBookmarkData(TRecordBuffer prmBuffer, void* prmData) = 0;
    virtual void SetBookmarkData(TRecordBuffer prmBuffer, const void* prmData) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer prmBuffer) = 0;
    virtual void SetBookmarkFlag(TRecordBuffer prmBuffer, TBookmarkFlag prmValue) = 0;
    virtual void InternalGotoBookmark(const void* prmBookmark) = 0;
    virtual void InternalSetToRecord(TRecordBuffer prmBuffer) = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalAddRecord(TRecordBuffer prmBuffer, bool prmAppend) = 0;
    virtual void InternalPost() = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    virtual bool GetCanModify() { return true; }
    // InfoQuery: only the field definitions are wanted; the base then runs InternalInitFieldDefs.
    virtual void OpenCursor(bool prmInfoQuery);
    virtual void CloseCursor();
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual bool IsCursorOpen() = 0;
    // Called inside a catch block: passes the exception to the application's handler.
    virtual void InternalHandleException();
    virtual int GetRecordCount() { return -1; }
    virtual int GetRecNo() { return -1; }
    virtual void SetRecNoValue(int /*prmRecNo*/) {}
    virtual bool IsSequenced() { return false; }
    void Loaded() override;
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;
    // The item class of FieldDefs.
    virtual TFieldDef* CreateFieldDef(TCollection* prmCollection);

    // Tells the data sources and controls; also keeps the calculated fields up to date.
    void DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo = 0);
    // Where the data sources hear of the events: the base tells each of them.
    virtual void NotifyDataEvent(TDataEvent prmEvent, std::intptr_t prmInfo);

    // For the concrete dataset.
    void CreateFields();
    void DestroyFields();
    // Numbers the data fields after their definitions and lays out the calculated-field area.
    void BindFields(bool prmBinding);
    int CalcFieldsSize() const { return calcFieldsSize_; }
    void SetBookmarkSize(int prmSize) { bookmarkSize_ = prmSize; }
    // Runs OnCalcFields for prmBuffer in the calc-fields state.
    void GetCalcFields(TRecordBuffer prmBuffer);
    TRecordBuffer ActiveBuffer() const;
    TRecordBuffer CalcBuffer() const { return calcBuffer_; }
    // The buffer the fields of the present state read and write: the active record while browsing
    // (none while the dataset is empty), editing or inserting, the calculated-field buffer while
    // those are worked out, prmFilterBuffer while a record is filtered; nullptr in any other state.
    TRecordBuffer StateBuffer(TRecordBuffer prmFilterBuffer = nullptr) const;
    TRecordBuffer TempBuffer() const;
    TRecordBuffer Buffers(int prmIndex) const;
    int RecordBufferCount() const { return recordCount_; }
    int ActiveRecord() const { return activeRecord_; }
    void SetState(TDataSetState prmState);
    // A state for one internal step (filtering a record), told to nobody; gives the previous one
    // for RestoreState.
    TDataSetState SetTempState(TDataSetState prmState);
    void RestoreState(TDataSetState prmState) { state_ = prmState; }
    void ClearBuffers();
    // The cursor may no longer stand on the buffer the ring thinks.
    void CursorPosChanged() { currentRecord_ = -1; }
    // Puts the cursor on the active record.
    void UpdateCursorPos();
    void SetCurrentRecord(int prmIndex);

private:
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;

    void AddField(TField* prmField);
    void RemoveField(TField* prmField);
    void CheckFieldName(const String& prmFieldName) const;
    void CheckCanModify();
    void OpenDataSet();
    void CloseDataSet();
    void AllocateBuffers(int prmCount);
    void FreeBuffers();
    void MoveBuffer(int prmCurIndex, int prmNewIndex);
    void ActivateBuffers();
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    void InitRecord(TRecordBuffer prmBuffer);
    void BeginInsertAppend();
    void EndInsertAppend();
    void AddRecord(const std::vector<System::Variant>& prmValues, bool prmAppend);
    void CheckOperation(const std::function<void()>& prmOperation, const TDataSetErrorEvent& prmErrorEvent);
    static void Fire(const TDataSetNotifyEvent& prmEvent, TDataSet* prmDataSet);

    TDataSetState state_ = dsInactive;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;
    int disableCount_ = 0;
    std::vector<TRecordBuffer> buffers_; // bufferCount_ + 1 while open; the last is the spare
    int bufferCount_ = 1;
    int recordCount_ = 0;
    int activeRecord_ = 0;
    int currentRecord_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool streamedActive_ = false;
    bool defaultFields_ = false;
    bool internalOpenComplete_ = false;
    TRecordBuffer calcBuffer_ = nullptr;
    int calcFieldsSize_ = 0;
    int bookmarkSize_ = 0;
    std::unique_ptr<TFieldDefs> fieldDefs_;
    std::vector<TField*> fields_;
    std::vector<TDataSource*> dataSources_;
};

// The application's handler for exceptions that a dataset reports instead of raising (called
// inside a catch block). The forms layer installs it; without one the message goes to standard
// error.
using TDataSetExceptionHandler = std::function<void(TDataSet* prmDataSet)>;
void SetDataSetExceptionHandler(TDataSetExceptionHandler prmHandler);
