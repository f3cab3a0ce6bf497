/*
 * Provides the shared load path for model classes read from an OLE DB table. Initialize builds the
 * SELECT from configuration, and LoadAllObjects runs it, passing each row to the subclass's
 * LoadRow between BeginLoad and EndLoad. LoadRow reads cells through Value, TextOf and the Read
 * helpers. These find a column's field through a small per-load slot cache, and they note the
 * cells of key columns as they go. The collected key parts feed the duplicate check in
 * AddRowObject and the row named in error messages. The static To helpers turn a VARIANT into
 * model values. The Find helpers remember the last lookup of each kind across rows.
 */
#include "PDCOLEClass.h"

#include "PDDatabase.h"
#include "PDFunctions.h"
#include "PDLoadedKeys.h"
#include "PDLog.h"
#include "PDOLEDBDatabase.h"

#include "ado/Ado.h"
#include "com/ComError.h"
#include "com/Utf.h"

#include <cwchar>

namespace
{
// The value converted to the type; the refusal of the VARIANT rules as a COM error.
Variant Converted(const VARIANT& prmValue, VARTYPE prmType)
{
    // The type changes only when it differs. A refused change is thrown with its HRESULT.
    Variant value(prmValue);
    if (value.Type() != prmType)
        ThrowIfFailed(value.ChangeType(prmType));
    return value;
}
} // namespace

PDCOLEClass::PDCOLEClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmKey,
                         const wchar_t* prmDefaultTable)
    : PDClass(prmMetaP, prmClsId), key_(prmKey), defaultTable_(prmDefaultTable)
{
}

void PDCOLEClass::Initialize()
{
    // Both settings are looked up under key_. Initialize must run before LoadAllObjects, which
    // uses selectStatement_.
    tableName_ = PDOLEDBDatabase::GetSetting(GetMetaP(), L"TableName", key_, defaultTable_);
    fieldList_ = PDOLEDBDatabase::GetSetting(GetMetaP(), L"OLEDBFields", key_, L"xxx");
    // With table "T", fields "a,b" and an empty suffix, this gives "SELECT a,b FROM T".
    selectStatement_ = HCString(L"SELECT ") + fieldList_ + L" FROM " + tableName_ + GetStatementSuffix();
}

PDOLEDBDatabase* PDCOLEClass::GetOLEDBDatabaseP() const
{
    // The result is null when the database is not an OLE DB database.
    return dynamic_cast<PDOLEDBDatabase*>(GetDatabaseP());
}

void PDCOLEClass::LoadAllObjects()
{
    // Both an open that fails and a missing OLE DB database, reported as E_POINTER, leave as a
    // PDException carrying the statement and the COM description.
    std::shared_ptr<ADODB::Recordset> recordsetP;
    try
    {
        PDOLEDBDatabase* databaseP = GetOLEDBDatabaseP();
        if (databaseP == nullptr)
            ThrowComError(E_POINTER);
        recordsetP = databaseP->OpenRecordset(selectStatement_);
    }
    catch (const ComError& e)
    {
        throw PDException(E_FAIL, HCString(L"Error opening recordSet\n") + L"SelectStatement:" +
                                      selectStatement_ + L"\n" + PDOLEDBDatabase::DescribeComError(e));
    }
    // The database keeps the keys only while it loads.
    struct KeysOfThisLoad
    {
        // The assignment yields loadedKeysP_ itself, so the reference binds to the member. The
        // destructor then clears it on a normal return or an exception alike.
        PDLoadedKeys*& keysP;
        ~KeysOfThisLoad() { keysP = nullptr; }
    } keysOfThisLoad{loadedKeysP_ = keyColumns_.empty() || GetOLEDBDatabaseP() == nullptr
                                        ? nullptr
                                        : &GetDatabaseP()->GetLoadedKeys(tableName_)};
    // The slot cache holds fields of the previous recordset, and the last lookups may be stale, so
    // all are dropped before the new rows.
    columns_.clear();
    nextColumn_ = 0;
    lastCell_.Forget();
    lastItem_.Forget();
    lastKanban_.Forget();
    // EndLoad runs only when every row loaded; an exception from a row skips it.
    BeginLoad();
    ForEachRow(*recordsetP,
               [this](ADODB::Fields& prmFields)
               {
                   // The columns are reachable only while their row is loaded.
                   struct Scope
                   {
                       // fieldsP_ points at the current row's fields only while the lambda runs.
                       // Outside it, Column reports that there is no current record and RowKey
                       // prints NULL.
                       ADODB::Fields*& fieldsP;
                       ~Scope() { fieldsP = nullptr; }
                   } scope{fieldsP_ = &prmFields};
                   lastColumn_ = nullptr;
                   // Every key part counts as unread in a new row, so no value carries over from
                   // the previous row.
                   keyPartRead_.assign(keyColumns_.size(), false);
                   try
                   {
                       // Any result other than PD_COLE_NEXT_ROW ends the walk without an error.
                       return LoadRow() == PD_COLE_NEXT_ROW;
                   }
                   catch (const ComError& e)
                   {
                       // The conversion's own code, with the place of the value that failed.
                       HCString place = HCString(L"Table ") + tableName_;
                       // The message is built up, for example "Table T, column qty, row kbid=K-1,
                       // seqn=1: <cause>", and the original error code is kept.
                       if (lastColumn_ != nullptr)
                           place += HCString(L", column ") + lastColumn_;
                       if (!keyColumns_.empty())
                           place += HCString(L", row ") + RowKey();
                       const std::wstring cause = e.HasDescription() ? e.Description() : e.ErrorMessage();
                       throw ComError(e.Error(), place.str() + L": " + cause, e.Source());
                   }
               });
    EndLoad();
}

void PDCOLEClass::ForEachRow(ADODB::Recordset& prmRecordset,
                             const std::function<bool(ADODB::Fields&)>& prmRow)
{
    while (!prmRecordset.EndOfFile())
    {
        if (!prmRow(prmRecordset.Fields()))
            break;
        prmRecordset.MoveNext();
    }
    // The recordset is closed only when the loop ends. An exception from a row leaves through here
    // without closing it.
    prmRecordset.Close();
}

void PDCOLEClass::AddRowObject(std::unique_ptr<PDObj> prmObjP)
{
    // A key already noted in this load is refused before the object is handed over. On the throw,
    // the unique_ptr still owns the object and frees it.
    if (loadedKeysP_ != nullptr && !loadedKeysP_->Note(CompactRowKey()))
        throw PDException(E_FAIL, HCString(L"Table ") + tableName_ + L" repeats the key " + RowKey());
    GetDatabaseP()->AddObject(prmObjP.release());
}

HCString PDCOLEClass::RowKey() const
{
    // The key is readable text such as "kbid=K-1, seqn=1". The cells are read straight from the
    // fields, so the slot cache and lastColumn_ stay as they were.
    HCString key;
    for (const wchar_t* column : keyColumns_)
    {
        if (!key.empty())
            key += L", ";
        key += column;
        key += L"=";
        try
        {
            const Variant value = fieldsP_ != nullptr ? fieldsP_->Item(column).Value() : Variant::Null();
            key += value.Type() == VT_NULL ? HCString(L"NULL") : ToText(value);
        }
        catch (const ComError&)
        {
            // A cell that cannot be read shows as "?", so the message is still built.
            key += L"?";
        }
    }
    return key;
}

namespace
{
// A value as the text of a key part; a NULL is no text any value can give.
std::string KeyPart(const Variant& prmValue)
{
    switch (prmValue.Type())
    {
    case VT_NULL:
        return std::string(1, '\x01');
    case VT_I4:
        return std::to_string(prmValue.lVal);
    case VT_BSTR:
        return BstrToUtf8(prmValue.bstrVal);
    default:
    {
        Variant text(prmValue);
        // A value with no text form gets its own marker, distinct from a NULL.
        return SUCCEEDED(text.ChangeType(VT_BSTR)) ? BstrToUtf8(text.bstrVal) : std::string(1, '\x02');
    }
    }
}
} // namespace

std::string PDCOLEClass::CompactRowKey() const
{
    std::string key;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i)
    {
        // Key parts the row has not read yet are read now, so every part is filled.
        if (!keyPartRead_[i])
            Value(keyColumns_[i]);
        if (i != 0)
            key += '\x1f';
        PDLoadedKeys::AppendPart(key, keyParts_[i]);
    }
    return key;
}

const PDCOLEClass::ColumnSlot& PDCOLEClass::Column(const wchar_t* prmColumn) const
{
    if (fieldsP_ == nullptr)
        ThrowComError(ADODB::adErrNoCurrentRecord);
    lastColumn_ = prmColumn;
    const std::size_t count = columns_.size();
    for (std::size_t k = 0; k < count; ++k)
    {
        // The search starts where the last match left off, so a row read in the same order as the
        // one before finds each column at the first probe. For example, with count 3 and
        // nextColumn_ 2, k 1 probes slot 0.
        const std::size_t i = nextColumn_ + k < count ? nextColumn_ + k : nextColumn_ + k - count;
        if (columns_[i].name == prmColumn)
        {
            // The search expects the following slot next and wraps to 0 after the last.
            nextColumn_ = i + 1 < count ? i + 1 : 0;
            return columns_[i];
        }
    }
    // On a column's first use, its field is looked up by name once and kept. keyPart stays -1
    // unless the name matches a key column.
    ColumnSlot slot{prmColumn, &fieldsP_->Item(prmColumn), -1};
    for (std::size_t i = 0; i < keyColumns_.size() && slot.keyPart < 0; ++i)
    {
        if (std::wcscmp(keyColumns_[i], prmColumn) == 0)
            slot.keyPart = static_cast<int>(i);
    }
    columns_.push_back(slot);
    // After a new slot is added, the next lookup starts again from the first slot.
    nextColumn_ = 0;
    return columns_.back();
}

Variant PDCOLEClass::Value(const wchar_t* prmColumn) const
{
    const ColumnSlot& column = Column(prmColumn);
    Variant value = column.fieldP->Value();
    // Only the first read of a key column in a row records its part; later reads return the value
    // without touching it.
    if (column.keyPart >= 0 && !keyPartRead_[column.keyPart])
    {
        keyParts_[column.keyPart] = KeyPart(value);
        keyPartRead_[column.keyPart] = true;
    }
    return value;
}

bool PDCOLEClass::TextOf(const wchar_t* prmColumn, HCString& prmText) const
{
    const ColumnSlot& column = Column(prmColumn);
    std::string_view text;
    // When the field gives no text, the Read helpers fall back to Value.
    if (!column.fieldP->TextValue(&text))
        return false;
    if (column.keyPart >= 0 && !keyPartRead_[column.keyPart])
    {
        // The part is the same UTF-8 text that KeyPart makes from a BSTR, so both read paths give
        // equal keys.
        keyParts_[column.keyPart] = text;
        keyPartRead_[column.keyPart] = true;
    }
    prmText = HCString::FromUtf8(text);
    return true;
}

HCString PDCOLEClass::ReadText(const wchar_t* prmColumn) const
{
    HCString text;
    if (TextOf(prmColumn, text))
        return text;
    // Here ToText throws when the value cannot become a BSTR. ReadTextOrEmpty leaves the
    // conversion to VariantToString instead.
    return ToText(Value(prmColumn));
}

HCString PDCOLEClass::ReadTextOrEmpty(const wchar_t* prmColumn) const
{
    HCString text;
    if (TextOf(prmColumn, text))
        return text;
    return ToTextOrEmpty(Value(prmColumn));
}

bool PDCOLEClass::ReadDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate) const
{
    HCString text;
    // prmOpenEnd is used only on the VARIANT path; text goes through TextToDate.
    return TextOf(prmColumn, text) ? TextToDate(text, prmDate) : ToDate(Value(prmColumn), prmOpenEnd, prmDate);
}

// ---- Conversion rules

HCString PDCOLEClass::ToText(const VARIANT& prmValue)
{
    return HCString(BstrToWide(Converted(prmValue, VT_BSTR).bstrVal));
}

HCString PDCOLEClass::ToTextOrEmpty(const VARIANT& prmValue)
{
    HCString text;
    VariantToString(text, prmValue);
    return text;
}

int32_t PDCOLEClass::ToInteger(const VARIANT& prmValue)
{
    return Converted(prmValue, VT_I4).lVal;
}

int16_t PDCOLEClass::ToShortInteger(const VARIANT& prmValue)
{
    return Converted(prmValue, VT_I2).iVal;
}

double PDCOLEClass::ToReal(const VARIANT& prmValue)
{
    // The converted value must also pass RequirePlantReal.
    return RequirePlantReal(Converted(prmValue, VT_R8).dblVal);
}

double PDCOLEClass::ToSingleReal(const VARIANT& prmValue)
{
    return RequirePlantReal(static_cast<double>(Converted(prmValue, VT_R4).fltVal));
}

double PDCOLEClass::ToIntegerAsReal(const VARIANT& prmValue)
{
    return static_cast<double>(ToInteger(prmValue));
}

bool PDCOLEClass::ToYesNo(const VARIANT& prmValue)
{
    // Only 10 counts as yes; 20 or any other integer is no.
    return ToInteger(prmValue) == 10;
}

bool PDCOLEClass::ToDate(const VARIANT& prmValue, bool prmOpenEnd, HCDateEx& prmDate)
{
    return VariantToDate(prmValue, prmDate, prmOpenEnd);
}

HCDateTimeEx PDCOLEClass::ToDateTime(const VARIANT& prmValue)
{
    Variant value(prmValue);
    // Only text is converted to a date first; other types go to FromVariant as they are and are
    // read as UTC.
    if (value.Type() == VT_BSTR)
        ThrowIfFailed(value.ChangeType(VT_DATE));
    HCDateTimeEx dateTime;
    dateTime.FromVariant(value, HCTimeZone::GetUTC());
    // The model has no date-time before the epoch: the epoch stands for none.
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    // A time before the epoch is clamped to the epoch.
    return dateTime < epoch ? epoch : dateTime;
}

// ---- Dates with their messages

HCDateEx PDCOLEClass::ReadRequiredDate(const wchar_t* prmColumn, bool prmOpenEnd, const wchar_t* prmText,
                                       const HCString& prmKey, bool prmPrefixed) const
{
    HCDateEx date;
    // A date that cannot be read is an error, with the optional prefix, the text and the key as
    // its message.
    if (!ReadDate(prmColumn, prmOpenEnd, date))
        throw PDException(E_FAIL, Prefixed(prmText, prmPrefixed) + prmKey);
    return date;
}

bool PDCOLEClass::ReadLoggedDate(const wchar_t* prmColumn, bool prmOpenEnd, HCDateEx& prmDate,
                                 const wchar_t* prmText, const HCString& prmKey, bool prmPrefixed) const
{
    HCDateEx date;
    if (!ReadDate(prmColumn, prmOpenEnd, date))
    {
        // The failure is logged at level 2 and prmDate keeps its value. The caller sees false.
        LogMessage(Prefixed(prmText, prmPrefixed) + prmKey, 2);
        return false;
    }
    prmDate = date;
    return true;
}

// ---- References

void PDCOLEClass::ThrowNotFound(const wchar_t* prmWhat, const HCString& prmCode, bool prmPrefixed) const
{
    // The message reads like "Unable to find ProductionCell: C1", with the class's message prefix
    // when prmPrefixed is set.
    throw PDException(E_FAIL, Prefixed(L"Unable to find ", prmPrefixed) + prmWhat + L": " + prmCode);
}

PDProductionCell* PDCOLEClass::FindProductionCell(const HCString& prmCode) const
{
    // Consecutive rows naming the same cell skip the database lookup. The 0 fills the
    // sequence-number part that cells do not have.
    return lastCell_.Find(prmCode, 0, [&] { return GetDatabaseP()->FindProductionCell(prmCode); });
}

PDItem* PDCOLEClass::FindItem(const HCString& prmCode) const
{
    return lastItem_.Find(prmCode, 0, [&] { return GetDatabaseP()->FindItem(prmCode); });
}

PDKanban* PDCOLEClass::FindKanban(const HCString& prmKanbanId, uint32_t prmSeqNo) const
{
    return lastKanban_.Find(prmKanbanId, prmSeqNo,
                            [&] { return GetDatabaseP()->FindKanban(prmKanbanId, prmSeqNo); });
}

PDProductionCell* PDCOLEClass::RequireProductionCell(const HCString& prmCode) const
{
    return Require(FindProductionCell(prmCode), L"ProductionCell", prmCode);
}

PDCalendar* PDCOLEClass::RequireCalendar(const HCString& prmCode) const
{
    // Calendars go to the database every time; only cells, items and kanbans remember their last
    // lookup.
    return Require(GetDatabaseP()->FindCalendar(prmCode), L"Calendar", prmCode);
}

PDItem* PDCOLEClass::RequireItem(const HCString& prmCode, const wchar_t* prmWhat, bool prmPrefixed) const
{
    return Require(FindItem(prmCode), prmWhat, prmCode, prmPrefixed);
}

HCString PDCOLEClass::Prefixed(const wchar_t* prmText, bool prmPrefixed) const
{
    // Without prmPrefixed the text is used bare.
    return prmPrefixed ? messagePrefix_ + prmText : HCString(prmText);
}
