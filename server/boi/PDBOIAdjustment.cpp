/*
 * Loads a cell's capacity adjustments from the ERP manager for the time window fixed at the start
 * of a load, one model object per record, and follows the ERP change list. LoadRecord resolves the
 * record's cell and then reads its date, type, duration and time unit. GetNetListPlan tells the
 * base class how change rows map to keys and values. ApplyNotification finds an adjustment by its
 * cell and date, makes it active again or creates it, copies only the value fields the
 * notification carries, and sorts the cell's adjustments after an insert or delete.
 */
#include "boi/PDBOIAdjustment.h"

#include "model/PDAdjustments.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#include "erp/dispids/Adjustments.h"

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOIAdjustment"

PDBOIAdjustment::PDBOIAdjustment(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdAdjustments.AdjustmentsManager", D::Adjustments::BusComponent,
                 D::Adjustments::Load, D::Adjustments::End)
{
}

PDObj* PDBOIAdjustment::NewObject(const bool& prmReuse)
{
    return MakeObject<PDAdjustments>(prmReuse);
}

void PDBOIAdjustment::BeginLoad()
{
    // The window is kept in fields so that QueryArguments can send both of its ends as %Y-%m-%d.
    GetTimeWindow(windowStart_, windowEnd_);
}

// Four arguments: an empty text, Zs(9), then the window start and end.
std::vector<Variant> PDBOIAdjustment::QueryArguments() const
{
    // The ERP's answer to the bounds decides: the records are not compared with the window.
    return {Variant(L""), Variant(Zs(9)), Variant(windowStart_.AsString(L"%Y-%m-%d").str()),
            Variant(windowEnd_.AsString(L"%Y-%m-%d").str())};
}

void PDBOIAdjustment::LoadRecord(IDispatch* prmRecordP)
{
    // The cell is resolved before the new object exists.
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, D::Adjustments::cell));
    const HCDateEx date = ReadDate(prmRecordP, D::Adjustments::date);
    const int32_t type = PDBOIDispatch::Long(prmRecordP, D::Adjustments::adty);
    const HCDouble duration(PDBOIDispatch::Real(prmRecordP, D::Adjustments::dutn));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, D::Adjustments::tunt);
    // The object gets all five fields before AddRecordObject takes it over.
    std::unique_ptr<PDAdjustments> adjustmentP = NewRecordObject<PDAdjustments>();
    adjustmentP->SetProductionCellP(cellP);
    adjustmentP->SetDate(date);
    adjustmentP->SetAdjustmentType(type);
    adjustmentP->SetDuration(duration);
    adjustmentP->SetTimeUnit(timeUnit);
    AddRecordObject(std::move(adjustmentP));
}

const PDBOIClass::NetListPlan* PDBOIAdjustment::GetNetListPlan() const
{
    // The plan is built once and shared by every call. Its key ranges are the cell as a
    // nine-character text and the date. Key columns are read by property get, then come the three
    // value columns, and last the keys a loaded record answers.
    static const NetListPlan plan{
        L"kvpcd003",
        D::Adjustments::ChangeList,
        D::Adjustments::RowAction,
        D::Adjustments::RowCompanion,
        {TextRange(L"cell", 9), DateRange(L"date")},
        {{L"cell", D::Adjustments::RowCell, ColumnType::Text, DISPATCH_PROPERTYGET},
         {L"date", D::Adjustments::RowDate, ColumnType::Date, DISPATCH_PROPERTYGET}},
        {{L"adty", D::Adjustments::adty, ColumnType::Long},
         {L"dutn", D::Adjustments::dutn, ColumnType::Real},
         {L"tunt", D::Adjustments::tunt, ColumnType::Long}},
        {},
        false,
        // A loaded record answers its key by method.
        {{L"cell", D::Adjustments::cell}, {L"date", D::Adjustments::date, ColumnType::Date}}};
    return &plan;
}

void PDBOIAdjustment::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCString cellCode = FieldText(keys, L"cell");
    const HCDateEx date = FieldDate(keys, L"date");
    // A missing cell is a null pointer here. Only an insert makes it an error; the other actions
    // go on and find nothing.
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(cellCode);
    // Looked up before anything is made: a failed insert leaves nothing behind.
    if (cellP == nullptr && prmNotificationP->GetAction() == PD_NOTIFY_INSERT)
        throw PDException(PD_E_CELL_NOT_FOUND, cellCode);
    // The date alone matches, because only the one cell's list is searched.
    const auto ofDate = [&](const PDAdjustments* prmAdjustmentP)
    { return prmAdjustmentP->GetDate() == date; };
    ApplyChange(*prmNotificationP,
                {.find = [&]() -> PDObj* {
                     // Only active adjustments are found, and with no cell there is none.
                     return cellP != nullptr ? PDRelation::FindActive(cellP->GetAdjustmentPV(), ofDate)
                                             : nullptr;
                 },
                 .create = [&]() -> PDObj*
                 {
                     // A removed adjustment of the same day comes back instead of a second one
                     // being made, so a cell's day keeps one adjustment.
                     if (PDAdjustments* reactivatedP =
                             PDRelation::Reactivate(cellP, cellP->GetAdjustmentPV(), ofDate))
                         return reactivatedP;
                     std::unique_ptr<PDAdjustments> newP = NewRecordObject<PDAdjustments>();
                     PDAdjustments* adjustmentP = newP.get();
                     // A new adjustment carries only its key fields here.
                     adjustmentP->SetProductionCellP(cellP);
                     adjustmentP->SetDate(date);
                     AddRecordObject(std::move(newP));
                     return adjustmentP;
                 },
                 .remove = nullptr,
                 .update =
                     [&](PDObj& prmObj)
                 {
                     auto& adjustment = static_cast<PDAdjustments&>(prmObj);
                     // A field absent from the notification keeps its current value.
                     if (prmNotificationP->HasValueField(L"adty"))
                         adjustment.SetAdjustmentType(FieldLong(values, L"adty"));
                     if (prmNotificationP->HasValueField(L"dutn"))
                         adjustment.SetDuration(HCDouble(FieldReal(values, L"dutn")));
                     if (prmNotificationP->HasValueField(L"tunt"))
                         adjustment.SetTimeUnit(FieldLong(values, L"tunt"));
                 },
                 .followUp =
                     [&](int32_t prmAction)
                 {
                     // An insert or delete changes the cell's list, so it is sorted again; an
                     // update changes no key.
                     if (prmAction == PD_NOTIFY_INSERT || prmAction == PD_NOTIFY_DELETE)
                         cellP->SortAdjustments();
                 },
                 .source = PD_SOURCE,
                 .missingLine = 319,
                 .defaultLine = 335});
}
