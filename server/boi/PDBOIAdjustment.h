#pragma once
// Loads the capacity adjustments of the cells' days inside the time fences around the board date and
// follows their change list. A cell's day has one adjustment: a deleted one stays in the cell's list,
// removed, and an insert of its day makes it active again.
#include "boi/PDBOIClass.h"

class PDBOIAdjustment : public PDBOIClass
{
public:
    PDBOIAdjustment(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    // An insert for a cell the model lacks is PDException 0x800C0101 with the cell code, before
    // anything is made.
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void BeginLoad() override;
    const NetListPlan* GetNetListPlan() const override;

private:
    HCDateEx windowStart_;
    HCDateEx windowEnd_;
};
