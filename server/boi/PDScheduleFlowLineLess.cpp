/*
 * Sorts schedules by ascending production order number; numbers within HCDouble::thePrecision fall
 * back to comparing the item codes of their kanbans, with a default HCString used when the kanban
 * or its item is missing.
 */
#include "boi/PDScheduleFlowLineLess.h"

#include "model/PDItem.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <cmath>

bool PDScheduleFlowLineLess::operator()(const PDSchedule* prmAP, const PDSchedule* prmBP) const
{
    const double difference =
        prmBP->GetProductionOrderNumber().Value() - prmAP->GetProductionOrderNumber().Value();
    if (std::fabs(difference) >= HCDouble::thePrecision)
        return difference > 0;
    const auto itemCode = [](const PDSchedule* prmScheduleP)
    {
        const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
        const PDItem* itemP = kanbanP != nullptr ? kanbanP->GetItemP() : nullptr;
        return itemP != nullptr ? itemP->GetCode() : HCString();
    };
    return itemCode(prmAP) < itemCode(prmBP);
}
