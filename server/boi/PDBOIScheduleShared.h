#pragma once
// What the parts of the schedule loader share: the line balance a schedule record names, and the
// refusal of a schedule the re-checks and write-backs cannot place. Only PDBOISchedule's own
// sources include it.
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

namespace PDBOIScheduleShared
{
// Every part logs under the loader's name.
inline const wchar_t* const theSource = L"BOIClasses/Src/PDBOISchedule";

// The line balance a schedule record names on its cell; none when the cell has none of it.
inline PDLineBalanceInfo* FindLineBalance(const PDProductionCell& prmCell, const HCString& prmLineBalanceId,
                                          const PDProductionKanban& prmKanban, int prmLine)
{
    return prmCell.FindScheduleLineBalance(prmLineBalanceId, prmKanban,
                                           L"prmScheduleP->GetProductionKanbanP() != NULL && "
                                           L"prmScheduleP->GetProductionKanbanP()->GetItemP() != NULL",
                                           theSource, prmLine);
}

inline HCString ScheduleKeyText(const PDSchedule& prmSchedule)
{
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    return HCString::Formatted(L"%s:%d:%d", kanbanP != nullptr ? kanbanP->GetKanbanId().c_str() : L"",
                               kanbanP != nullptr ? static_cast<int>(kanbanP->GetSeqNo()) : 0,
                               static_cast<int>(prmSchedule.GetSeqNo()));
}

// A schedule the re-checks cannot place is refused once its check is logged; it is never used.
[[noreturn]] inline void RefuseUnplaced(const PDSchedule& prmSchedule, const wchar_t* prmExpression,
                                        int prmLine)
{
    LogAssertion(prmExpression, theSource, prmLine);
    throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, ScheduleKeyText(prmSchedule));
}
} // namespace PDBOIScheduleShared
