#pragma once
// Loads the capacity adjustments of the cells' days inside the time fences around the board date.
#include "PDBOIClass.h"

class PDBOIAdjustment : public PDBOIClass
{
public:
    PDBOIAdjustment(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void BeginLoad() override;

private:
    HCDateEx windowStart_;
    HCDateEx windowEnd_;
};
