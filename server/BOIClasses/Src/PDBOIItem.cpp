/*
 * Loads items from the ERP item manager, in bulk or one at a time, and keeps them current through
 * change notifications. ItemFields reads the fields other than the code once, so the bulk load and
 * the single fetch share one mapping. A notification update instead sets only the fields the
 * notification carries. The item index is built at the end of a bulk load. Items added later go
 * into it one at a time, or the index is built when it does not exist yet.
 */
#include "PDBOIItem.h"

#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDItem.h"

#define PD_SOURCE L"BOIClasses/Src/PDBOIItem"

namespace
{
// The fields of an item record besides its code, read before the item is made.
struct ItemFields
{
    HCString description;
    int32_t itemType;
    HCString warehouse;
    double leadTime;
    int32_t leadTimeUnit;

    explicit ItemFields(IDispatch* prmRecordP)
        : description(PDBOIDispatch::Text(prmRecordP, 173)), itemType(PDBOIDispatch::Long(prmRecordP, 116)),
          warehouse(PDBOIDispatch::Text(prmRecordP, 166)), leadTime(PDBOIDispatch::Real(prmRecordP, 169)),
          leadTimeUnit(PDBOIDispatch::Long(prmRecordP, 151))
    {
    }
    void SetOn(PDItem& prmItem) const
    {
        prmItem.SetDescription(description);
        prmItem.SetItemType(itemType);
        prmItem.SetWarehouse(warehouse);
        prmItem.SetLeadTime(HCDouble(leadTime));
        prmItem.SetLeadTimeUnit(leadTimeUnit);
    }
};
} // namespace

PDBOIItem::PDBOIItem(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpsmItems.ItemsManager", 114, 133, 120)
{
}

PDObj* PDBOIItem::NewObject(const bool& prmReuse)
{
    return MakeObject<PDItem>(prmReuse);
}

std::vector<Variant> PDBOIItem::QueryArguments() const
{
    // Zs(47) matches the 47-letter item range in the net-list plan below.
    return {Variant(L""), Variant(Zs(47)), Variant(int32_t{1})};
}

void PDBOIItem::LoadRecord(IDispatch* prmRecordP)
{
    const HCString code = PDBOIDispatch::Text(prmRecordP, 144);
    const ItemFields fields(prmRecordP);
    std::unique_ptr<PDItem> itemP = NewRecordObject<PDItem>();
    itemP->SetCode(code);
    fields.SetOn(*itemP);
    AddRecordObject(std::move(itemP));
}

void PDBOIItem::EndLoad()
{
    // The index is built once, over every item loaded, rather than once per record.
    GetDatabaseP()->BuildItemIndex(this);
}

void PDBOIItem::LoadItem(const HCString& prmCode)
{
    // FetchRecord hands the BusComponent before it asks for the single record; a null result means
    // the ERP has no such item.
    const ComPtr<IDispatch> recordP = FetchRecord(102, {Variant(prmCode.str())});
    if (!recordP)
        throw PDException(PD_E_ITEM_NOT_FOUND, prmCode);
    const ItemFields fields(recordP.get());
    // The caller's code, not the ERP's text: the caller looks the item up by it.
    fields.SetOn(*AddIndexedItem(prmCode));
}

PDItem* PDBOIItem::AddIndexedItem(const HCString& prmCode)
{
    std::unique_ptr<PDItem> newP = NewRecordObject<PDItem>();
    PDItem* itemP = newP.get();
    itemP->SetCode(prmCode);
    PDDatabase* databaseP = GetDatabaseP();
    AddRecordObject(std::move(newP));
    // If IndexItem fails while no index exists, none has been built yet, so one is built over all
    // items of this class, the new one included.
    if (!databaseP->IndexItem(itemP) && databaseP->GetItemIndexP() == nullptr)
        databaseP->BuildItemIndex(this);
    return itemP;
}

const PDBOIClass::NetListPlan* PDBOIItem::GetNetListPlan() const
{
    // The column dispids here are the same ones that ItemFields and LoadRecord read (item 144,
    // dsca 173, kitm 116, cwar 166, ldtm 169, tunt 151), so a change to a field must be made in
    // both places.
    static const NetListPlan plan{L"kvpsm001",
                                  131,
                                  147,
                                  176,
                                  {TextRange(L"item", 47), {L"icty", L"20", L"20"}},
                                  {{L"item", 144}},
                                  {{L"dsca", 173},
                                   {L"kitm", 116, ColumnType::Long},
                                   {L"cwar", 166},
                                   {L"ldtm", 169, ColumnType::Real},
                                   {L"tunt", 151, ColumnType::Long}}};
    return &plan;
}

void PDBOIItem::ApplyNotification(PDNotification* prmNotificationP)
{
    const HCString code = FieldText(prmNotificationP->GetKeyFields(), L"item");
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    PDDatabase* databaseP = GetDatabaseP();
    // On removal the item leaves the index before the database removes the object, so no index
    // entry is left pointing at it.
    ApplyChange(*prmNotificationP, {.find = [&]() -> PDObj* { return databaseP->FindItem(code); },
                                    .create = [&]() -> PDObj* { return AddIndexedItem(code); },
                                    .remove =
                                        [&](PDObj& prmObj)
                                    {
                                        databaseP->UnindexItem(code);
                                        databaseP->RemoveObject(&prmObj);
                                    },
                                    .update =
                                        [&](PDObj& prmObj)
                                    {
                                        auto& item = static_cast<PDItem&>(prmObj);
                                        // Only the fields the notification carries are changed; a
                                        // field it lacks keeps the item's current value.
                                        if (prmNotificationP->HasValueField(L"dsca"))
                                            item.SetDescription(FieldText(values, L"dsca"));
                                        if (prmNotificationP->HasValueField(L"kitm"))
                                            item.SetItemType(FieldLong(values, L"kitm"));
                                        if (prmNotificationP->HasValueField(L"cwar"))
                                            item.SetWarehouse(FieldText(values, L"cwar"));
                                        if (prmNotificationP->HasValueField(L"ldtm"))
                                            item.SetLeadTime(HCDouble(FieldReal(values, L"ldtm")));
                                        if (prmNotificationP->HasValueField(L"tunt"))
                                            item.SetLeadTimeUnit(FieldLong(values, L"tunt"));
                                    },
                                    .followUp = nullptr,
                                    .source = PD_SOURCE,
                                    .missingLine = __LINE__,
                                    .defaultLine = __LINE__});
}
