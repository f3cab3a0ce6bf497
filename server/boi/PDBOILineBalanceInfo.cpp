/*
 * Turns the ERP's line-balance records into PDLineBalanceInfo objects tied to a production cell
 * and, where the record names one, an item. LoadRecord reads every field, applies the multi-model
 * rule, and only then creates the object. GetNetListPlan describes the change list with its
 * three-part key of cell, item and lbid. ApplyNotification finds the cell, refuses an itemless key
 * on a multi-model cell, and passes a key matcher, an initializer, a field updater and a re-sort
 * of the cell's list to ApplyCellListChange.
 */
#include "boi/PDBOILineBalanceInfo.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#include "erp/dispids/LineBalanceInfo.h"

namespace D = ErpDispid;

// The source name handed, together with line numbers, to FindNotifiedCell and ApplyCellListChange.
#define PD_SOURCE L"BOIClasses/Src/PDBOILineBalanceInfo"

namespace
{
// Builds the exception text from the cell code and the id; for example, cell "C1" and id "A" give
// "C1||A".
HCString ItemlessKey(const HCString& prmCellCode, const HCString& prmId)
{
    return HCString::Formatted(L"%s||%s", prmCellCode.c_str(), prmId.c_str());
}
} // namespace

PDBOILineBalanceInfo::PDBOILineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager",
                 D::LineBalanceInfo::BusComponent, D::LineBalanceInfo::Load, D::LineBalanceInfo::End)
{
}

PDObj* PDBOILineBalanceInfo::NewObject(const bool& prmReuse)
{
    return MakeObject<PDLineBalanceInfo>(prmReuse);
}

std::vector<Variant> PDBOILineBalanceInfo::QueryArguments() const
{
    // Lower and upper bounds for cell, item and lbid, with widths 9, 47 and 5, the same widths as
    // the TextRange entries in the change-list plan.
    return {Variant(L""), Variant(Zs(9)), Variant(L""), Variant(Zs(47)), Variant(L""), Variant(Zs(5))};
}

void PDBOILineBalanceInfo::LoadRecord(IDispatch* prmRecordP)
{
    PDProductionCell* cellP =
        RequireProductionCell(PDBOIDispatch::Text(prmRecordP, D::LineBalanceInfo::cell));
    const HCString itemCode = PDBOIDispatch::Text(prmRecordP, D::LineBalanceInfo::item);
    // An empty item code leaves the line balance without an item; RequireItem is called only when
    // the record names an item.
    PDItem* itemP = itemCode.empty() ? nullptr : RequireItem(itemCode);
    const HCString id = PDBOIDispatch::Text(prmRecordP, D::LineBalanceInfo::lbid);
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, D::LineBalanceInfo::efdt);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, D::LineBalanceInfo::exdt);
    const bool isDefault = ReadYesNo(prmRecordP, D::LineBalanceInfo::dflb);
    const HCDouble takt(PDBOIDispatch::Real(prmRecordP, D::LineBalanceInfo::takt));
    const HCDouble cycle(PDBOIDispatch::Real(prmRecordP, D::LineBalanceInfo::cycl));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, D::LineBalanceInfo::tunt);
    const int32_t operators = PDBOIDispatch::Long(prmRecordP, D::LineBalanceInfo::nofp);
    // On a multi-model cell a line balance serves one item.
    if (cellP->GetProductionCellType() == PD_MULTI_MODEL_CELL && itemP == nullptr)
        throw PDException(PD_E_LINE_BALANCE_WITHOUT_ITEM, ItemlessKey(cellP->GetCellId(), id));
    std::unique_ptr<PDLineBalanceInfo> lineBalanceP = NewRecordObject<PDLineBalanceInfo>();
    lineBalanceP->SetProductionCellP(cellP);
    lineBalanceP->SetItemP(itemP);
    lineBalanceP->SetLineBalanceId(id);
    lineBalanceP->SetEffectiveDate(effective);
    lineBalanceP->SetExpiryDate(expiry);
    lineBalanceP->SetDefault(isDefault);
    lineBalanceP->SetTaktTime(takt);
    lineBalanceP->SetCycleTime(cycle);
    lineBalanceP->SetTimeUnit(timeUnit);
    lineBalanceP->SetNumberOfOperators(static_cast<uint32_t>(operators));
    AddRecordObject(std::move(lineBalanceP));
}

const PDBOIClass::NetListPlan* PDBOILineBalanceInfo::GetNetListPlan() const
{
    // dflb is carried as a Long rather than a yes/no value, so the update compares its number
    // itself. Both dates are optional.
    static const NetListPlan plan{L"kvpcd005",
                                  D::LineBalanceInfo::ChangeList,
                                  D::LineBalanceInfo::RowAction,
                                  D::LineBalanceInfo::RowCompanion,
                                  {TextRange(L"cell", 9), TextRange(L"item", 47), TextRange(L"lbid", 5)},
                                  {{L"cell", D::LineBalanceInfo::cell},
                                   {L"item", D::LineBalanceInfo::item},
                                   {L"lbid", D::LineBalanceInfo::lbid}},
                                  {{L"efdt", D::LineBalanceInfo::efdt, ColumnType::OptionalDate},
                                   {L"exdt", D::LineBalanceInfo::exdt, ColumnType::OptionalDate},
                                   {L"dflb", D::LineBalanceInfo::dflb, ColumnType::Long},
                                   {L"takt", D::LineBalanceInfo::takt, ColumnType::Real},
                                   {L"cycl", D::LineBalanceInfo::cycl, ColumnType::Real},
                                   {L"tunt", D::LineBalanceInfo::tunt, ColumnType::Long},
                                   {L"nofp", D::LineBalanceInfo::nofp, ColumnType::Long}}};
    return &plan;
}

void PDBOILineBalanceInfo::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCString itemCode = FieldText(keys, L"item");
    const HCString id = FieldText(keys, L"lbid");
    PDProductionCell* cellP = FindNotifiedCell(*prmNotificationP, PD_SOURCE, __LINE__);
    // Without the cell nothing is applied; FindNotifiedCell receives the source and line for its
    // own log.
    if (cellP == nullptr)
        return;
    // Without item it would stand for the first line balance of the id, of whatever item.
    if (itemCode.empty() && cellP->GetProductionCellType() == PD_MULTI_MODEL_CELL)
        throw PDException(PD_E_LINE_BALANCE_WITHOUT_ITEM, ItemlessKey(cellP->GetCellId(), id));
    // With an item code only a line balance of that item; without, the first of the id.
    const auto ofKey = [&](const PDLineBalanceInfo* prmLineBalanceP)
    {
        // The line-balance id must always match. A line balance with no item never matches a
        // non-empty item code.
        if (prmLineBalanceP->GetLineBalanceId() != id)
            return false;
        const PDItem* itemP = prmLineBalanceP->GetItemP();
        return itemCode.empty() || (itemP != nullptr && itemP->GetCode() == itemCode);
    };
    // Receives the cell, its line-balance list and the matcher, then three callbacks: one fills a
    // new entry, one updates values and reports whether anything changed, and one re-sorts the
    // cell's list.
    ApplyCellListChange<PDLineBalanceInfo>(
        *prmNotificationP, cellP, cellP->GetLineBalancePV(), ofKey,
        [&](PDLineBalanceInfo& prmLineBalance)
        {
            // FindOrLoadItem may fetch the item from the ERP, so a new line balance can name an
            // item the model did not hold yet.
            prmLineBalance.SetItemP(itemCode.empty() ? nullptr : FindOrLoadItem(itemCode));
            prmLineBalance.SetLineBalanceId(id);
        },
        [&](PDLineBalanceInfo& prmLineBalance)
        {
            bool changed = false;
            if (prmNotificationP->HasValueField(L"dflb"))
                changed |= prmLineBalance.SetDefault(FieldLong(values, L"dflb") == 10);
            if (prmNotificationP->HasValueField(L"takt"))
            {
                const HCDouble takt(FieldReal(values, L"takt"));
                // Differs is checked before the set because only the comparison reports a change;
                // SetTaktTime's return value is not used.
                changed |= Differs(prmLineBalance.GetTaktTime(), takt);
                prmLineBalance.SetTaktTime(takt);
            }
            if (prmNotificationP->HasValueField(L"cycl"))
            {
                const HCDouble cycle(FieldReal(values, L"cycl"));
                changed |= Differs(prmLineBalance.GetCycleTime(), cycle);
                prmLineBalance.SetCycleTime(cycle);
            }
            if (prmNotificationP->HasValueField(L"tunt"))
                changed |= prmLineBalance.SetTimeUnit(FieldLong(values, L"tunt"));
            if (prmNotificationP->HasValueField(L"nofp"))
                changed |=
                    prmLineBalance.SetNumberOfOperators(static_cast<uint32_t>(FieldLong(values, L"nofp")));
            // This result reports to ApplyCellListChange whether any value actually moved.
            return changed;
        },
        [&]() { cellP->SortLineBalances(); }, PD_SOURCE, __LINE__);
}
