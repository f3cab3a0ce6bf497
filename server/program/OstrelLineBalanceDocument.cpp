/*
 * Writes the line balances of one production cell that apply on a given day as an XML document.
 * Each entry's own XML comes from the line balance itself, for that day and kanban. The day's
 * bucket is rebuilt first. Then the cell's line balance list is walked in order, skipping null,
 * removed and unlisted entries. A mixed-model cell puts every entry under one group with no item.
 * Any other cell opens a new group at each change of item, closing the previous one, and closes
 * the last group after the loop.
 */
#include "program/OstrelLineBalanceDocument.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDObj.h"
#include "model/PDProductionCell.h"
#include "model/PDXMLWriter.h"

#define PD_SOURCE L"OstrelLineBalanceDocument"

namespace
{

// A date at the minimum or maximum stands for an end left open, so IsListed treats that bound as
// no limit.
bool IsOpen(const HCDateEx& prmDate)
{
    return prmDate == HCDateEx::minimum || prmDate == HCDateEx::maximum;
}

// A default line balance is always offered; any other one when the day lies in its range.
bool IsListed(const PDLineBalanceInfo& prmLineBalance, const HCDateEx& prmDay)
{
    const HCDateEx& effective = prmLineBalance.GetEffectiveDate();
    const HCDateEx& expiry = prmLineBalance.GetExpiryDate();
    return prmLineBalance.IsDefault() ||
           ((IsOpen(effective) || effective <= prmDay) && (IsOpen(expiry) || prmDay <= expiry));
}

// The group of line balances that are not bound to an item.
void OpenNoItemGroup(PDXMLWriter& prmWriter)
{
    prmWriter.Open(1, L"Item").Fixed(L"ItemCode", L"NOITEM").Fixed(L"ItemDesc", L"").EndStart();
    prmWriter.Line(1, L"<LineBalanceList>");
}

void CloseGroup(PDXMLWriter& prmWriter)
{
    prmWriter.Line(1, L"</LineBalanceList>");
    prmWriter.Line(1, L"</Item>");
}

} // namespace

HRESULT OstrelLineBalanceDocument::Generate(PDDatabase& prmDatabase, const HCString& prmCellId,
                                            const HCString& prmKanbanId, int32_t prmSeqNo,
                                            const HCDateEx& prmDate, BStr& prmXml)
{
    PDProductionCell* productionCellP = prmDatabase.FindProductionCell(prmCellId);
    if (productionCellP == nullptr)
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    // The selection is read from the day's schedules: the bucket another board left may belong to
    // another day, or predate the latest changes.
    productionCellP->GenerateDailyBucket(prmDate, prmDate);

    // A negative sequence number wraps here, so -1 becomes 4294967295.
    const uint32_t seqNo = static_cast<uint32_t>(prmSeqNo);
    PDXMLWriter writer(L"GetLineBalance");
    bool groupOpen = false;
    if (productionCellP->GetProductionCellType() == PD_MIXED_MODEL_CELL)
    {
        for (const PDLineBalanceInfo* lineBalanceP : productionCellP->GetLineBalancePV())
        {
            if (lineBalanceP == nullptr || lineBalanceP->GetObjectStatus() == PD_REMOVED ||
                !IsListed(*lineBalanceP, prmDate))
                continue;
            // The no-item group opens with the first listed entry only, so a cell with nothing
            // listed gives a bare root.
            if (!groupOpen)
                OpenNoItemGroup(writer);
            groupOpen = true;
            writer.Append(lineBalanceP->GetXML(prmDate, prmKanbanId, seqNo));
        }
    }
    else
    {
        PD_ASSERT(productionCellP->GetProductionCellType() == PD_MULTI_MODEL_CELL);
        const PDItem* groupItemP = nullptr;
        for (const PDLineBalanceInfo* lineBalanceP : productionCellP->GetLineBalancePV())
        {
            if (lineBalanceP == nullptr || lineBalanceP->GetObjectStatus() == PD_REMOVED ||
                !IsListed(*lineBalanceP, prmDate))
                continue;
            const PDItem* itemP = lineBalanceP->GetItemP();
            // groupItemP starts null, so without the groupOpen test a first entry without an item
            // would be appended with no group open. Groups follow list order: an item whose
            // entries are not next to each other gets a group for each run of them.
            if (!groupOpen || itemP != groupItemP)
            {
                if (groupOpen)
                    CloseGroup(writer);
                // A line balance without an item is offered as not item-bound.
                if (itemP != nullptr)
                {
                    writer.Append(itemP->GetXML());
                    writer.Line(1, L"<LineBalanceList>");
                }
                else
                {
                    OpenNoItemGroup(writer);
                }
                groupOpen = true;
                groupItemP = itemP;
            }
            writer.Append(lineBalanceP->GetXML(prmDate, prmKanbanId, seqNo));
        }
    }
    // Only an opened group is closed, which keeps the tags balanced.
    if (groupOpen)
        CloseGroup(writer);
    prmXml = writer.Finish();
    return S_OK;
}
