#pragma once
// Loads the ERP cells of type 20 as multi-model cells.
#include "boi/PDBOICellLoader.h"
#include "model/PDMultiModelCell.h"

class PDBOIMultiModelCell : public PDBOICellLoader<PDMultiModelCell, PD_MULTI_MODEL_CELL>
{
public:
    using PDBOICellLoader::PDBOICellLoader;
};
