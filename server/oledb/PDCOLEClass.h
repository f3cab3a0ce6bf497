#pragma once
// The common shape of every loader that reads a table: the statement is built from the
// configuration once, at Initialize; a load runs it and hands each row to the class, which reads
// its columns by name through the conversion rules below, links the new object to objects loaded
// before and adds it.
//
// A row is read in full, and every reference it makes found, before anything is linked: a row that
// fails leaves no trace in any partner's list, and its object is freed, not kept half-built.
//
// Bad plant data is refused with its place named: a row whose key an earlier row of the table
// already had ends the load with the table and the key, and a value that does not convert ends it
// with the table, the column and the row's key beside the conversion's own error.
#include "model/PDClass.h"
#include "model/PDException.h"
#include "model/PDLastFound.h"
#include "model/PDObj.h"

#include "com/Variant.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ADODB
{
class Field;
class Fields;
class Recordset;
} // namespace ADODB

class PDCOLERowBatch;
class PDCalendar;
class PDLoadedKeys;
class PDItem;
class PDKanban;
class PDOLEDBDatabase;
class PDProductionCell;

class PDCOLEClass : public PDClass
{
public:
    // prmKey names the class's entries in [TableName] and [OLEDBFields].
    PDCOLEClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmKey, const wchar_t* prmDefaultTable);

    void Initialize() override;
    // Runs the statement and loads every row. A statement that cannot be run ends the load with
    // E_FAIL and the statement; a failed row ends it with its own error, the rows before it kept.
    void LoadAllObjects() override;
    void GetNetList(const HCDateTimeEx&, const HCDateTimeEx&) override {}
    void ApplyNotification(PDNotification*) override {}

    // "Production Kanban (table kvkan120)".
    HCString DescribeSource() const override;
    const HCString& GetSelectStatement() const { return selectStatement_; }
    // Whether this load reads the table in row batches, so that its rows may be read ahead on a
    // connection of their own (PDOLEDBDatabase) while the tables before it load.
    bool ReadsInBatches() const;

    // Every row of the recordset in turn, until the end or until prmRow answers false; the
    // recordset is closed either way.
    static void ForEachRow(ADODB::Recordset& prmRecordset, const std::function<bool(ADODB::Fields&)>& prmRow);

    // The conversion rules. A conversion the VARIANT rules refuse (a NULL among them, except for
    // "text or empty" and dates) is the COM error of the refusal.
    static HCString ToText(const VARIANT& prmValue);
    static HCString ToTextOrEmpty(const VARIANT& prmValue);
    static int32_t ToInteger(const VARIANT& prmValue);
    static int16_t ToShortInteger(const VARIANT& prmValue);
    // A real beyond the plant's largest (RequirePlantReal), or not finite, is the COM error
    // DISP_E_OVERFLOW as well.
    static double ToReal(const VARIANT& prmValue);
    // Through single precision, as the columns of this kind were written.
    static double ToSingleReal(const VARIANT& prmValue);
    static double ToIntegerAsReal(const VARIANT& prmValue);
    // 10 is yes; 20 and every other value no.
    static bool ToYesNo(const VARIANT& prmValue);
    // A NULL is 1970/01/01, or 2038/01/01 for an open end; false for a value that is no date.
    static bool ToDate(const VARIANT& prmValue, bool prmOpenEnd, HCDateEx& prmDate);
    // A text must read as a date-time (else the COM error); the value is taken as UTC. One before
    // 1970/01/01 00:00:00, or none, is that epoch.
    static HCDateTimeEx ToDateTime(const VARIANT& prmValue);

protected:
    // What a row asks of the load: go on with the next row, or end the load here.
    enum RowResult
    {
        PD_COLE_NEXT_ROW,
        PD_COLE_END_LOAD
    };

    // Before the first row (texts and windows of the load).
    virtual void BeginLoad() {}
    virtual RowResult LoadRow() = 0;
    // After the last row (indexes).
    virtual void EndLoad() {}
    // The statement's tail after the table.
    virtual HCString GetStatementSuffix() const { return HCString(); }

    // A new object of the class's type for the current row, freed unless it is added.
    template <class T> std::unique_ptr<T> NewRowObject()
    {
        return std::unique_ptr<T>(static_cast<T*>(NewObject(false)));
    }
    // Hands the object to the database, which owns it from now on; a row repeating a key of the
    // table ends the load instead (the object is freed).
    void AddRowObject(std::unique_ptr<PDObj> prmObjP) { AddRowObject(std::move(prmObjP), RowLinks()); }
    // The columns that make a row's key in its table.
    void SetKeyColumns(std::initializer_list<const wchar_t*> prmColumns) { keyColumns_ = prmColumns; }

    PDOLEDBDatabase* GetOLEDBDatabaseP() const;

    // The current row's columns, by column code.
    Variant Value(const wchar_t* prmColumn) const;
    HCString ReadText(const wchar_t* prmColumn) const;
    HCString ReadTextOrEmpty(const wchar_t* prmColumn) const;
    int32_t ReadInteger(const wchar_t* prmColumn) const { return ToInteger(Value(prmColumn)); }
    int16_t ReadShortInteger(const wchar_t* prmColumn) const { return ToShortInteger(Value(prmColumn)); }
    double ReadReal(const wchar_t* prmColumn) const { return ToReal(Value(prmColumn)); }
    double ReadSingleReal(const wchar_t* prmColumn) const { return ToSingleReal(Value(prmColumn)); }
    double ReadIntegerAsReal(const wchar_t* prmColumn) const { return ToIntegerAsReal(Value(prmColumn)); }
    bool ReadYesNo(const wchar_t* prmColumn) const { return ToYesNo(Value(prmColumn)); }
    HCDateTimeEx ReadDateTime(const wchar_t* prmColumn) const { return ToDateTime(Value(prmColumn)); }
    // What a NULL is to a date the row cannot do without.
    enum RequiredDate
    {
        // 1970/01/01, which stands for no date.
        PD_COLE_NULL_IS_NO_DATE,
        // No date either: a row placed by its day (a schedule, an adjustment) would be on none.
        PD_COLE_NULL_REFUSED
    };
    // A date the row cannot do without: one that is no date ends the load with E_FAIL and the text
    // followed by prmKey (after the class's message beginning when prmPrefixed), then where the
    // value stands and what it holds: "(Table kvpcd006, column sdat, row kbid=K1, kbsq=3, sseq=1:
    // "hello" is no date)".
    HCDateEx ReadRequiredDate(const wchar_t* prmColumn, RequiredDate prmNull, const wchar_t* prmText,
                              const HCString& prmKey, bool prmPrefixed) const;
    // A date the row can do without: the setter takes it, or one that is no date is logged at level 2
    // (the same text) and the field keeps its default.
    template <class Obj, class Setter>
    void ReadOptionalDate(const wchar_t* prmColumn, bool prmOpenEnd, Obj& prmObj, Setter prmSetter,
                          const wchar_t* prmText, const HCString& prmKey, bool prmPrefixed) const
    {
        HCDateEx date;
        if (ReadLoggedDate(prmColumn, prmOpenEnd, date, prmText, prmKey, prmPrefixed))
            (prmObj.*prmSetter)(date);
    }

    // The references of a row; one that is not found ends the load with E_FAIL and
    // "Unable to find <what>: <code>", after the class's message beginning when prmPrefixed.
    PDProductionCell* RequireProductionCell(const HCString& prmCode) const;
    PDCalendar* RequireCalendar(const HCString& prmCode) const;
    PDItem* RequireItem(const HCString& prmCode, const wchar_t* prmWhat = L"Item",
                        bool prmPrefixed = true) const;
    // The lookups of the rows, each remembering what the row before found: the rows of one kanban,
    // item or cell mostly follow each other, and a search of an index compares a dozen texts.
    PDProductionCell* FindProductionCell(const HCString& prmCode) const;
    PDItem* FindItem(const HCString& prmCode) const;
    PDKanban* FindKanban(const HCString& prmKanbanId, uint32_t prmSeqNo) const;
    [[noreturn]] void ThrowNotFound(const wchar_t* prmWhat, const HCString& prmCode,
                                    bool prmPrefixed = true) const;
    template <class T>
    T* Require(T* prmFoundP, const wchar_t* prmWhat, const HCString& prmCode, bool prmPrefixed = true) const
    {
        if (prmFoundP == nullptr)
            ThrowNotFound(prmWhat, prmCode, prmPrefixed);
        return prmFoundP;
    }

    // The beginning of the class's messages, where it has one.
    void SetMessagePrefix(const wchar_t* prmPrefix) { messagePrefix_ = prmPrefix; }
    HCString Prefixed(const wchar_t* prmText, bool prmPrefixed = true) const;

    // The rows of the class may be built on several threads: its LoadRow reads its row, finds what
    // it refers to in indexes that do not change while the table loads, and changes no other object,
    // leaving its links to LinkRowObject. Such rows are read in batches; the batches are built on
    // worker threads and handed to the database in row order on the loading thread, with the lines
    // each row logged, so the model and the log are those of a load row by row.
    virtual bool BuildsRowsInParallel() const { return false; }
    // The links of a row's object to objects loaded before, made when the object is added.
    struct RowLinks
    {
        PDObj* firstP = nullptr;
        PDObj* secondP = nullptr;
        PDObj* thirdP = nullptr;
    };
    // Links the object as its row found (AddRowObject's links), once the row is sure to be added.
    virtual void LinkRowObject(PDObj&, const RowLinks&) {}
    void AddRowObject(std::unique_ptr<PDObj> prmObjP, const RowLinks& prmLinks);

public:
    // How many threads a load builds rows on, the loading thread with them; 0 (the default) for one
    // per core, 1 for a load row by row. The same count serves every parallel step of a load
    // (PDParallel), the business-object back end's among them.
    static void SetLoadThreads(unsigned prmThreads);

private:
    // A column the load has asked for, found by name once per load. The loaders name their columns
    // with literals, so a later row finds the column by the name's address.
    struct ColumnSlot
    {
        const wchar_t* name;
        // The recordset's field, or, for rows read in batches, the column's position.
        const ADODB::Field* fieldP;
        std::size_t index;
        // Which key column it is; -1 for none.
        int keyPart;
    };
    // A row as a worker thread built it, for the loading thread to hand over.
    struct BuiltRow
    {
        std::unique_ptr<PDObj> objP;
        RowLinks links;
        std::string key;
        // What the row wrote to the log.
        std::wstring log;
        std::exception_ptr error;
        bool endLoad = false;
    };
    struct Batch;
    // What the load of one row knows: the columns, the lookups' last answers, the key read so far.
    // The loading thread has the class's own; each worker thread one of its own.
    struct RowState
    {
        // The columns of the row being loaded; none outside a load.
        ADODB::Fields* fieldsP = nullptr;
        // Or the batch and row, for a row built from a batch.
        const PDCOLERowBatch* batchP = nullptr;
        std::size_t row = 0;
        // The columns asked for in this load, in the order asked, and where the next search starts:
        // the rows ask for the same columns in the same order.
        std::vector<ColumnSlot> columns;
        std::size_t nextColumn = 0;
        // The indexes do not change while a table loads; the answers are dropped when the next starts.
        PDLastFound<PDProductionCell> lastCell;
        PDLastFound<PDItem> lastItem;
        PDLastFound<PDKanban> lastKanban;
        // The column the row read last: the one whose value a failing conversion came from.
        const wchar_t* lastColumn = nullptr;
        // The key columns' values as the current row read them (UTF-8), so the key costs no second
        // read.
        std::vector<std::string> keyParts;
        std::vector<bool> keyPartRead;
        // Where a worker thread puts what its row built; none on the loading thread.
        BuiltRow* builtP = nullptr;
    };
    RowState& State() const { return workerStateP_ != nullptr ? *workerStateP_ : state_; }
    // A state for the next table: nothing found, no column asked for.
    void ResetState(RowState& prmState) const;
    // LoadRow on the current row, a conversion's error given the row's place.
    RowResult RunRow();
    // The rows in batches, built on worker threads (BuildsRowsInParallel). prmNextBatch gives the
    // next batch of rows in row order and answers whether more may follow; a failure it throws comes
    // after the rows it gave with it.
    using NextBatch = std::function<bool(std::unique_ptr<PDCOLERowBatch>&)>;
    void LoadInParallel(const NextBatch& prmNextBatch, unsigned prmWorkers);
    void BuildBatch(Batch& prmBatch);
    // Hands a built row to the database; false when the load ends with it.
    bool CommitRow(Batch& prmBatch, std::size_t prmRow);
    // Whether a class loaded after this one reads the same table, and so needs its keys.
    bool ReadByALaterClass() const;
    // The key check, the links and the hand-over of an object; the key is that of the current row.
    void AddChecked(std::unique_ptr<PDObj> prmObjP, const RowLinks& prmLinks, const std::string& prmKey);
    const ColumnSlot& Column(const wchar_t* prmColumn) const;
    // The position of a column in a batch, found as the recordset finds it.
    static std::size_t BatchColumn(const PDCOLERowBatch& prmBatch, const wchar_t* prmColumn);
    // The column's text as the row holds it, without a VARIANT; false for any value that is not text.
    bool TextOf(const wchar_t* prmColumn, HCString& prmText) const;
    // The date of a column by the date rules (ToDate); *prmNullP tells whether the value was NULL.
    bool ReadDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate,
                  bool* prmNullP = nullptr) const;
    // "Table kvkan120, column stdt, row kbid=L-BRK100, seqn=3": where the current row's value of the
    // column stands (the table alone without a column), as both back ends name bad plant data.
    HCString ValuePlace(const wchar_t* prmColumn) const;
    // The message of a column's value that is no date (ReadRequiredDate).
    HCString NoDateText(const wchar_t* prmColumn, const wchar_t* prmText, const HCString& prmKey,
                        bool prmPrefixed) const;

    // "kbid=L-BRK100, seqn=3": the key columns of the current row as they read, for messages.
    HCString RowKey() const;
    // The key of the current row as a short text for the repeat check: the key columns' values as
    // the row read them, one separator between them.
    std::string CompactRowKey() const;
    bool ReadLoggedDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate, const wchar_t* prmText,
                        const HCString& prmKey, bool prmPrefixed) const;

    const wchar_t* key_;
    const wchar_t* defaultTable_;
    HCString tableName_;
    HCString fieldList_;
    HCString selectStatement_;
    HCString messagePrefix_;
    std::vector<const wchar_t*> keyColumns_;
    mutable RowState state_;
    static thread_local RowState* workerStateP_;
    // The keys of this load's table; none outside a load or without key columns.
    PDLoadedKeys* loadedKeysP_ = nullptr;
};
