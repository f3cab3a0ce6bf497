#pragma once
// Loads the ERP cells of type 10 as mixed-model cells.
#include "boi/PDBOICellLoader.h"
#include "model/PDMixedModelCell.h"

class PDBOIMixedModelCell : public PDBOICellLoader<PDMixedModelCell, PD_MIXED_MODEL_CELL>
{
public:
    using PDBOICellLoader::PDBOICellLoader;
};
