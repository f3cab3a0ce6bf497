/*
 * Maps each row of the item table to a PDItem keyed by the item column. When the load ends, it
 * hands this loader to the database, which builds the item index from it.
 */
#include "oledb/PDCOLEItem.h"

#include "model/PDDatabase.h"
#include "model/PDItem.h"

PDCOLEItem::PDCOLEItem(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"Item", L"RWUser.PsmGenItems")
{
    SetKeyColumns({L"item"});
}

PDObj* PDCOLEItem::NewObject(const bool& prmReuse)
{
    return MakeObject<PDItem>(prmReuse);
}

PDCOLEClass::RowResult PDCOLEItem::LoadRow()
{
    std::unique_ptr<PDItem> itemP = NewRowObject<PDItem>();
    itemP->SetCode(ReadText(L"item"));
    // A missing description is read as empty and does not fail the row.
    itemP->SetDescription(ReadTextOrEmpty(L"dsca"));
    itemP->SetItemType(ReadInteger(L"kitm"));
    itemP->SetWarehouse(ReadText(L"cwar"));
    itemP->SetLeadTime(ReadIntegerAsReal(L"ldtm"));
    itemP->SetLeadTimeUnit(ReadInteger(L"tunt"));
    AddRowObject(std::move(itemP));
    return PD_COLE_NEXT_ROW;
}

void PDCOLEItem::EndLoad()
{
    GetDatabaseP()->BuildItemIndex(this);
}
