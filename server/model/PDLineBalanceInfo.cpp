/*
 * Holds a line balance's link to its cell and turns the balance into run minutes, an XML element
 * and a dump line. GetRunMinutes works in minutes through the header's conversions of takt and
 * cycle time. GetXML asks the cell which balance the kanban's schedule uses on the date, to set
 * IsSelected.
 */
#include "model/PDLineBalanceInfo.h"

#include "model/PDDumpLine.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"
#include "model/PDXMLWriter.h"

#define PD_SOURCE L"Src/PDLineBalanceInfo"

bool PDLineBalanceInfo::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetLineBalancePV,
                           &PDProductionCell::RemoveLineBalanceInfo);
}

HCDouble PDLineBalanceInfo::GetRunMinutes(const HCDouble& prmQuantity) const
{
    // One unit or less takes the cycle time only.
    const HCDouble units = HCDouble(1.0) - prmQuantity < HCDouble(HCDouble::thePrecision)
                               ? prmQuantity - HCDouble(1.0)
                               : HCDouble(0.0);
    // Units are the quantity minus one once it reaches one within the precision, otherwise zero.
    // Example: 5 units at a takt of 2 and a cycle of 10 minutes take 4 × 2 + 10 = 18 minutes,
    // while 0.5 units take just 10.
    return units * GetTaktTimeMin() + GetCycleTimeMin();
}

HCString PDLineBalanceInfo::GetXML(const HCDateEx& prmDate, const HCString& prmKanbanId,
                                   uint32_t prmSeqNo) const
{
    HCString itemCode;
    bool selected = false;
    if (productionCellP_ != nullptr)
    {
        if (productionCellP_->GetProductionCellType() == PD_MULTI_MODEL_CELL && PD_ASSERT(GetItemP() != NULL))
            itemCode = itemP_->GetCode();
        // Compared by address: only the very object the cell answers is marked selected.
        selected =
            productionCellP_->GetKanbanLineBalanceInfo(prmDate, prmKanbanId, prmSeqNo, nullptr) == this;
    }
    PDXMLWriter line;
    line.Open(2, L"LineBalance")
        .Escaped(L"LineBalanceId", lineBalanceId_)
        .Escaped(L"ItemId", itemCode)
        .Flag(L"IsDefault", default_)
        .Flag(L"IsSelected", selected)
        .Integer(L"NumberOfOperators", numberOfOperators_)
        .Date(L"EffectiveDate", effectiveDate_)
        .Date(L"ExpiryDate", expiryDate_)
        .ShortReal(L"TaktTime", taktTime_)
        .ShortReal(L"CycleTime", cycleTime_)
        .Integer(L"TimeUnit", timeUnit_)
        .EndEmpty();
    return HCString(line.GetText());
}

void PDLineBalanceInfo::WriteDumpLine(std::wostream& prmStream) const
{
    const PDProductionCell* cellP = GetProductionCellP();
    const bool hasCell = PD_ASSERT(GetProductionCellP() != NULL);
    // A mixed-model cell's line balances serve every item.
    HCString itemCode;
    // Without a cell, the item code is still written when an item is set, and the cell id column
    // is left empty.
    if (!hasCell || cellP->GetProductionCellType() != PD_MIXED_MODEL_CELL)
        itemCode = PD_ASSERT(itemP_ != NULL) ? itemP_->GetCode() : HCString();
    PDDumpLine(prmStream)
        .Quoted(itemCode)
        .Quoted(lineBalanceId_)
        .Date(effectiveDate_)
        .Date(expiryDate_)
        .YesNo(default_)
        .SingleReal(taktTime_)
        .SingleReal(cycleTime_)
        .Whole(timeUnit_)
        .Whole(numberOfOperators_)
        .Quoted(hasCell ? cellP->GetCellId() : HCString());
}
