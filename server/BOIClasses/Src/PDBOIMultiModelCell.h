#pragma once
// Loads the ERP cells of type 20 as multi-model cells.
#include "PDBOICellLoader.h"
#include "PDMultiModelCell.h"

class PDBOIMultiModelCell : public PDBOICellLoader<PDMultiModelCell, PD_MULTI_MODEL_CELL>
{
public:
    using PDBOICellLoader::PDBOICellLoader;
};
