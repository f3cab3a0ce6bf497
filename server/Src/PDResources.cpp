#include "PDResources.h"

#include "PDProductionCell.h"
#include "PDRelation.h"

bool PDResources::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetResourcePV,
                           &PDProductionCell::RemoveResource);
}
