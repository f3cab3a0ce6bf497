#pragma once
// What the parts of the schedule loader share: the line balance and the duration a schedule record
// gives, and the refusal of a schedule the re-checks and write-backs cannot place. Only PDBOISchedule's own
// sources include it.
#include "boi/PDBOIDispatch.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include "erp/dispids/Schedules.h"

#include <charconv>

namespace PDBOIScheduleShared
{
// Every part logs under the loader's name.
inline const wchar_t* const theSource = L"BOIClasses/Src/PDBOISchedule";

// The line balance a schedule record names on its cell. None when the cell has none of it (the ERP
// moved the schedule to a cell without it): the load, the change list and the read-backs all take
// the schedule without a line balance then, and the log names it, so that one such record neither
// keeps the plant from loading nor shows what the next start would refuse.
inline PDLineBalanceInfo* FindLineBalance(const PDProductionCell& prmCell, const HCString& prmLineBalanceId,
                                          const PDProductionKanban& prmKanban, int32_t prmSeqNo, int prmLine)
{
    PDLineBalanceInfo* lineBalanceP =
        prmCell.FindScheduleLineBalance(prmLineBalanceId, prmKanban,
                                        L"prmScheduleP->GetProductionKanbanP() != NULL && "
                                        L"prmScheduleP->GetProductionKanbanP()->GetItemP() != NULL",
                                        theSource, prmLine);
    if (lineBalanceP == nullptr)
        LogMessage(HCString::Formatted(
                       L"Schedule %s:%d:%d names the line balance \"%s\", which the production "
                       L"cell %s lacks: taken without a line balance",
                       prmKanban.GetKanbanId().c_str(), static_cast<int>(prmKanban.GetSeqNo()),
                       static_cast<int>(prmSeqNo), prmLineBalanceId.c_str(), prmCell.GetCellId().c_str()),
                   1);
    return lineBalanceP;
}

// A schedule's duration in hours as the model keeps it: as the change list gives it, whose rows
// carry the ERP's reals to 15 significant digits where a record gives them whole. The load, the
// change list and the read-backs all take the ERP's durations through it, so that a pass and the
// next start show one figure.
inline double ErpHours(double prmHours)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, prmHours, std::chars_format::general, 15);
    double hours = prmHours;
    std::from_chars(text, written.ptr, hours);
    return hours;
}

// The duration of a schedule record, as ErpHours takes it.
inline double RecordHours(IDispatch* prmRecordP)
{
    return ErpHours(PDBOIDispatch::Real(prmRecordP, ErpDispid::Schedules::dutn));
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
