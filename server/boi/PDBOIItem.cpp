/*
 * Turns the ERP's item records into PDItem objects and keeps the database's item index in step
 * with them. A bulk load calls LoadRecord once per record and then EndLoad, which builds the index
 * once over every loaded item. LoadItem fetches one record by code on demand. ApplyNotification
 * applies change-list rows keyed by "item"; like LoadItem, it creates items through
 * AddIndexedItem, so an item added after the bulk load is indexed at once. ItemFields reads every
 * non-key value before any item exists.
 */
#include "boi/PDBOIItem.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"

#include "erp/dispids/Items.h"

namespace D = ErpDispid;

// The source name handed to ApplyChange, together with line numbers, for its log messages.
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

    // The five values are read in member order; the first read that throws ends construction
    // before any PDItem is made.
    explicit ItemFields(IDispatch* prmRecordP)
        : description(PDBOIDispatch::Text(prmRecordP, D::Items::dsca)),
          itemType(PDBOIDispatch::Long(prmRecordP, D::Items::kitm)),
          warehouse(PDBOIDispatch::Text(prmRecordP, D::Items::cwar)),
          leadTime(PDBOIDispatch::Real(prmRecordP, D::Items::ldtm)),
          leadTimeUnit(PDBOIDispatch::Long(prmRecordP, D::Items::tunt))
    {
    }
    // Writes every field except the code, which each caller sets itself because it takes the code
    // from different places.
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

// The manager name and the dispids of the business component, its load call and its end call go to
// PDBOIClass, which drives the bulk load.
PDBOIItem::PDBOIItem(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpsmItems.ItemsManager", D::Items::BusComponent, D::Items::Load,
                 D::Items::End)
{
}

PDObj* PDBOIItem::NewObject(const bool& prmReuse)
{
    return MakeObject<PDItem>(prmReuse);
}

// The bulk-load arguments: an empty lower bound and Zs(47) as the upper bound of the item code,
// the same width as TextRange(L"item", 47) in the change-list plan, then 1.
std::vector<Variant> PDBOIItem::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(47)), Variant(int32_t{1})};
}

// The code and the fields are read before NewRecordObject, so a record whose read fails leaves no
// half-filled item behind.
void PDBOIItem::LoadRecord(IDispatch* prmRecordP)
{
    const HCString code = PDBOIDispatch::Text(prmRecordP, D::Items::item);
    const ItemFields fields(prmRecordP);
    std::unique_ptr<PDItem> itemP = NewRecordObject<PDItem>();
    itemP->SetCode(code);
    fields.SetOn(*itemP);
    // Only stored here, not indexed; EndLoad indexes all items in one pass.
    AddRecordObject(std::move(itemP));
}

void PDBOIItem::EndLoad()
{
    // Runs once after the last LoadRecord, so the index is built over the complete set.
    GetDatabaseP()->BuildItemIndex(this);
}

void PDBOIItem::LoadItem(const HCString& prmCode)
{
    const ComPtr<IDispatch> recordP = FetchRecord(D::Items::Find, {Variant(prmCode.str())});
    // A missing record throws before anything is made, so the database is unchanged.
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
    // The code is set before the item reaches the database and index, because both find it by
    // code.
    itemP->SetCode(prmCode);
    PDDatabase* databaseP = GetDatabaseP();
    AddRecordObject(std::move(newP));
    // When IndexItem fails and no index exists yet, the whole index is built from this class,
    // which already holds the new item. When it fails while an index exists, nothing more is done.
    if (!databaseP->IndexItem(itemP) && databaseP->GetItemIndexP() == nullptr)
        databaseP->BuildItemIndex(this);
    return itemP;
}

const PDBOIClass::NetListPlan* PDBOIItem::GetNetListPlan() const
{
    static const NetListPlan plan{L"kvpsm001",
                                  D::Items::ChangeList,
                                  D::Items::RowAction,
                                  D::Items::RowCompanion,
                                  {TextRange(L"item", 47), {L"icty", L"20", L"20"}},
                                  {{L"item", D::Items::item}},
                                  {{L"dsca", D::Items::dsca},
                                   {L"kitm", D::Items::kitm, ColumnType::Long},
                                   {L"cwar", D::Items::cwar},
                                   {L"ldtm", D::Items::ldtm, ColumnType::Real},
                                   {L"tunt", D::Items::tunt, ColumnType::Long}}};
    // The plan is a function-local static: it is built on the first call, and the returned pointer
    // stays valid afterwards.
    return &plan;
}

void PDBOIItem::ApplyNotification(PDNotification* prmNotificationP)
{
    // The item code is taken from the key fields; find, create and remove all use this same code.
    const HCString code = FieldText(prmNotificationP->GetKeyFields(), L"item");
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    PDDatabase* databaseP = GetDatabaseP();
    ApplyChange(*prmNotificationP, {.find = [&]() -> PDObj* { return databaseP->FindItem(code); },
                                    .create = [&]() -> PDObj* { return AddIndexedItem(code); },
                                    .remove =
                                        [&](PDObj& prmObj)
                                    {
                                        // The code leaves the index before the object leaves the
                                        // database, so the index never holds a removed item.
                                        databaseP->UnindexItem(code);
                                        databaseP->RemoveObject(&prmObj);
                                    },
                                    .update =
                                        [&](PDObj& prmObj)
                                    {
                                        auto& item = static_cast<PDItem&>(prmObj);
                                        // Only the fields the notification carries are changed;
                                        // every other field keeps its current value.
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
