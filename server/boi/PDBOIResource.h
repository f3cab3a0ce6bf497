#pragma once
// Loads the staffing of the production cells and follows its change list: a change of a value moves
// the cell's change stamp, and the cell's list is sorted again. A deleted record stays in its cell's
// list, removed; an insert of its key makes it active again.
#include "boi/PDBOIClass.h"

class PDBOIResource : public PDBOIClass
{
public:
    PDBOIResource(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
