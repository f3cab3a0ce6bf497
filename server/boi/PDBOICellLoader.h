#pragma once
// The two cell-type loaders read one ERP component with the same fields; each keeps the records of
// its own cell type and makes cells of its own model class. A record of any other type is loaded
// by neither.
//
// Both follow the cells' change list, which gives every changed cell to both: each applies the
// cells of its own type and leaves the others alone. A cell keeps its kind until the next load, even
// when the ERP gives it another type. A change of a cell's values moves its change stamp.
#include "boi/PDBOIClass.h"
#include "model/PDCalendar.h"
#include "model/PDClass.h"
#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"

#include "erp/dispids/ProductionCells.h"

#include <cmath>

template <class Cell, int32_t CellType> class PDBOICellLoader : public PDBOIClass
{
public:
    PDBOICellLoader(PDMeta* prmMetaP, int32_t prmClsId)
        : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdProductionCells.ProductionCellsManager",
                     ErpDispid::ProductionCells::BusComponent, ErpDispid::ProductionCells::Load,
                     ErpDispid::ProductionCells::End)
    {
    }
    PDObj* NewObject(const bool& prmReuse) override { return MakeObject<Cell>(prmReuse); }
    void ApplyNotification(PDNotification* prmNotificationP) override;

    // The extra time in whole minutes (cut toward zero): "tunt" 20 is minutes, anything else hours.
    static double ExtraMinutes(double prmExtraTime, int32_t prmTimeUnit)
    {
        return static_cast<double>(static_cast<int32_t>(prmExtraTime * (prmTimeUnit == 20 ? 1.0 : 60.0)));
    }

protected:
    const NetListPlan* GetNetListPlan() const override
    {
        static const NetListPlan plan{L"kvpcd001",
                                      ErpDispid::ProductionCells::ChangeList,
                                      ErpDispid::ProductionCells::RowAction,
                                      ErpDispid::ProductionCells::RowCompanion,
                                      {TextRange(L"cell", 9)},
                                      {{L"cell", ErpDispid::ProductionCells::cell}},
                                      {{L"ctyp", ErpDispid::ProductionCells::ctyp, ColumnType::Long},
                                       {L"dsca", ErpDispid::ProductionCells::dsca},
                                       {L"ccal", ErpDispid::ProductionCells::ccal},
                                       {L"addc", ErpDispid::ProductionCells::addc, ColumnType::Long},
                                       {L"sflt", ErpDispid::ProductionCells::sflt, ColumnType::Real},
                                       {L"tunt", ErpDispid::ProductionCells::tunt, ColumnType::Long}}};
        return &plan;
    }
    std::vector<Variant> QueryArguments() const override { return {Variant(L""), Variant(Zs(9))}; }
    void LoadRecord(IDispatch* prmRecordP) override
    {
        if (PDBOIDispatch::Long(prmRecordP, ErpDispid::ProductionCells::ctyp) != CellType)
            return;
        const HCString code = PDBOIDispatch::Text(prmRecordP, ErpDispid::ProductionCells::cell);
        const HCString description = PDBOIDispatch::Text(prmRecordP, ErpDispid::ProductionCells::dsca);
        PDCalendar* calendarP =
            RequireCalendar(PDBOIDispatch::Text(prmRecordP, ErpDispid::ProductionCells::ccal));
        const double extraTime = PDBOIDispatch::Real(prmRecordP, ErpDispid::ProductionCells::sflt);
        const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, ErpDispid::ProductionCells::tunt);
        const bool allowDueDateChange = ReadYesNo(prmRecordP, ErpDispid::ProductionCells::addc);
        std::unique_ptr<Cell> cellP = NewRecordObject<Cell>();
        cellP->SetCellId(code);
        cellP->SetDescription(description);
        cellP->SetCalendarP(calendarP);
        cellP->SetExtraTime(HCDouble(ExtraMinutes(extraTime, timeUnit)));
        cellP->SetAllowDueDateChange(allowDueDateChange);
        AddRecordObject(std::move(cellP));
    }
};

template <class Cell, int32_t CellType>
void PDBOICellLoader<Cell, CellType>::ApplyNotification(PDNotification* prmNotificationP)
{
    static constexpr const wchar_t* theSource = L"BOIClasses/Src/PDBOICellLoader";
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCString code = FieldText(prmNotificationP->GetKeyFields(), L"cell");
    PDDatabase* databaseP = GetDatabaseP();
    PDProductionCell* cellP = databaseP->FindProductionCell(code);
    // The other loader's cell, or a new cell of the other type: not this class's business.
    if (cellP != nullptr
            ? cellP->GetProductionCellType() != CellType
            : prmNotificationP->GetAction() == PD_NOTIFY_INSERT && FieldLong(values, L"ctyp") != CellType)
        return;
    // Unlike the load, the change list keeps the fraction of a minute.
    const double extraMinutes = FieldReal(values, L"sflt") * (FieldLong(values, L"tunt") == 20 ? 1.0 : 60.0);
    bool changed = false;
    this->ApplyChange(
        *prmNotificationP,
        {.find = [&]() -> PDObj* { return cellP; },
         .create = [&]() -> PDObj*
         {
             std::unique_ptr<Cell> newP = this->template NewRecordObject<Cell>();
             Cell* newCellP = newP.get();
             newCellP->SetCellId(code);
             this->AddRecordObject(std::move(newP));
             if (!databaseP->IndexProductionCell(newCellP) && databaseP->GetProductionCellIndexP() == nullptr)
                 databaseP->BuildProductionCellIndex(this->GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_CELL));
             changed = true;
             return newCellP;
         },
         .remove =
             [&](PDObj& prmObj)
         {
             databaseP->UnindexProductionCell(code);
             databaseP->RemoveObject(&prmObj);
         },
         .update =
             [&](PDObj& prmObj)
         {
             auto& cell = static_cast<PDProductionCell&>(prmObj);
             if (prmNotificationP->HasValueField(L"dsca"))
                 changed |= cell.SetDescription(FieldText(values, L"dsca"));
             if (prmNotificationP->HasValueField(L"ccal"))
             {
                 PDCalendar* calendarP = databaseP->FindCalendar(FieldText(values, L"ccal"));
                 // Without the calendar the cell keeps its own.
                 if (calendarP == nullptr)
                     LogAssertion(L"calendarP != NULL", theSource, __LINE__);
                 else
                     changed |= cell.SetCalendarP(calendarP);
             }
             if (prmNotificationP->HasValueField(L"addc"))
                 changed |= cell.SetAllowDueDateChange(FieldLong(values, L"addc") == 10);
             if (prmNotificationP->HasValueField(L"sflt"))
             {
                 const HCDouble minutes(extraMinutes);
                 changed |= Differs(cell.GetExtraTime(), minutes);
                 cell.SetExtraTime(minutes);
             }
             if (changed)
                 cell.SetCellTimeStamp(this->ChangeStamp());
         },
         .followUp = nullptr,
         .source = theSource,
         .missingLine = __LINE__,
         .defaultLine = __LINE__});
}
