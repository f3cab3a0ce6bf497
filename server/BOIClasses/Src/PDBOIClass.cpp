/*
 * Implements the machinery the loaders share. Initialize creates the manager component. The load
 * loop hands over the BusComponent, runs the subclass's query and feeds each enumerated record to
 * LoadRecord, between the BeginLoad and EndLoad hooks. Conversion helpers turn record fields into
 * dates, mapping absent values to open bounds or to the epoch. The Require helpers look partners
 * up in the database and raise a coded PDException when one is missing, so a record fails before
 * its object is built. GetTimeWindow derives the load window from the TimeHorizon settings.
 */
#include "PDBOIClass.h"

#include "PDBOIDatabase.h"
#include "PDBOIIterator.h"
#include "PDCalendar.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDItem.h"
#include "PDMeta.h"
#include "PDObj.h"
#include "PDProductionCell.h"
#include "PDSalesOrder.h"

PDBOIClass::PDBOIClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmProgId, DISPID prmBusComponentId,
                       DISPID prmQueryId, DISPID prmEndId)
    : PDClass(prmMetaP, prmClsId), progId_(prmProgId), busComponentId_(prmBusComponentId),
      queryId_(prmQueryId), endId_(prmEndId)
{
}

void PDBOIClass::Initialize()
{
    // managerP_ stays empty until this runs, and every load and fetch calls through it, so
    // Initialize must come first.
    PDBOIDispatch::CreateComponent(progId_, managerP_);
}

PDBOIDatabase* PDBOIClass::GetBOIDatabaseP() const
{
    // This is null when the database is not a PDBOIDatabase; callers then hand an empty
    // BusComponent or a null converter.
    return dynamic_cast<PDBOIDatabase*>(GetDatabaseP());
}

void PDBOIClass::HandBusComponent() const
{
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    const HCString busComponent = databaseP != nullptr ? databaseP->GetBusComponent() : HCString();
    PDBOIDispatch::Call(managerP_.get(), busComponentId_, {Variant(busComponent.str())});
}

ComPtr<IDispatch> PDBOIClass::FetchRecord(DISPID prmId, const std::vector<Variant>& prmKey) const
{
    // The BusComponent is handed again before every single fetch, not only at load time.
    HandBusComponent();
    return PDBOIDispatch::Object(managerP_.get(), prmId, prmKey);
}

HCString PDBOIClass::KeyText(const HCString& prmKanbanId, int32_t prmSeqNo)
{
    return HCString::Formatted(L"%s:%d", prmKanbanId.c_str(), static_cast<int>(prmSeqNo));
}

void PDBOIClass::LoadAllObjects()
{
    // BeginLoad runs before the BusComponent is handed and before QueryArguments, so a subclass
    // can prepare state that its query needs, as the completed-schedule loader does with its board
    // date and converter.
    BeginLoad();
    HandBusComponent();
    const ComPtr<IDispatch> enumerationP = PDBOIDispatch::Object(managerP_.get(), queryId_, QueryArguments());
    ForEachElement(PDBOIDispatch::Required(enumerationP),
                   [this](IDispatch* prmRecordP) { LoadRecord(prmRecordP); });
    // The end-of-read call and EndLoad are reached only when every record has loaded; an exception
    // from LoadRecord leaves both unrun.
    PDBOIDispatch::Call(managerP_.get(), endId_);
    EndLoad();
}

void PDBOIClass::ForEachElement(IDispatch* prmEnumerationP, const std::function<void(IDispatch*)>& prmElement)
{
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
    // The object is handed over only after its record has been fully read and checked, so a record
    // that throws earlier is freed by its unique_ptr.
    GetDatabaseP()->AddObject(prmObjP.release());
}

// ---- Conversions

HCDateEx PDBOIClass::ToDate(const HCString& prmText)
{
    HCDateEx date;
    // The result of FromString is not checked; callers judge the date with IsValid and
    // GetDayNumber.
    date.FromString(prmText, L"%Y-%m-%d");
    return date;
}

HCDateEx PDBOIClass::ReadDate(IDispatch* prmRecordP, DISPID prmId)
{
    return ToDate(PDBOIDispatch::Text(prmRecordP, prmId));
}

HCDateEx PDBOIClass::ReadEffectiveDate(IDispatch* prmRecordP, DISPID prmId)
{
    const HCDateEx date = ReadDate(prmRecordP, prmId);
    // Both an invalid date and day number 0 count as no date, giving HCDateEx::minimum here and
    // HCDateEx::maximum in ReadExpiryDate.
    return !date.IsValid() || date.GetDayNumber() == 0 ? HCDateEx::minimum : date;
}

HCDateEx PDBOIClass::ReadExpiryDate(IDispatch* prmRecordP, DISPID prmId)
{
    const HCDateEx date = ReadDate(prmRecordP, prmId);
    return !date.IsValid() || date.GetDayNumber() == 0 ? HCDateEx::maximum : date;
}

HCDateTimeEx PDBOIClass::ReadDateTime(IDispatch* prmRecordP, DISPID prmId) const
{
    HCDateTimeEx epoch;
    // The epoch is fetched first so that the exception path and both checks below can return it.
    GetEpochDateTime(epoch);
    try
    {
        const ComPtr<IDispatch> dateP = PDBOIDispatch::Object(prmRecordP, prmId);
        const PDBOIDatabase* databaseP = GetBOIDatabaseP();
        const HCString text = PDBOIDateConverter::ToText(
            databaseP != nullptr ? databaseP->GetDateConverterP() : nullptr, PDBOIDispatch::Required(dateP));
        HCDateTimeEx dateTime;
        // The converter's text is parsed in the slash form as UTC, not in the dash form that
        // ToDate reads.
        if (!dateTime.FromString(text, L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()) || dateTime < epoch)
            return epoch;
        return dateTime;
    }
    catch (const ComError&)
    {
        // The absent date-time: a release or completion the ERP cannot tell is none.
        return epoch;
    }
}

// ---- Partners

PDProductionCell* PDBOIClass::RequireProductionCell(const HCString& prmCode) const
{
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(prmCode);
    if (cellP == nullptr)
        throw PDException(PD_E_CELL_NOT_FOUND, prmCode);
    return cellP;
}

PDItem* PDBOIClass::RequireItem(const HCString& prmCode) const
{
    PDItem* itemP = GetDatabaseP()->FindItem(prmCode);
    if (itemP == nullptr)
        throw PDException(PD_E_ITEM_NOT_FOUND, prmCode);
    return itemP;
}

PDCalendar* PDBOIClass::RequireCalendar(const HCString& prmCode) const
{
    PDCalendar* calendarP = GetDatabaseP()->FindCalendar(prmCode);
    if (calendarP == nullptr)
        throw PDException(PD_E_CALENDAR_NOT_FOUND, prmCode);
    return calendarP;
}

PDSalesOrder* PDBOIClass::ReadSalesOrder(IDispatch* prmRecordP, DISPID prmOrderId, DISPID prmPositionId) const
{
    const HCString orderNumber = PDBOIDispatch::Text(prmRecordP, prmOrderId);
    if (orderNumber.empty())
        return nullptr;
    const int32_t position = PDBOIDispatch::Long(prmRecordP, prmPositionId);
    PDSalesOrder* salesOrderP = GetDatabaseP()->FindSalesOrder(orderNumber, position);
    if (salesOrderP == nullptr)
        throw PDException(PD_E_SALES_ORDER_NOT_FOUND, KeyText(orderNumber, position));
    return salesOrderP;
}

void PDBOIClass::GetTimeWindow(HCDateEx& prmStart, HCDateEx& prmEnd) const
{
    const PDMeta* metaP = GetMetaP();
    const long backDays =
        metaP != nullptr ? metaP->GetSetting(L"TimeHorizon", L"BackTimeFence", L"").AsLong() : 0;
    const long frontDays =
        metaP != nullptr ? metaP->GetSetting(L"TimeHorizon", L"FrontTimeFence", L"").AsLong() : 0;
    HCDateEx boardDate;
    GetCurrentDate(boardDate);
    // With board day number 1000, BackTimeFence 7 and FrontTimeFence 14, the window runs from day
    // 993 to day 1014.
    prmStart = HCDateEx::FromDayNumber(boardDate.GetDayNumber() - static_cast<int32_t>(backDays));
    prmEnd = HCDateEx::FromDayNumber(boardDate.GetDayNumber() + static_cast<int32_t>(frontDays));
}
