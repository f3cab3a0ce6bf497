#pragma once
// Loads the items assigned to the production cells.
#include "PDBOIClass.h"

class PDBOICellAssignment : public PDBOIClass
{
public:
    PDBOICellAssignment(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
};
