/*
 * Ties a line balance to its production cell, turns a quantity into run minutes from takt and
 * cycle time, and writes the line balance as XML for a given kanban and date, or as a dump line.
 * The XML writes an item code only for multi-model cells and marks a line balance selected when
 * the cell's schedule for that kanban on that date uses it. The dump line omits the item code only
 * for mixed-model cells.
 */
#include "PDLineBalanceInfo.h"

#include "PDDumpLine.h"
#include "PDItem.h"
#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDRelation.h"

#define PD_SOURCE L"Src/PDLineBalanceInfo"

namespace
{
// Open ends are written as an empty text.
HCString RangeEnd(const HCDateEx& prmDate)
{
    // A minimum or maximum date, which marks an open end, gives an empty text.
    return prmDate == HCDateEx::minimum || prmDate == HCDateEx::maximum ? HCString() : prmDate.AsString();
}
} // namespace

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
    return units * GetTaktTimeMin() + GetCycleTimeMin();
}

HCString PDLineBalanceInfo::GetXML(const HCDateEx& prmDate, const HCString& prmKanbanId,
                                   uint32_t prmSeqNo) const
{
    HCString itemCode;
    bool selected = false;
    if (productionCellP_ != nullptr)
    {
        // A multi-model cell whose item is missing fails the assertion and leaves ItemId empty.
        if (productionCellP_->GetProductionCellType() == PD_MULTI_MODEL_CELL && PD_ASSERT(GetItemP() != NULL))
            itemCode = XMLEscape(itemP_->GetCode());
        // IsSelected is 1 only when the cell's schedule for this kanban on this date points at
        // this very object.
        selected =
            productionCellP_->GetKanbanLineBalanceInfo(prmDate, prmKanbanId, prmSeqNo, nullptr) == this;
    }
    return HCString::Formatted(
        L"\t\t<LineBalance LineBalanceId=\"%s\" ItemId=\"%s\" IsDefault=\"%d\" IsSelected=\"%d\" "
        L"NumberOfOperators=\"%d\" EffectiveDate= \"%s\" ExpiryDate= \"%s\" TaktTime = \"%f\" "
        L"CycleTime = \"%f\" TimeUnit=\"%d\"/>\r\n",
        XMLEscape(lineBalanceId_).c_str(), itemCode.c_str(), default_ ? 1 : 0, selected ? 1 : 0,
        static_cast<int>(numberOfOperators_), RangeEnd(effectiveDate_).c_str(), RangeEnd(expiryDate_).c_str(),
        taktTime_.Value(), cycleTime_.Value(), static_cast<int>(timeUnit_));
}

void PDLineBalanceInfo::WriteDumpLine(std::wostream& prmStream) const
{
    const PDProductionCell* cellP = GetProductionCellP();
    // A line balance without a cell fails the assertion but still writes a line, with an empty
    // cell id and the item code required.
    const bool hasCell = PD_ASSERT(GetProductionCellP() != NULL);
    // A mixed-model cell's line balances serve every item.
    HCString itemCode;
    // Any cell other than a mixed-model cell requires an item; if the item is missing, the
    // assertion fails and the item column is left empty.
    if (!hasCell || cellP->GetProductionCellType() != PD_MIXED_MODEL_CELL)
        itemCode = PD_ASSERT(itemP_ != NULL) ? itemP_->GetCode() : HCString();
    PDDumpLine(prmStream)
        .Quoted(itemCode)
        .Quoted(lineBalanceId_)
        .Date(effectiveDate_)
        .Date(expiryDate_)
        .YesNo(default_)
        .Real(taktTime_)
        .Real(cycleTime_)
        .Whole(timeUnit_)
        .Whole(numberOfOperators_)
        .Quoted(hasCell ? cellP->GetCellId() : HCString());
}
