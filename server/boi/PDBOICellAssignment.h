#pragma once
// Loads the items assigned to the production cells and follows their change list. A deleted
// assignment stays in its cell's list, removed; an insert of its key makes it active again. An
// insert naming an item the model lacks loads the item from the ERP; one the ERP does not know
// either is PDException 0x800C0103 with the code, before anything is made.
#include "boi/PDBOIClass.h"

class PDBOICellAssignment : public PDBOIClass
{
public:
    PDBOICellAssignment(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
