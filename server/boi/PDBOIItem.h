#pragma once
// Loads the items and builds the item index; loads a single item on demand for a kanban that names
// an item the model lacks. Follows the items' change list; the item index stays in code order.
#include "boi/PDBOIClass.h"

class PDBOIItem : public PDBOIClass
{
public:
    PDBOIItem(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

    // The item of the code from its ERP record, added to the database and the item index (kept in
    // code order). No record: PDException 0x800C0103 with the code, and nothing is added. The record
    // is read before the item is made, so a failing read adds nothing either.
    void LoadItem(const HCString& prmCode);

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
    const NetListPlan* GetNetListPlan() const override;

private:
    // A new item of the code in the database and in the item index, in code order.
    PDItem* AddIndexedItem(const HCString& prmCode);
};
