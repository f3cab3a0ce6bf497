/*
 * Loads line-balance records. Each is tied to a production cell and, optionally, an item, and
 * carries effective and expiry dates, a default flag, takt and cycle times with their unit, and an
 * operator count. Every field is read and every partner found before the object is made, so a
 * failing record leaves nothing behind.
 */
#include "PDBOILineBalanceInfo.h"

#include "PDErrorCode.h"
#include "PDException.h"
#include "PDLineBalanceInfo.h"
#include "PDProductionCell.h"

PDBOILineBalanceInfo::PDBOILineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager", 115, 101, 121)
{
}

PDObj* PDBOILineBalanceInfo::NewObject(const bool& prmReuse)
{
    return MakeObject<PDLineBalanceInfo>(prmReuse);
}

std::vector<Variant> PDBOILineBalanceInfo::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(9)), Variant(L""), Variant(Zs(47)), Variant(L""), Variant(Zs(5))};
}

void PDBOILineBalanceInfo::LoadRecord(IDispatch* prmRecordP)
{
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, 151));
    const HCString itemCode = PDBOIDispatch::Text(prmRecordP, 125);
    // An empty item code leaves the line balance without an item; a non-empty code must name a
    // known item or the record raises.
    PDItem* itemP = itemCode.empty() ? nullptr : RequireItem(itemCode);
    const HCString id = PDBOIDispatch::Text(prmRecordP, 108);
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, 130);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, 127);
    const bool isDefault = ReadYesNo(prmRecordP, 135);
    const HCDouble takt(PDBOIDispatch::Real(prmRecordP, 147));
    const HCDouble cycle(PDBOIDispatch::Real(prmRecordP, 122));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, 128);
    const int32_t operators = PDBOIDispatch::Long(prmRecordP, 123);
    // On a multi-model cell a line balance serves one item.
    if (cellP->GetProductionCellType() == PD_MULTI_MODEL_CELL && itemP == nullptr)
        throw PDException(PD_E_LINE_BALANCE_WITHOUT_ITEM,
                          HCString::Formatted(L"%s||%s", cellP->GetCellId().c_str(), id.c_str()));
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
