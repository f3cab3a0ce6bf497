#pragma once
// A small dataset over an array of rows, to exercise the framework in the tests. Each row keeps
// the field area of a record buffer (a has-value byte and the native value per column) and an id,
// which is the bookmark.
#include "vcl/db/TDataSet.h"
#include "vcl/rtl/SysExceptions.h"

#include <vector>

class TArrayDataSet : public TDataSet
{
public:
    struct Column
    {
        String Name;
        TFieldType Type;
        int Size = 0;
    };
    struct Row
    {
        std::int32_t Id;
        std::vector<std::uint8_t> Data;
    };

    explicit TArrayDataSet(std::vector<Column> prmColumns, TComponent* prmOwner = nullptr);
    ~TArrayDataSet() override;

    // Rows added while closed; Null gives a null value.
    void AddRow(const std::vector<System::Variant>& prmValues);
    std::vector<Row>& Rows() { return rows_; }
    std::vector<std::int32_t> RowIds() const;
    bool ReadOnly = false;
    // The next post raises this message once it is not empty.
    String FailPost;
    // What the controls were told.
    std::vector<TDataEvent> Events;

    // Reports an exception the way a dataset does where it must not raise.
    void ReportFailure(const String& prmMessage)
    {
        try
        {
            throw Exception(prmMessage);
        }
        catch (...)
        {
            InternalHandleException();
        }
    }

    // The ring, for the tests.
    std::int32_t BufferId(int prmIndex) const;
    std::vector<std::int32_t> Window() const;
    using TDataSet::ActiveRecord;
    using TDataSet::RecordBufferCount;

    bool GetFieldData(TField* prmField, void* prmBuffer) override;
    int CompareBookmarks(const TBookmark& prmBookmark1, const TBookmark& prmBookmark2) override;
    bool BookmarkValid(const TBookmark& prmBookmark) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& prmBuffer) override;
    int GetRecordSize() override { return fieldAreaSize_; }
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
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }
    void InternalAddRecord(TRecordBuffer prmBuffer, bool prmAppend) override;
    void InternalPost() override;
    void InternalDelete() override;
    bool GetCanModify() override { return !ReadOnly; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool IsCursorOpen() override { return open_; }
    int GetRecordCount() override { return static_cast<int>(rows_.size()); }
    int GetRecNo() override;
    void NotifyDataEvent(TDataEvent prmEvent, std::intptr_t /*prmInfo*/) override
    {
        Events.push_back(prmEvent);
    }

private:
    std::uint8_t* AreaOf(TRecordBuffer prmBuffer, TField* prmField) const;
    int IndexOfId(std::int32_t prmId) const;
    void InsertRow(TRecordBuffer prmBuffer, int prmPosition);

    std::vector<Column> columns_;
    std::vector<int> offsets_; // of each column's has-value byte
    std::vector<Row> rows_;
    int fieldAreaSize_ = 0;
    int cursor_ = -1;
    std::int32_t nextId_ = 0;
    bool open_ = false;
};
