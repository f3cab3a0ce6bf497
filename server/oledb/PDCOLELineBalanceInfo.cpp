/*
 * Builds one PDLineBalanceInfo per row, keyed by cell, item and line-balance id. Each row must
 * name a production cell that is already loaded. On a multi-model cell the row must also name a
 * loaded item, or it throws PD_E_ITEM_NOT_FOUND. The cell is not set during LoadRow: it is passed
 * to AddRowObject, and LinkRowObject sets it later.
 */
#include "oledb/PDCOLELineBalanceInfo.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"

PDCOLELineBalanceInfo::PDCOLELineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"lineBalanceInfo", L"TODO")
{
    SetKeyColumns({L"cell", L"item", L"lbid"});
    SetMessagePrefix(L"Error loading Line Balance Info, ");
}

PDObj* PDCOLELineBalanceInfo::NewObject(const bool& prmReuse)
{
    return MakeObject<PDLineBalanceInfo>(prmReuse);
}

PDCOLEClass::RowResult PDCOLELineBalanceInfo::LoadRow()
{
    std::unique_ptr<PDLineBalanceInfo> lineBalanceP = NewRowObject<PDLineBalanceInfo>();
    PDProductionCell* cellP = RequireProductionCell(ReadText(L"cell"));
    // A mixed-model cell's line balances serve every item: its item column is not read at all.
    PDItem* itemP = nullptr;
    if (cellP->GetProductionCellType() == PD_MULTI_MODEL_CELL)
    {
        const HCString itemCode = ReadText(L"item");
        itemP = FindItem(itemCode);
        if (itemP == nullptr)
            throw PDException(PD_E_ITEM_NOT_FOUND, itemCode);
    }
    const HCString id = ReadText(L"lbid");
    lineBalanceP->SetLineBalanceId(id);
    // The line-balance id is passed so that a failed date conversion names the row.
    ReadOptionalDate(L"efdt", false, *lineBalanceP, &PDLineBalanceInfo::SetEffectiveDate,
                     L"Unable to convert Start Date:", id, true);
    ReadOptionalDate(L"exdt", true, *lineBalanceP, &PDLineBalanceInfo::SetExpiryDate,
                     L"Unable to convert End Date :", id, false);
    lineBalanceP->SetDefault(ReadYesNo(L"dflb"));
    lineBalanceP->SetTaktTime(ReadSingleReal(L"takt"));
    lineBalanceP->SetCycleTime(ReadSingleReal(L"cycl"));
    lineBalanceP->SetTimeUnit(ReadInteger(L"tunt"));
    lineBalanceP->SetNumberOfOperators(static_cast<uint32_t>(ReadInteger(L"nofp")));
    // The item stays null for every cell type other than multi-model.
    lineBalanceP->SetItemP(itemP);
    AddRowObject(std::move(lineBalanceP), {cellP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLELineBalanceInfo::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    // firstP is the cell, the only link that LoadRow passes to AddRowObject.
    static_cast<PDLineBalanceInfo&>(prmObj).SetProductionCellP(
        static_cast<PDProductionCell*>(prmLinks.firstP));
}
