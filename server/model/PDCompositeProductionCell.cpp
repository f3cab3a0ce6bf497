/*
 * Ties the composite to the multi- and mixed-model cell ids. Loading only builds the
 * production-cell index over this class, so both subclasses must be loaded and registered first.
 */
#include "model/PDCompositeProductionCell.h"

#include "model/PDDatabase.h"

PDCompositeProductionCell::PDCompositeProductionCell(PDMeta* prmMetaP, int32_t prmClsId,
                                                     const wchar_t* prmAssertSource, int prmAssertLine)
    : PDCompositeClass(prmMetaP, prmClsId, PD_CLASS_MULTI_MODEL_CELL, PD_CLASS_MIXED_MODEL_CELL,
                       prmAssertSource, prmAssertLine)
{
}

void PDCompositeProductionCell::LoadAllObjects()
{
    GetDatabaseP()->BuildProductionCellIndex(this);
}
