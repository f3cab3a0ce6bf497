#include "PDCOLEProductionCell.h"

#include "PDDatabase.h"

PDCOLEProductionCell::PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId)
    // Log readers find the check of a request for an object by this file and line.
    : PDCOLECompositeClass(prmMetaP, prmClsId, PD_CLASS_MULTI_MODEL_CELL, PD_CLASS_MIXED_MODEL_CELL,
                           L"OLEDBClasses/Src/PDCOLEProductionCell", 60)
{
}

PDCOLEProductionCell::PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource,
                                           int prmAssertLine)
    : PDCOLECompositeClass(prmMetaP, prmClsId, PD_CLASS_MULTI_MODEL_CELL, PD_CLASS_MIXED_MODEL_CELL,
                           prmAssertSource, prmAssertLine)
{
}

void PDCOLEProductionCell::LoadAllObjects()
{
    GetDatabaseP()->BuildProductionCellIndex(this);
}
