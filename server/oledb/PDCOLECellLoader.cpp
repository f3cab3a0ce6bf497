/*
 * Loads the production cells of one cell type. Rows with any other ctyp are skipped, so two
 * loaders with different types can split one table between them. Each kept cell must name a known
 * calendar.
 */
#include "oledb/PDCOLECellLoader.h"

#include "model/PDCalendar.h"
#include "model/PDProductionCell.h"

PDCOLECellLoader::PDCOLECellLoader(PDMeta* prmMetaP, int32_t prmClsId, int32_t prmCellType)
    : PDCOLEClass(prmMetaP, prmClsId, L"ProductionCell", L"TODO"), cellType_(prmCellType)
{
    SetKeyColumns({L"cell"});
}

PDCOLEClass::RowResult PDCOLECellLoader::LoadRow()
{
    // A skipped row creates no object and notes no key.
    if (ReadInteger(L"ctyp") != cellType_)
        return PD_COLE_NEXT_ROW;
    std::unique_ptr<PDProductionCell> cellP = NewRowObject<PDProductionCell>();
    cellP->SetCellId(ReadText(L"cell"));
    cellP->SetDescription(ReadTextOrEmpty(L"dsca"));
    PDCalendar* calendarP = RequireCalendar(ReadText(L"ccal"));
    cellP->SetExtraTime(ReadReal(L"sflt"));
    cellP->SetAllowDueDateChange(ReadYesNo(L"addc"));
    cellP->SetCalendarP(calendarP);
    AddRowObject(std::move(cellP));
    return PD_COLE_NEXT_ROW;
}
