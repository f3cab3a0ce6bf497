#pragma once
// The common shape of every loader that reads an ERP manager: Initialize creates the manager from
// the class's ProgID; a load hands it the BusComponent, runs the class's query, walks the
// enumeration and hands each record to the class, then makes the end-of-read call.
//
// A record is read in full, and every partner it names found, before the new object is linked to
// any of them: a record that fails leaves no trace in a partner's list, and its object is freed.
//
// A class that follows the ERP's change list describes it (table, ranges, columns, row getters);
// GetNetList then turns every change row into a notification. Its ApplyNotification reads the
// notification's fields and hands the entity's steps to ApplyChange, which keeps the rules every
// entity shares: an insert of an object that exists and a delete of one that does not change
// nothing, an update of a missing object is reported, and only an applied change writes its end
// line. A class without a description answers an empty change list.
#include "boi/PDBOIDispatch.h"
#include "model/PDClass.h"
#include "model/PDLastFound.h"
#include "model/PDNotification.h"
#include "model/PDRelation.h"

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class PDBOIDatabase;
class PDCalendar;
class PDItem;
class PDKanban;
class PDProductionCell;
class PDSalesOrder;

class PDBOIClass : public PDClass
{
public:
    static constexpr const wchar_t* theNetListInProgId = L"NetListSelectionCriteria.NetListIn";
    static constexpr const wchar_t* theNetListOutProgId = L"NetListSelectionCriteria.NetListOut";
    static constexpr const wchar_t* theNetListParameterProgId = L"NetListSelectionCriteria.NetListParameter";

    enum class ColumnType
    {
        Text,
        Long,
        Real,
        // An ERP date object, carried as the text of the database's date converter; one that cannot
        // be read or converted is the empty text.
        DateTime,
        // A date text "%Y-%m-%d", or the empty text for none; any other text is bad plant data.
        Date,
        // The same for a date the row can do without: another text is logged and not carried, so
        // the field keeps its value.
        OptionalDate
    };
    // A column of a change list: its name, the row's getter and the type the value is read in.
    struct NetColumn
    {
        const wchar_t* name;
        DISPID id;
        ColumnType type = ColumnType::Text;
        uint16_t flags = DISPATCH_METHOD;
    };
    // One selection range, both bounds as texts.
    struct NetRange
    {
        const wchar_t* field;
        std::wstring from;
        std::wstring to;
    };
    struct NetListPlan
    {
        const wchar_t* table;
        // The manager's change-list call (table code, criteria).
        DISPID call;
        // The row's action letter and its companion record (read only with value columns).
        DISPID action;
        DISPID companion;
        std::vector<NetRange> ranges;
        std::vector<NetColumn> keys;
        std::vector<NetColumn> values;
        // Read into every notification though not asked for in the output list.
        std::vector<NetColumn> unrequested = {};
        // Every row counts, whatever its companion: the companion is read and dropped.
        bool everyRow = false;
        // The columns a loaded record answers under other getters than a change row; the key
        // columns among them are read for the record's key.
        std::vector<NetColumn> recordColumns = {};
    };
    // The ranges that cover every value: texts up to prmZs letters z, numbers, date-times.
    static NetRange TextRange(const wchar_t* prmField, int prmZs) { return {prmField, L"", Zs(prmZs)}; }
    static NetRange NumberRange(const wchar_t* prmField) { return {prmField, L"0", L"9999999999"}; }
    static NetRange DateRange(const wchar_t* prmField)
    {
        return {prmField, L"1900/01/01 00:00:00", L"2200/01/01 00:00:00"};
    }

    // What the entity does with one notification; ApplyChange calls the steps a change needs.
    struct ApplySteps
    {
        // The active object of the key; none when the model lacks it.
        std::function<PDObj*()> find;
        // A new object (or the removed one of the key made active again) with its key and links, in
        // the database and its indexes.
        std::function<PDObj*()> create;
        // Takes the object out of the model; empty: PDDatabase::RemoveObject.
        std::function<void(PDObj&)> remove;
        // Sets the values the notification carries.
        std::function<void(PDObj&)> update;
        // After a change was applied (not after one that changes nothing), with its action.
        std::function<void(int32_t)> followUp;
        // Where log readers find the checks of a missing object and of an unknown action.
        const wchar_t* source;
        int missingLine;
        int defaultLine;
    };
    // prmProgId names the manager; the three dispids are the manager's BusComponent call, its load
    // query and its end-of-read call.
    PDBOIClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmProgId, DISPID prmBusComponentId,
               DISPID prmQueryId, DISPID prmEndId);

    // PDException 0x800C0112 with the ProgID when the manager cannot be created.
    void Initialize() override;
    void LoadAllObjects() override;
    // "Production Kanban (table kvkan120)": the class and the ERP table it reads, as the OLE DB back
    // end names its own; a class that follows no table names the ERP manager it reads through.
    HCString DescribeSource() const override;
    // The same for a class of the id that reads the ERP's table, its loader made or not.
    static HCString DescribeTable(int32_t prmClsId, const HCString& prmTable);
    // Without a description of its change list a class adds nothing.
    void GetNetList(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo) override;
    void ApplyNotification(PDNotification*) override {}

    IDispatch* GetManagerP() const { return managerP_.get(); }

    // The status an ERP call answers: its result, or the call's own success code when it gives
    // none. A failed call is thrown as its COM error.
    static int32_t CallStatus(IDispatch* prmObjectP, DISPID prmId, const std::vector<Variant>& prmArgs = {});
    // The first message text of an ERP answer object (its list 101, count 112, message 106, text
    // 129); prmWithout when the list holds none or the text is empty, so that a refusal always
    // says something.
    static HCString FirstMessage(IDispatch* prmAnswerP, const wchar_t* prmWithout);
    // Every element of an enumeration in turn; an element that is not an object is E_POINTER.
    static void ForEachElement(IDispatch* prmEnumerationP, const std::function<void(IDispatch*)>& prmElement);

    // ---- Conversions of record fields
    // A text "%Y-%m-%d"; what the parser leaves when it does not read.
    static HCDateEx ToDate(const HCString& prmText);
    // Whether the text is a date of the ERP's form or the empty text (none).
    static bool IsDateText(const HCString& prmText);
    // A date the record cannot do without: the empty text is none, another text that is no date
    // is the COM error DISP_E_TYPEMISMATCH saying so (the load names where it stands).
    static HCDateEx ReadDate(IDispatch* prmRecordP, DISPID prmId);
    // A date the record can do without: a text that is no date is logged at level 2 with its
    // place (table, column, row) and gives prmKept, the field's value so far.
    HCDateEx ReadOptionalDate(IDispatch* prmRecordP, DISPID prmId, const HCDateEx& prmKept) const;
    // Optional dates whose none (the empty text, or one that is no date) is the open start, resp.
    // the open end.
    HCDateEx ReadEffectiveDate(IDispatch* prmRecordP, DISPID prmId) const;
    HCDateEx ReadExpiryDate(IDispatch* prmRecordP, DISPID prmId) const;
    // An ERP date object through the database's converter, read in UTC; one before 1970/01/01
    // 00:00:00, and any failure on the way, is that epoch (the absent date-time).
    HCDateTimeEx ReadDateTime(IDispatch* prmRecordP, DISPID prmId) const;
    // The text the database's converter gives for the record's date object; a COM error otherwise.
    HCString ReadDateText(IDispatch* prmRecordP, DISPID prmId, uint16_t prmFlags = DISPATCH_METHOD) const;
    // A text "%Y/%m/%d %H:%M:%S" read in UTC; one that does not read, or lies before the epoch, is
    // the epoch.
    static HCDateTimeEx ToDateTime(const HCString& prmText);
    // prmCount letters z: the open upper bound of a code range.
    static std::wstring Zs(int prmCount) { return std::wstring(static_cast<std::size_t>(prmCount), L'z'); }
    // Two reals of a record and of the model differ by the precision or more.
    static bool Differs(double prmRecord, const HCDouble& prmModel)
    {
        return std::fabs(prmRecord - prmModel.Value()) >= HCDouble::thePrecision;
    }
    // The ERP keeps a schedule's duration to four decimals of its unit (4.9667 hours for the
    // model's 4.966667): the two differ only by more than that rounding can make, half the last
    // decimal (and the core library's precision for the arithmetic's own error).
    static constexpr double theErpDurationStep = 0.0001;
    static bool DurationDiffers(double prmRecord, const HCDouble& prmModel)
    {
        return std::fabs(prmRecord - prmModel.Value()) >= theErpDurationStep / 2 + HCDouble::thePrecision;
    }
    // 10 is yes, every other value no.
    static bool ReadYesNo(IDispatch* prmRecordP, DISPID prmId)
    {
        return PDBOIDispatch::Long(prmRecordP, prmId) == 10;
    }

    // ---- A notification's fields: a missing one reads as empty (the empty text, 0); a value of
    // another type is converted, and one that does not convert is empty too.
    static HCString FieldText(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    static int32_t FieldLong(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    static double FieldReal(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    // A text "%Y-%m-%d" as ToDate reads it.
    static HCDateEx FieldDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    // A date-time text as ToDateTime reads it.
    static HCDateTimeEx FieldDateTime(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    // One that gives no date is the open start, resp. the open end.
    static HCDateEx FieldEffectiveDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    static HCDateEx FieldExpiryDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName);
    // A date text that read as no date (day number 0) or not at all.
    static bool GivesNoDate(const HCDateEx& prmDate)
    {
        return !prmDate.IsValid() || prmDate.GetDayNumber() == 0;
    }
    // The validity of a dated record (line balance, staffing) from the notification's "efdt" and
    // "exdt": each one carried asks for a re-sort of the cell's list; a different date, or a text
    // that gives no date (stored as the open start, resp. end), counts as a change.
    template <class Dated>
    static bool UpdateValidity(Dated& prmRecord, const PDNotification& prmNotification, bool& prmResort)
    {
        bool changed = false;
        const PDNotification::FieldMap& values = prmNotification.GetValueFields();
        if (prmNotification.HasValueField(L"efdt"))
        {
            prmResort = true;
            const HCDateEx date = FieldDate(values, L"efdt");
            changed |=
                prmRecord.SetEffectiveDate(GivesNoDate(date) ? HCDateEx::minimum : date) || GivesNoDate(date);
        }
        if (prmNotification.HasValueField(L"exdt"))
        {
            prmResort = true;
            const HCDateEx date = FieldDate(values, L"exdt");
            changed |=
                prmRecord.SetExpiryDate(GivesNoDate(date) ? HCDateEx::maximum : date) || GivesNoDate(date);
        }
        return changed;
    }
    // Whether two reals differ by at least the core library's precision.
    static bool Differs(const HCDouble& prmOld, const HCDouble& prmNew)
    {
        return !(prmNew - prmOld).IsZero();
    }
    // The real the notification carries under the name, stored through the setter when it differs
    // from the old value by the precision or more; whether it did. Nothing carried: false.
    static bool UpdateReal(const PDNotification& prmNotification, const wchar_t* prmName,
                           const HCDouble& prmOld, const std::function<void(const HCDouble&)>& prmSet)
    {
        if (!prmNotification.HasValueField(prmName))
            return false;
        const HCDouble value(FieldReal(prmNotification.GetValueFields(), prmName));
        // A value within the precision of the model's is the model's: the change list may carry it
        // rounded, where the ERP's record and a load give it whole.
        if (!Differs(prmOld, value))
            return false;
        prmSet(value);
        return true;
    }
    // A new change stamp of the database, later than every board document taken up to now.
    HCDateTimeEx ChangeStamp() const;

protected:
    // The description of the class's change list; none: the class follows none.
    virtual const NetListPlan* GetNetListPlan() const { return nullptr; }
    // The change rows of the pass: the manager's change-list call with the table code and the
    // database's criteria. No BusComponent call here: it would drop what a write-back on the shared
    // manager has pending.
    virtual ComPtr<IDispatch> QueryChangeRows(const NetListPlan& prmPlan, IDispatch* prmCriteriaP,
                                              const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo);
    // The common course of one notification (see the top of this file).
    void ApplyChange(const PDNotification& prmNotification, const ApplySteps& prmSteps);

    virtual std::vector<Variant> QueryArguments() const = 0;
    virtual void BeginLoad() {}
    virtual void LoadRecord(IDispatch* prmRecordP) = 0;
    virtual void EndLoad() {}

    // The BusComponent to the manager, its first call before any load or fetch.
    void HandBusComponent() const;
    // The BusComponent, then one record by the manager's fetch call; none when the ERP has none.
    ComPtr<IDispatch> FetchRecord(DISPID prmId, const std::vector<Variant>& prmKey) const;
    // "K1:3", "ORD1:5": a key of a text and a number, as the texts of errors give it.
    static HCString KeyText(const HCString& prmKanbanId, int32_t prmSeqNo);
    // Where a value of a loaded record stands, as the OLE DB load names it: "Table kvkan120,
    // column kbqt, row kbid=K1, seqn=3" (the column by the getter read, from the change list's
    // description of the class).
    HCString RecordPlace(IDispatch* prmRecordP, DISPID prmColumnId) const;
    PDBOIDatabase* GetBOIDatabaseP() const;

    template <class T> std::unique_ptr<T> NewRecordObject()
    {
        return std::unique_ptr<T>(static_cast<T*>(NewObject(false)));
    }
    // The database owns the object from now on.
    void AddRecordObject(std::unique_ptr<PDObj> prmObjP);

    // The partners a record names; none found: PDException 0x800C0101 (cell), 0x800C0103 (item),
    // 0x800C011D (calendar) with the code.
    PDProductionCell* RequireProductionCell(const HCString& prmCode) const;
    PDItem* RequireItem(const HCString& prmCode) const;
    PDCalendar* RequireCalendar(const HCString& prmCode) const;
    // The model's lookups; while the class loads each remembers what the record before found (the
    // records of one cell, item or kanban mostly follow each other).
    PDProductionCell* FindProductionCell(const HCString& prmCode) const;
    PDItem* FindItem(const HCString& prmCode) const;
    PDKanban* FindKanban(const HCString& prmKanbanId, uint32_t prmSeqNo) const;
    // The cell a notification of a cell's list names by its key "cell"; none is logged as the
    // check "productionCellP != NULL" at the place given, and the notification changes nothing.
    PDProductionCell* FindNotifiedCell(const PDNotification& prmNotification, const wchar_t* prmSource,
                                       int prmLine) const;
    // The item of the code; one the model lacks is loaded from the ERP first (PDBOIItem::LoadItem:
    // 0x800C0103 with the code when the ERP does not know it either).
    PDItem* FindOrLoadItem(const HCString& prmCode) const;
    // The sales-order line of a kanban record: none for an empty order number (the position is then
    // not read); one the model lacks is 0x800C011E "order:position".
    PDSalesOrder* ReadSalesOrder(IDispatch* prmRecordP, DISPID prmOrderId, DISPID prmPositionId) const;

    // A kanban new to the model into both kanban indexes, in order; indexes never built yet are built
    // now, over both kanban classes.
    void IndexNewKanban(PDKanban* prmKanbanP) const;
    // A kanban of this loader's class new to the model with the key, added and indexed.
    template <class Kanban> Kanban* AddNewKanban(const HCString& prmKanbanId, int32_t prmSeqNo)
    {
        std::unique_ptr<Kanban> newP = NewRecordObject<Kanban>();
        Kanban* kanbanP = newP.get();
        kanbanP->SetKanbanId(prmKanbanId);
        kanbanP->SetSeqNo(static_cast<uint32_t>(prmSeqNo));
        AddRecordObject(std::move(newP));
        IndexNewKanban(kanbanP);
        return kanbanP;
    }

    // A change of a dated record a production cell lists (staffing, line balances): found among the
    // cell's active records of the key; on an insert one removed is made active again, else a new one
    // gets the cell and prmInitialise sets its key; a delete takes it out of the database. A value
    // that changed (prmUpdateValues answers whether one did) stamps the cell; the list is sorted
    // again (prmSort) after a record came or went or its validity moved.
    template <class Record, class Cell, class Match>
    void ApplyCellListChange(const PDNotification& prmNotification, Cell* prmCellP,
                             const HCPointerVector<Record>& prmList, Match prmOfKey,
                             const std::function<void(Record&)>& prmInitialise,
                             const std::function<bool(Record&)>& prmUpdateValues,
                             const std::function<void()>& prmSort, const wchar_t* prmSource, int prmLine)
    {
        bool changed = false;
        bool resort = false;
        ApplyChange(prmNotification,
                    {.find = [&]() -> PDObj* { return PDRelation::FindActive(prmList, prmOfKey); },
                     .create = [&]() -> PDObj*
                     {
                         changed = resort = true;
                         if (Record* reactivatedP = PDRelation::Reactivate(prmCellP, prmList, prmOfKey))
                             return reactivatedP;
                         std::unique_ptr<Record> newP = NewRecordObject<Record>();
                         Record* recordP = newP.get();
                         // Its partners first: one that cannot be found throws while the new
                         // record is in no list yet, so freeing it leaves nothing behind.
                         prmInitialise(*recordP);
                         recordP->SetProductionCellP(prmCellP);
                         AddRecordObject(std::move(newP));
                         return recordP;
                     },
                     .remove =
                         [&](PDObj& prmObj)
                     {
                         GetDatabaseP()->RemoveObject(&prmObj);
                         resort = true;
                     },
                     .update =
                         [&](PDObj& prmObj)
                     {
                         auto& record = static_cast<Record&>(prmObj);
                         changed |= UpdateValidity(record, prmNotification, resort);
                         changed |= prmUpdateValues(record);
                         if (changed)
                             prmCellP->SetCellTimeStamp(ChangeStamp());
                     },
                     .followUp =
                         [&](int32_t)
                     {
                         if (resort)
                             prmSort();
                     },
                     .source = prmSource,
                     .missingLine = prmLine,
                     .defaultLine = prmLine});
    }

    // The fields every kind of kanban has, from what the notification carries (warehouse, quantity,
    // start and due date, release date-time, status, reason, priority, parent fields, policy,
    // category); whether one of them changed. The parent link itself is not touched.
    static bool UpdateKanbanFields(PDKanban& prmKanban, const PDNotification& prmNotification);
    // The sales-order line of a notification's order number and position: none for position 0;
    // one the model lacks is 0x800C011E "order:position".
    PDSalesOrder* FieldSalesOrder(const PDNotification::FieldMap& prmFields, const wchar_t* prmOrderName,
                                  const wchar_t* prmPositionName) const;

    // The loads' window around the board date, both ends inclusive: BackTimeFence days before and
    // FrontTimeFence days after ([TimeHorizon]; missing or empty is 0).
    void GetTimeWindow(HCDateEx& prmStart, HCDateEx& prmEnd) const;

    // ---- Write-backs
    // Checks the manager's pending edits (prmCheckId) and saves them (prmSaveId) only when the check
    // answered 0. Any other status requests a refresh and is prmCode "status||The ERP refused to save
    // the changes.||"; a COM error in either call is prmCode with its text.
    void CommitEdits(DISPID prmCheckId, DISPID prmSaveId, HRESULT prmCode);

private:
    // One change row as a notification in the queue; an update row without companion adds none. A
    // row holding bad plant data is logged with its place and passed over, and the pass keeps its
    // period to read it again.
    void AddChangeRow(const NetListPlan& prmPlan, IDispatch* prmRowP) const;
    Variant ReadColumn(IDispatch* prmRowP, const NetColumn& prmColumn) const;
    // The key columns of a loaded record (those of a change row unless the record's own differ).
    std::vector<NetColumn> RecordKeyColumns(const NetListPlan& prmPlan) const;
    // "kbid=K1, seqn=3": the columns' values as the object answers them; one that cannot be read is "?".
    static HCString KeyOf(IDispatch* prmObjectP, const std::vector<NetColumn>& prmColumns);
    // The table of the class and the place of a column of a change row or of a record.
    HCString Place(IDispatch* prmObjectP, const wchar_t* prmColumn,
                   const std::vector<NetColumn>& prmKeys) const;
    // During the load: the current record's key is new to its table, else the load ends naming it.
    void NoteRecordKey() const;

    const wchar_t* progId_;
    DISPID busComponentId_;
    DISPID queryId_;
    DISPID endId_;
    ComPtr<IDispatch> managerP_;
    // Set only during LoadAllObjects: outside it a notification may remove what a lookup found.
    bool loading_ = false;
    // The record the load reads now.
    IDispatch* loadingRecordP_ = nullptr;
    mutable PDLastFound<PDProductionCell> lastCell_;
    mutable PDLastFound<PDItem> lastItem_;
    mutable PDLastFound<PDKanban> lastKanban_;
};
