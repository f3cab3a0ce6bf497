#pragma once
// The two cell-type loaders read one ERP component with the same fields; each keeps the records of
// its own cell type and makes cells of its own model class. A record of any other type is loaded
// by neither.
#include "PDBOIClass.h"
#include "PDCalendar.h"
#include "PDProductionCell.h"

#include <cmath>

template <class Cell, int32_t CellType> class PDBOICellLoader : public PDBOIClass
{
public:
    PDBOICellLoader(PDMeta* prmMetaP, int32_t prmClsId)
        : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdProductionCells.ProductionCellsManager", 115, 101, 121)
    {
    }
    PDObj* NewObject(const bool& prmReuse) override { return MakeObject<Cell>(prmReuse); }

    // The extra time in whole minutes (cut toward zero): "tunt" 20 is minutes, anything else hours.
    static double ExtraMinutes(double prmExtraTime, int32_t prmTimeUnit)
    {
        return static_cast<double>(static_cast<int32_t>(prmExtraTime * (prmTimeUnit == 20 ? 1.0 : 60.0)));
    }

protected:
    std::vector<Variant> QueryArguments() const override { return {Variant(L""), Variant(Zs(9))}; }
    void LoadRecord(IDispatch* prmRecordP) override
    {
        if (PDBOIDispatch::Long(prmRecordP, 108) != CellType)
            return;
        const HCString code = PDBOIDispatch::Text(prmRecordP, 146);
        const HCString description = PDBOIDispatch::Text(prmRecordP, 136);
        PDCalendar* calendarP = RequireCalendar(PDBOIDispatch::Text(prmRecordP, 117));
        const double extraTime = PDBOIDispatch::Real(prmRecordP, 104);
        const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, 124);
        const bool allowDueDateChange = ReadYesNo(prmRecordP, 120);
        std::unique_ptr<Cell> cellP = NewRecordObject<Cell>();
        cellP->SetCellId(code);
        cellP->SetDescription(description);
        cellP->SetCalendarP(calendarP);
        cellP->SetExtraTime(HCDouble(ExtraMinutes(extraTime, timeUnit)));
        cellP->SetAllowDueDateChange(allowDueDateChange);
        AddRecordObject(std::move(cellP));
    }
};
