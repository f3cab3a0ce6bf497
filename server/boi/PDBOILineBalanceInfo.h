#pragma once
// Loads the line balances of the production cells; on a multi-model cell every line balance
// belongs to an item. Follows their change list: a change of a value moves the cell's change stamp,
// and the cell's list is sorted again. A deleted line balance stays in its cell's list, removed; an
// insert of its key makes it active again. An insert naming an item the model lacks loads the item
// from the ERP (0x800C0103 when the ERP does not know it either); a notification without item for
// a multi-model cell is refused as the load refuses such a record (0x800C0127). Both before
// anything is made.
#include "boi/PDBOIClass.h"

class PDBOILineBalanceInfo : public PDBOIClass
{
public:
    PDBOILineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
