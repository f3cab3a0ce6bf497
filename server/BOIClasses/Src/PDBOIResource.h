#pragma once
// Loads the staffing of the production cells.
#include "PDBOIClass.h"

class PDBOIResource : public PDBOIClass
{
public:
    PDBOIResource(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
};
