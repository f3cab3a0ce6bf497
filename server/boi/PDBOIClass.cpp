/*
 * Base of the ERP loaders: owns the COM manager, runs full loads, converts record fields, finds
 * partner objects, turns change-list rows into notifications and applies them, and saves edits
 * back to the ERP. Initialize creates the manager; LoadAllObjects hands over the bus component,
 * queries with the subclass's QueryArguments and passes each record to LoadRecord, whose objects
 * go through AddRecordObject. GetNetList turns the subclass's NetListPlan into criteria and queues
 * one PDNotification per readable row; a subclass's ApplyNotification later calls ApplyChange with
 * its steps. While loading_ is set, lookups use remembered last objects and added keys are checked
 * for repeats.
 */
#include "boi/PDBOIClass.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIItem.h"
#include "boi/PDBOIIterator.h"
#include "model/PDCalendar.h"
#include "model/PDChangeStamp.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanban.h"
#include "model/PDLoadedKeys.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDObj.h"
#include "model/PDProductionCell.h"
#include "model/PDSalesOrder.h"
#include "model/PDTimer.h"

#include "com/Utf.h"

#include "erp/dispids/Answers.h"
#include "erp/dispids/NetList.h"

#include <algorithm>
#include <cwchar>
#include <string>

// Only stores the component name and dispatch ids; the manager is made by Initialize, which must
// run before any call that goes through managerP_.
PDBOIClass::PDBOIClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmProgId, DISPID prmBusComponentId,
                       DISPID prmQueryId, DISPID prmEndId)
    : PDClass(prmMetaP, prmClsId), progId_(prmProgId), busComponentId_(prmBusComponentId),
      queryId_(prmQueryId), endId_(prmEndId)
{
}

void PDBOIClass::Initialize()
{
    PDBOIDispatch::CreateComponent(progId_, managerP_);
}

HCString PDBOIClass::DescribeSource() const
{
    // The ERP's table, as the OLE DB back end names its own; a class without one by its component.
    const NetListPlan* planP = GetNetListPlan();
    if (planP != nullptr)
        return DescribeTable(GetClsId(), planP->table);
    return HCString(GetDisplayName()) + L" (" + progId_ + L")";
}

// Builds, for example, "Calendars (table kvcom010)" from a class's display name and its table.
HCString PDBOIClass::DescribeTable(int32_t prmClsId, const HCString& prmTable)
{
    return HCString(GetDisplayName(prmClsId)) + L" (table " + prmTable + L")";
}

PDBOIDatabase* PDBOIClass::GetBOIDatabaseP() const
{
    // Null when the database is not the BOI kind; callers then pass an empty bus component, null
    // criteria or a null date converter.
    return dynamic_cast<PDBOIDatabase*>(GetDatabaseP());
}

// Sent before every query on the manager, so each one runs under the database's current bus
// component.
void PDBOIClass::HandBusComponent() const
{
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    const HCString busComponent = databaseP != nullptr ? databaseP->GetBusComponent() : HCString();
    PDBOIDispatch::Call(managerP_.get(), busComponentId_, {Variant(busComponent.str())});
}

ComPtr<IDispatch> PDBOIClass::FetchRecord(DISPID prmId, const std::vector<Variant>& prmKey) const
{
    HandBusComponent();
    // Hands over the bus component first, as every manager query does.
    return PDBOIDispatch::Object(managerP_.get(), prmId, prmKey);
}

HCString PDBOIClass::KeyText(const HCString& prmKanbanId, int32_t prmSeqNo)
{
    // Kanban "K1" with sequence 3 gives "K1:3"; the sales-order errors use the same form with the
    // position.
    return HCString::Formatted(L"%s:%d", prmKanbanId.c_str(), static_cast<int>(prmSeqNo));
}

void PDBOIClass::LoadAllObjects()
{
    // Guard for the whole load: however it ends, an error included, loading_ is cleared, the
    // current record dropped and the three remembered lookups forgotten, so later lookups search
    // the database again.
    struct Loading
    {
        PDBOIClass& loader;
        explicit Loading(PDBOIClass& prmLoader) : loader(prmLoader) { loader.loading_ = true; }
        ~Loading()
        {
            loader.loading_ = false;
            loader.loadingRecordP_ = nullptr;
            loader.lastCell_.Forget();
            loader.lastItem_.Forget();
            loader.lastKanban_.Forget();
        }
    } loading(*this);
    // BeginLoad runs before QueryArguments so the arguments can use what it prepares, as the
    // calendar lines' time window does.
    BeginLoad();
    HandBusComponent();
    const ComPtr<IDispatch> enumerationP = PDBOIDispatch::Object(managerP_.get(), queryId_, QueryArguments());
    ForEachElement(PDBOIDispatch::Required(enumerationP),
                   [this](IDispatch* prmRecordP)
                   {
                       // Kept for NoteRecordKey, which AddRecordObject calls from inside
                       // LoadRecord to read this record's key columns.
                       loadingRecordP_ = prmRecordP;
                       try
                       {
                           LoadRecord(prmRecordP);
                       }
                       catch (const ComError& e)
                       {
                           // The read that failed, with the place of its value, as the OLE DB load
                           // names a value that does not convert.
                           const HCString place = RecordPlace(prmRecordP, PDBOIDispatch::LastTypedRead());
                           const std::wstring cause = e.HasDescription() ? e.Description() : e.ErrorMessage();
                           // Rethrown with the same code and source and the text prefixed by its
                           // place, e.g. "Table kvpcd004, column stme, row cell=C1, item=I1,
                           // seqn=2: ...".
                           throw ComError(e.Error(), place.str() + L": " + cause, e.Source());
                       }
                   });
    // Reached only when every record loaded: an error leaves the loop before End and EndLoad are
    // called.
    PDBOIDispatch::Call(managerP_.get(), endId_);
    EndLoad();
}

void PDBOIClass::ForEachElement(IDispatch* prmEnumerationP, const std::function<void(IDispatch*)>& prmElement)
{
    // Each element is checked by Required before the callback sees it, and its ComPtr holds it for
    // the call.
    PDBOIIterator iterator;
    iterator.Attach(prmEnumerationP);
    while (iterator.HasMoreElements())
    {
        const ComPtr<IDispatch> elementP = iterator.NextElement();
        prmElement(PDBOIDispatch::Required(elementP));
    }
}

void PDBOIClass::AddRecordObject(std::unique_ptr<PDObj> prmObjP)
{
    // The key is checked while the unique_ptr still owns the object, so a repeated key throws and
    // the object is freed instead of added.
    NoteRecordKey();
    GetDatabaseP()->AddObject(prmObjP.release());
}

void PDBOIClass::NoteRecordKey() const
{
    const NetListPlan* planP = GetNetListPlan();
    // Checks only during a load, with a current record, for a class whose plan has keys; objects
    // made from notifications are added unchecked.
    if (!loading_ || loadingRecordP_ == nullptr || planP == nullptr || planP->keys.empty())
        return;
    const std::vector<NetColumn> columns = RecordKeyColumns(*planP);
    std::string key;
    // The parts are joined with a separator character, texts as UTF-8 and other values by their
    // long, e.g. cell C1 and seqn 2 give the parts "C1" and "2".
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        if (i != 0)
            key += '\x1f';
        const Variant value = ReadColumn(loadingRecordP_, columns[i]);
        PDLoadedKeys::AppendPart(key, value.Type() == VT_BSTR ? BstrToUtf8(value.bstrVal)
                                                              : std::to_string(value.lVal));
    }
    // A key the look-ups cannot tell from one loaded before would hide one of the two objects.
    if (!GetDatabaseP()->GetLoadedKeys(planP->table).Note(key))
        throw PDException(E_FAIL, HCString(L"Table ") + planP->table + L" repeats the key " +
                                      KeyOf(loadingRecordP_, columns));
}

std::vector<PDBOIClass::NetColumn> PDBOIClass::RecordKeyColumns(const NetListPlan& prmPlan) const
{
    // One column per plan key, in key order: a record column of the same name replaces the key, so
    // the load reads the key with the record's own dispatch id.
    std::vector<NetColumn> columns;
    for (const NetColumn& key : prmPlan.keys)
    {
        const auto own = std::find_if(prmPlan.recordColumns.begin(), prmPlan.recordColumns.end(),
                                      [&](const NetColumn& prmColumn)
                                      { return std::wcscmp(prmColumn.name, key.name) == 0; });
        columns.push_back(own != prmPlan.recordColumns.end() ? *own : key);
    }
    return columns;
}

HCString PDBOIClass::KeyOf(IDispatch* prmObjectP, const std::vector<NetColumn>& prmColumns)
{
    // Long columns print as integers and the rest as text; a column that cannot be read shows "?"
    // so the message is still built, e.g. "cell=C1, seqn=?".
    HCString key;
    for (const NetColumn& column : prmColumns)
    {
        if (!key.empty())
            key += L", ";
        key += column.name;
        key += L"=";
        try
        {
            key +=
                column.type == ColumnType::Long
                    ? HCString::Formatted(
                          L"%d", static_cast<int>(PDBOIDispatch::Long(prmObjectP, column.id, column.flags)))
                    : PDBOIDispatch::Text(prmObjectP, column.id, column.flags);
        }
        catch (const ComError&)
        {
            key += L"?";
        }
    }
    return key;
}

HCString PDBOIClass::Place(IDispatch* prmObjectP, const wchar_t* prmColumn,
                           const std::vector<NetColumn>& prmKeys) const
{
    const NetListPlan* planP = GetNetListPlan();
    // Without a plan the table is named by the class's display name; the column and row parts are
    // added only when given.
    HCString place = HCString(L"Table ") + (planP != nullptr ? planP->table : GetDisplayName());
    if (prmColumn != nullptr)
        place += HCString(L", column ") + prmColumn;
    if (!prmKeys.empty())
        place += HCString(L", row ") + KeyOf(prmObjectP, prmKeys);
    return place;
}

HCString PDBOIClass::RecordPlace(IDispatch* prmRecordP, DISPID prmColumnId) const
{
    const NetListPlan* planP = GetNetListPlan();
    if (planP == nullptr)
        return Place(prmRecordP, nullptr, {});
    // Record, key, value and unrequested columns are searched in that order and the first with the
    // id names the column; an id in none of them leaves the column out of the place.
    const wchar_t* name = nullptr;
    for (const std::vector<NetColumn>* columnsP :
         {&planP->recordColumns, &planP->keys, &planP->values, &planP->unrequested})
    {
        for (const NetColumn& column : *columnsP)
        {
            if (name == nullptr && column.id == prmColumnId)
                name = column.name;
        }
    }
    return Place(prmRecordP, name, RecordKeyColumns(*planP));
}

// ---- Conversions

HCDateEx PDBOIClass::ToDate(const HCString& prmText)
{
    // No check here: text that does not parse leaves the date as default-made, so ReadDate and
    // ReadColumn test the text with IsDateText first.
    HCDateEx date;
    date.FromString(prmText, L"%Y-%m-%d");
    return date;
}

bool PDBOIClass::IsDateText(const HCString& prmText)
{
    HCDateEx date;
    // Empty text passes as the absent date, so only non-empty text that is not YYYY-MM-DD is
    // rejected.
    return prmText.empty() || date.FromString(prmText, L"%Y-%m-%d");
}

namespace
{
std::wstring NoDateText(const HCString& prmText)
{
    return L"\"" + prmText.str() + L"\" is no date of the form YYYY-MM-DD";
}
} // namespace

// For required dates: bad text throws DISP_E_TYPEMISMATCH, which LoadAllObjects rethrows with the
// record's place.
HCDateEx PDBOIClass::ReadDate(IDispatch* prmRecordP, DISPID prmId)
{
    const HCString text = PDBOIDispatch::Text(prmRecordP, prmId);
    if (!IsDateText(text))
        throw ComError(DISP_E_TYPEMISMATCH, NoDateText(text));
    return ToDate(text);
}

HCDateEx PDBOIClass::ReadOptionalDate(IDispatch* prmRecordP, DISPID prmId, const HCDateEx& prmKept) const
{
    const HCString text = PDBOIDispatch::Text(prmRecordP, prmId);
    if (!IsDateText(text))
    {
        // The record is kept, as the OLE DB load keeps a row whose optional date does not convert.
        LogMessage(RecordPlace(prmRecordP, prmId) + L": " + NoDateText(text), 2);
        return prmKept;
    }
    return ToDate(text);
}

HCDateEx PDBOIClass::ReadEffectiveDate(IDispatch* prmRecordP, DISPID prmId) const
{
    // The fallback and a date GivesNoDate rejects both become the minimum, so the record holds
    // from the start.
    const HCDateEx date = ReadOptionalDate(prmRecordP, prmId, HCDateEx::minimum);
    return GivesNoDate(date) ? HCDateEx::minimum : date;
}

HCDateEx PDBOIClass::ReadExpiryDate(IDispatch* prmRecordP, DISPID prmId) const
{
    // The fallback and a date GivesNoDate rejects both become the maximum, so the record never
    // runs out.
    const HCDateEx date = ReadOptionalDate(prmRecordP, prmId, HCDateEx::maximum);
    return GivesNoDate(date) ? HCDateEx::maximum : date;
}

HCString PDBOIClass::ReadDateText(IDispatch* prmRecordP, DISPID prmId, uint16_t prmFlags) const
{
    // The field is a date object, turned to text by the BOI database's converter, or with a null
    // converter when there is no BOI database.
    const ComPtr<IDispatch> dateP = PDBOIDispatch::Object(prmRecordP, prmId, {}, prmFlags);
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    return PDBOIDateConverter::ToText(databaseP != nullptr ? databaseP->GetDateConverterP() : nullptr,
                                      PDBOIDispatch::Required(dateP));
}

HCDateTimeEx PDBOIClass::ToDateTime(const HCString& prmText)
{
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    HCDateTimeEx dateTime;
    // Parsed as UTC in YYYY/MM/DD HH:MM:SS; text that does not parse, and any time before the
    // epoch, give the epoch.
    if (!dateTime.FromString(prmText, L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()) || dateTime < epoch)
        return epoch;
    return dateTime;
}

HCDateTimeEx PDBOIClass::ReadDateTime(IDispatch* prmRecordP, DISPID prmId) const
{
    try
    {
        return ToDateTime(ReadDateText(prmRecordP, prmId));
    }
    catch (const ComError&)
    {
        // The absent date-time: a release or completion the ERP cannot tell is none.
        return ToDateTime(HCString());
    }
}

// ---- Partners

PDProductionCell* PDBOIClass::FindProductionCell(const HCString& prmCode) const
{
    const auto lookup = [&] { return GetDatabaseP()->FindProductionCell(prmCode); };
    // During a load the remembered last cell answers a repeated code without a database search;
    // outside a load each call searches.
    return loading_ ? lastCell_.Find(prmCode, 0, lookup) : lookup();
}

PDProductionCell* PDBOIClass::FindNotifiedCell(const PDNotification& prmNotification,
                                               const wchar_t* prmSource, int prmLine) const
{
    // Keyed by the notification's "cell" field; a miss is logged with the caller's source position
    // and the caller drops the notification.
    PDProductionCell* cellP =
        GetDatabaseP()->FindProductionCell(FieldText(prmNotification.GetKeyFields(), L"cell"));
    if (cellP == nullptr)
        LogAssertion(L"productionCellP != NULL", prmSource, prmLine);
    return cellP;
}

PDItem* PDBOIClass::FindItem(const HCString& prmCode) const
{
    const auto lookup = [&] { return GetDatabaseP()->FindItem(prmCode); };
    return loading_ ? lastItem_.Find(prmCode, 0, lookup) : lookup();
}

PDKanban* PDBOIClass::FindKanban(const HCString& prmKanbanId, uint32_t prmSeqNo) const
{
    const auto lookup = [&] { return GetDatabaseP()->FindKanban(prmKanbanId, prmSeqNo); };
    // Kanbans are remembered by id and sequence number; the cell and item lookups pass 0 as the
    // second key.
    return loading_ ? lastKanban_.Find(prmKanbanId, prmSeqNo, lookup) : lookup();
}

PDProductionCell* PDBOIClass::RequireProductionCell(const HCString& prmCode) const
{
    PDProductionCell* cellP = FindProductionCell(prmCode);
    if (cellP == nullptr)
        throw PDException(PD_E_CELL_NOT_FOUND, prmCode);
    return cellP;
}

PDItem* PDBOIClass::RequireItem(const HCString& prmCode) const
{
    PDItem* itemP = FindItem(prmCode);
    if (itemP == nullptr)
        throw PDException(PD_E_ITEM_NOT_FOUND, prmCode);
    return itemP;
}

PDItem* PDBOIClass::FindOrLoadItem(const HCString& prmCode) const
{
    // The item is loaded through the item class registered in the meta; without that class, or if
    // it is still absent after LoadItem, PDException item-not-found is thrown with the code.
    if (PDItem* itemP = FindItem(prmCode))
        return itemP;
    PDMeta* metaP = GetMetaP();
    auto* itemsP = metaP != nullptr ? dynamic_cast<PDBOIItem*>(metaP->GetClassP(PD_CLASS_ITEM)) : nullptr;
    if (itemsP == nullptr)
        throw PDException(PD_E_ITEM_NOT_FOUND, prmCode);
    itemsP->LoadItem(prmCode);
    return RequireItem(prmCode);
}

// Calendars are searched in the database on every call; no remembered last calendar is used.
PDCalendar* PDBOIClass::RequireCalendar(const HCString& prmCode) const
{
    PDCalendar* calendarP = GetDatabaseP()->FindCalendar(prmCode);
    if (calendarP == nullptr)
        throw PDException(PD_E_CALENDAR_NOT_FOUND, prmCode);
    return calendarP;
}

PDSalesOrder* PDBOIClass::ReadSalesOrder(IDispatch* prmRecordP, DISPID prmOrderId, DISPID prmPositionId) const
{
    // An empty order number means no sales order and gives null before the position is read; a
    // number and position with no order throw, written as number:position.
    const HCString orderNumber = PDBOIDispatch::Text(prmRecordP, prmOrderId);
    if (orderNumber.empty())
        return nullptr;
    const int32_t position = PDBOIDispatch::Long(prmRecordP, prmPositionId);
    PDSalesOrder* salesOrderP = GetDatabaseP()->FindSalesOrder(orderNumber, position);
    if (salesOrderP == nullptr)
        throw PDException(PD_E_SALES_ORDER_NOT_FOUND, KeyText(orderNumber, position));
    return salesOrderP;
}

bool PDBOIClass::UpdateKanbanFields(PDKanban& prmKanban, const PDNotification& prmNotification)
{
    const PDNotification::FieldMap& values = prmNotification.GetValueFields();
    const auto carries = [&](const wchar_t* prmName) { return prmNotification.HasValueField(prmName); };
    // Only fields the row carries are set; the setters' results are or-ed, so the return is true
    // if any setter reported a change.
    bool changed = false;
    if (carries(L"cwar"))
        changed |= prmKanban.SetWarehouse(FieldText(values, L"cwar"));
    changed |= UpdateReal(prmNotification, L"kbqt", prmKanban.GetQuantity(),
                          [&](const HCDouble& prmValue) { prmKanban.SetQuantity(prmValue); });
    if (carries(L"stdt"))
        changed |= prmKanban.SetStartDate(FieldDate(values, L"stdt"));
    if (carries(L"endt"))
        changed |= prmKanban.SetDueDate(FieldDate(values, L"endt"));
    if (carries(L"rldt"))
        changed |= prmKanban.SetReleaseDate(FieldDateTime(values, L"rldt"));
    if (carries(L"kbst"))
        changed |= prmKanban.SetStatus(FieldLong(values, L"kbst"));
    if (carries(L"reco"))
        changed |= prmKanban.SetReasonCode(FieldText(values, L"reco"));
    if (carries(L"prio"))
        changed |= prmKanban.SetSalesOrderPriority(FieldText(values, L"prio"));
    if (carries(L"pkid"))
        changed |= prmKanban.SetParentKanbanId(FieldText(values, L"pkid"));
    if (carries(L"pksq"))
        changed |= prmKanban.SetParentSeqNo(static_cast<uint32_t>(FieldLong(values, L"pksq")));
    if (carries(L"type"))
        changed |= prmKanban.SetPolicy(FieldLong(values, L"type"));
    if (carries(L"kbct"))
        changed |= prmKanban.SetCategory(FieldLong(values, L"kbct"));
    return changed;
}

PDSalesOrder* PDBOIClass::FieldSalesOrder(const PDNotification::FieldMap& prmFields,
                                          const wchar_t* prmOrderName, const wchar_t* prmPositionName) const
{
    // Here position 0 means no sales order and is tested before the number is read, unlike
    // ReadSalesOrder, which tests for an empty number.
    const int32_t position = FieldLong(prmFields, prmPositionName);
    if (position == 0)
        return nullptr;
    const HCString orderNumber = FieldText(prmFields, prmOrderName);
    PDSalesOrder* salesOrderP = GetDatabaseP()->FindSalesOrder(orderNumber, position);
    if (salesOrderP == nullptr)
        throw PDException(PD_E_SALES_ORDER_NOT_FOUND, KeyText(orderNumber, position));
    return salesOrderP;
}

void PDBOIClass::IndexNewKanban(PDKanban* prmKanbanP) const
{
    PDDatabase* databaseP = GetDatabaseP();
    // When IndexKanban reports false, every kanban index is rebuilt from the kanban class; without
    // that class nothing more is done.
    if (databaseP->IndexKanban(prmKanbanP))
        return;
    if (PDClass* kanbansP = GetMetaP()->GetClassP(PD_CLASS_KANBAN))
        databaseP->BuildKanbanIndexes(kanbansP);
}

void PDBOIClass::GetTimeWindow(HCDateEx& prmStart, HCDateEx& prmEnd) const
{
    const PDMeta* metaP = GetMetaP();
    // Fence days come from the TimeHorizon settings, 0 without a meta; board day 1000 with back
    // fence 7 and front fence 14 gives days 993 to 1014.
    const long backDays =
        metaP != nullptr ? metaP->GetSetting(L"TimeHorizon", L"BackTimeFence", L"").AsLong() : 0;
    const long frontDays =
        metaP != nullptr ? metaP->GetSetting(L"TimeHorizon", L"FrontTimeFence", L"").AsLong() : 0;
    HCDateEx boardDate;
    GetCurrentDate(boardDate);
    prmStart = HCDateEx::FromDayNumber(boardDate.GetDayNumber() - static_cast<int32_t>(backDays));
    prmEnd = HCDateEx::FromDayNumber(boardDate.GetDayNumber() + static_cast<int32_t>(frontDays));
}

// ---- The change list

void PDBOIClass::GetNetList(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo)
{
    const NetListPlan* planP = GetNetListPlan();
    // A class without a plan has no change list.
    if (planP == nullptr)
        return;
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    // The criteria object comes from the BOI database and gets this class's input and output set
    // on it before the query.
    IDispatch* criteriaP = databaseP != nullptr ? databaseP->GetNetListCriteriaP() : nullptr;
    PDTimer timer;
    ComPtr<IDispatch> inP;
    PDBOIDispatch::CreateComponent(theNetListInProgId, inP);
    ComPtr<IDispatch> outP;
    PDBOIDispatch::CreateComponent(theNetListOutProgId, outP);
    // Each range becomes one parameter naming its field and its from and to bounds.
    for (const NetRange& range : planP->ranges)
    {
        ComPtr<IDispatch> parameterP;
        PDBOIDispatch::CreateComponent(theNetListParameterProgId, parameterP);
        PDBOIDispatch::Call(parameterP.get(), ErpDispid::NetList::ParameterField, {Variant(range.field)});
        PDBOIDispatch::Call(parameterP.get(), ErpDispid::NetList::ParameterFrom, {Variant(range.from)});
        PDBOIDispatch::Call(parameterP.get(), ErpDispid::NetList::ParameterTo, {Variant(range.to)});
        PDBOIDispatch::Call(inP.get(), ErpDispid::NetList::InAddParameter,
                            {PDBOIDispatch::ObjectArgument(parameterP.get())});
    }
    PDBOIDispatch::Call(criteriaP, ErpDispid::NetList::CriteriaSetInput,
                        {PDBOIDispatch::ObjectArgument(inP.get())});
    // Key and value columns are requested; unrequested columns are not, yet AddChangeRow still
    // reads them.
    for (const NetColumn& column : planP->keys)
        PDBOIDispatch::Call(outP.get(), ErpDispid::NetList::OutAddKeyColumn, {Variant(column.name)});
    for (const NetColumn& column : planP->values)
        PDBOIDispatch::Call(outP.get(), ErpDispid::NetList::OutAddValueColumn, {Variant(column.name)});
    PDBOIDispatch::Call(criteriaP, ErpDispid::NetList::CriteriaSetOutput,
                        {PDBOIDispatch::ObjectArgument(outP.get())});
    // The base query passes the table and criteria only; it does not use the period bounds.
    const ComPtr<IDispatch> enumerationP = QueryChangeRows(*planP, criteriaP, prmFrom, prmTo);
    ForEachElement(PDBOIDispatch::Required(enumerationP),
                   [this, planP](IDispatch* prmRowP) { AddChangeRow(*planP, prmRowP); });
    timer.LogElapsed(HCString::Formatted(L"NetList %-18s", GetDisplayName()), 2, false);
}

ComPtr<IDispatch> PDBOIClass::QueryChangeRows(const NetListPlan& prmPlan, IDispatch* prmCriteriaP,
                                              const HCDateTimeEx&, const HCDateTimeEx&)
{
    return PDBOIDispatch::Object(managerP_.get(), prmPlan.call,
                                 {Variant(prmPlan.table), PDBOIDispatch::ObjectArgument(prmCriteriaP)});
}

Variant PDBOIClass::ReadColumn(IDispatch* prmRowP, const NetColumn& prmColumn) const
{
    switch (prmColumn.type)
    {
    case ColumnType::Long:
        return Variant(PDBOIDispatch::Long(prmRowP, prmColumn.id, prmColumn.flags));
    case ColumnType::Real:
        return Variant(PDBOIDispatch::Real(prmRowP, prmColumn.id, prmColumn.flags));
    case ColumnType::DateTime:
        try
        {
            return Variant(ReadDateText(prmRowP, prmColumn.id, prmColumn.flags).str());
        }
        catch (const ComError&)
        {
            // The apply step reads the empty text as the absent date-time.
            return Variant(L"");
        }
    case ColumnType::Date:
    case ColumnType::OptionalDate:
    {
        const HCString text = PDBOIDispatch::Text(prmRowP, prmColumn.id, prmColumn.flags);
        if (IsDateText(text))
            return Variant(text.str());
        // A required date that does not convert fails the row with DISP_E_TYPEMISMATCH, which
        // AddChangeRow passes over; an optional one is only logged.
        if (prmColumn.type == ColumnType::Date)
            throw ComError(DISP_E_TYPEMISMATCH, NoDateText(text));
        const NetListPlan* planP = GetNetListPlan();
        LogMessage(Place(prmRowP, prmColumn.name, planP != nullptr ? planP->keys : std::vector<NetColumn>()) +
                       L": " + NoDateText(text),
                   2);
        // Not carried: the field keeps its value, as the load keeps it.
        return Variant();
    }
    case ColumnType::Text:
        break;
    }
    // Text columns break out of the switch to here and are read as text.
    return Variant(PDBOIDispatch::Text(prmRowP, prmColumn.id, prmColumn.flags).str());
}

void PDBOIClass::AddChangeRow(const NetListPlan& prmPlan, IDispatch* prmRowP) const
{
    // The action comes from the row's action text; a plan marked for every row fetches the
    // companion each time and does not use it.
    const int32_t action = NotificationActionFromCode(PDBOIDispatch::Text(prmRowP, prmPlan.action));
    if (prmPlan.everyRow)
        PDBOIDispatch::Object(prmRowP, prmPlan.companion);
    else if (!prmPlan.values.empty())
    {
        // An update the ERP no longer has a record for is passed over; an insert or a delete still
        // counts.
        const ComPtr<IDispatch> companionP = PDBOIDispatch::Object(prmRowP, prmPlan.companion);
        if (!companionP && action == PD_NOTIFY_UPDATE)
            return;
    }
    auto notificationP = std::make_unique<PDNotification>(GetClsId(), action);
    // Tracks the column being read so a passed-over row can name it.
    const NetColumn* readingP = nullptr;
    try
    {
        for (const NetColumn& column : prmPlan.keys)
        {
            readingP = &column;
            notificationP->SetKeyField(column.name, ReadColumn(prmRowP, column));
        }
        // Value columns first, then unrequested ones, all stored as value fields.
        for (const std::vector<NetColumn>* columnsP : {&prmPlan.values, &prmPlan.unrequested})
        {
            for (const NetColumn& column : *columnsP)
            {
                readingP = &column;
                notificationP->SetValueField(column.name, ReadColumn(prmRowP, column));
            }
        }
    }
    catch (const ComError& e)
    {
        // Bad plant data (a text for a number, a number beyond any plant's, a text that is no date)
        // is passed over with its place; the rest of the pass is applied, and the pass keeps its
        // period, so the row is read again. Any other failure fails the pass.
        if (e.Error() != DISP_E_TYPEMISMATCH && e.Error() != DISP_E_OVERFLOW)
            throw;
        const std::wstring cause = e.HasDescription() ? e.Description() : e.ErrorMessage();
        LogMessage(HCString(L"NetList change row passed over: ") +
                       Place(prmRowP, readingP != nullptr ? readingP->name : nullptr, prmPlan.keys) + L": " +
                       cause,
                   1);
        if (PDBOIDatabase* databaseP = GetBOIDatabaseP())
            databaseP->NoteRowPassedOver();
        return;
    }
    // Queued only once every column is read, so a passed-over row adds nothing.
    GetDatabaseP()->AddNotification(notificationP.release());
}

// ---- Applying a notification

namespace
{
// The value converted to the type; none when it is missing or does not convert.
bool FieldAs(const PDNotification::FieldMap& prmFields, const wchar_t* prmName, VARTYPE prmType,
             Variant& prmValue)
{
    const auto pos = prmFields.find(prmName);
    // A missing field and an empty value both count as absent.
    if (pos == prmFields.end() || pos->second.Type() == VT_EMPTY)
        return false;
    // VariantChangeType does the conversion, e.g. text "12" becomes 12 for VT_I4; text that is no
    // number fails and counts as absent.
    return SUCCEEDED(VariantChangeType(&prmValue, &pos->second, 0, prmType));
}
} // namespace

HCString PDBOIClass::FieldText(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    Variant value;
    // Absent or unconvertible fields give empty text, 0 or 0.0, so callers that must tell them
    // from real values test HasValueField first.
    return FieldAs(prmFields, prmName, VT_BSTR, value) ? HCString(BstrToWide(value.bstrVal)) : HCString();
}

int32_t PDBOIClass::FieldLong(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    Variant value;
    return FieldAs(prmFields, prmName, VT_I4, value) ? value.lVal : 0;
}

double PDBOIClass::FieldReal(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    Variant value;
    return FieldAs(prmFields, prmName, VT_R8, value) ? value.dblVal : 0.0;
}

HCDateEx PDBOIClass::FieldDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    return ToDate(FieldText(prmFields, prmName));
}

HCDateTimeEx PDBOIClass::FieldDateTime(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    // An absent field gives empty text and so the epoch, which ToDateTime returns for the absent
    // date-time.
    return ToDateTime(FieldText(prmFields, prmName));
}

HCDateEx PDBOIClass::FieldEffectiveDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    const HCDateEx date = FieldDate(prmFields, prmName);
    // Same rule as the load's effective date: a date GivesNoDate rejects becomes the minimum.
    return GivesNoDate(date) ? HCDateEx::minimum : date;
}

HCDateEx PDBOIClass::FieldExpiryDate(const PDNotification::FieldMap& prmFields, const wchar_t* prmName)
{
    const HCDateEx date = FieldDate(prmFields, prmName);
    // Same rule as the load's expiry date: a date GivesNoDate rejects becomes the maximum.
    return GivesNoDate(date) ? HCDateEx::maximum : date;
}

HCDateTimeEx PDBOIClass::ChangeStamp() const
{
    // A new stamp is taken from the database at each call.
    PDChangeStamp stamp(GetDatabaseP());
    return stamp.Get();
}

void PDBOIClass::ApplyChange(const PDNotification& prmNotification, const ApplySteps& prmSteps)
{
    PDTimer timer;
    // find runs first for every action; the action then decides which step follows.
    PDObj* objP = prmSteps.find();
    const int32_t action = prmNotification.GetAction();
    switch (action)
    {
    case PD_NOTIFY_DELETE:
        // A delete of an object not in the model, like an insert of one already there, returns
        // before followUp and the timing log.
        if (objP == nullptr)
            return;
        // Without a remove step the database's RemoveObject removes the object.
        if (prmSteps.remove)
            prmSteps.remove(*objP);
        else
            GetDatabaseP()->RemoveObject(objP);
        break;
    case PD_NOTIFY_INSERT:
        if (objP != nullptr)
            return;
        objP = prmSteps.create();
        // Insert falls into update so a new object gets the row's values; a null from create is
        // logged at missingLine.
        [[fallthrough]];
    case PD_NOTIFY_UPDATE:
        if (objP == nullptr)
        {
            // Log readers find this check by file and line.
            LogAssertion(L"objP != NULL", prmSteps.source, prmSteps.missingLine);
            return;
        }
        prmSteps.update(*objP);
        break;
    default:
        // An unknown action is logged and still reaches followUp and the timing log.
        LogAssertion(L"(\"Default assertion failed\", 0)", prmSteps.source, prmSteps.defaultLine);
        break;
    }
    if (prmSteps.followUp)
        prmSteps.followUp(action);
    timer.LogElapsed(HCString::Formatted(L"NetList Call End %-18s", GetDisplayName()), 2, false);
}

// ---- Write-backs

int32_t PDBOIClass::CallStatus(IDispatch* prmObjectP, DISPID prmId, const std::vector<Variant>& prmArgs)
{
    Variant result;
    ComError error(S_OK);
    // A failed invoke throws the error TryInvoke filled in.
    const HRESULT hr = PDBOIDispatch::TryInvoke(prmObjectP, prmId, DISPATCH_METHOD, prmArgs, result, &error);
    if (FAILED(hr))
        throw error;
    // With no result the HRESULT itself is returned, 0 for S_OK; otherwise the result as a long,
    // or DISP_E_TYPEMISMATCH when it will not convert.
    if (result.Type() == VT_EMPTY)
        return static_cast<int32_t>(hr);
    if (FAILED(result.ChangeType(VT_I4)))
        ThrowComError(DISP_E_TYPEMISMATCH);
    return result.lVal;
}

HCString PDBOIClass::FirstMessage(IDispatch* prmAnswerP, const wchar_t* prmWithout)
{
    const ComPtr<IDispatch> messagesP =
        PDBOIDispatch::Object(prmAnswerP, ErpDispid::Answers::Messages, {}, DISPATCH_PROPERTYGET);
    IDispatch* messages = PDBOIDispatch::Required(messagesP);
    // prmWithout is returned when there are no messages or the first one's text is empty; only
    // message 0 is read.
    if (PDBOIDispatch::Long(messages, ErpDispid::Answers::MessageCount) == 0)
        return HCString(prmWithout);
    const ComPtr<IDispatch> messageP =
        PDBOIDispatch::Object(messages, ErpDispid::Answers::MessageItem, {Variant(int32_t{0})});
    const HCString text = PDBOIDispatch::Text(PDBOIDispatch::Required(messageP),
                                              ErpDispid::Answers::MessageText, DISPATCH_PROPERTYGET);
    return text.empty() ? HCString(prmWithout) : text;
}

void PDBOIClass::CommitEdits(DISPID prmCheckId, DISPID prmSaveId, HRESULT prmCode)
{
    try
    {
        // The check runs before the save; any non-zero status means the ERP refused the edits.
        const int32_t status = CallStatus(GetManagerP(), prmCheckId);
        if (status != 0)
        {
            // The ERP dropped the edits: nothing of the change is kept, and the model follows the ERP.
            GetDatabaseP()->RequestRefresh();
            // Status 5 gives "5||The ERP refused to save the changes.||"; the refresh is requested
            // before the throw.
            throw PDException(prmCode, HCString::Formatted(L"%d||The ERP refused to save the changes.||",
                                                           static_cast<int>(status)));
        }
        PDBOIDispatch::Call(GetManagerP(), prmSaveId);
    }
    catch (const ComError& e)
    {
        // COM errors from the check or the save become PDException with the caller's code.
        throw PDException::FromComError(e, prmCode);
    }
}
