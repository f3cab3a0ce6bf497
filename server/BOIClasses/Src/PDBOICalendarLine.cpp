/*
 * Loads the working hours of each calendar day inside the time window. BeginLoad sets the window,
 * QueryArguments sends both of its ends, and LoadRecord checks each record's date before anything
 * else. A line outside the window is logged and dropped before its calendar is looked up, so a
 * skipped line never requires a calendar.
 */
#include "PDBOICalendarLine.h"

#include "PDCalendar.h"
#include "PDCalendarLines.h"
#include "PDLog.h"

#define PD_SOURCE L"BOIClasses/Src/PDBOICalendarLine"

PDBOICalendarLine::PDBOICalendarLine(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomCalendarLines.CalendarLinesManager", 117, 102, 124)
{
}

PDObj* PDBOICalendarLine::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCalendarLines>(prmReuse);
}

void PDBOICalendarLine::BeginLoad()
{
    GetTimeWindow(windowStart_, windowEnd_);
}

std::vector<Variant> PDBOICalendarLine::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(4)), Variant(windowStart_.AsString(L"%Y-%m-%d").str()),
            Variant(windowEnd_.AsString(L"%Y-%m-%d").str())};
}

void PDBOICalendarLine::LoadRecord(IDispatch* prmRecordP)
{
    const HCDateEx date = ReadDate(prmRecordP, 118);
    // Both ends are inclusive: a line dated exactly windowEnd_ is kept, while one dated a day
    // later is logged and skipped.
    if (date < windowStart_ || date > windowEnd_)
    {
        // Log readers find this check by file and line.
        LogAssertion(L"(\"Default assertion failed\", 0)", PD_SOURCE, 142);
        return;
    }
    // Only a line inside the window reaches this point, so its calendar is resolved only after the
    // date check has passed.
    PDCalendar* calendarP = RequireCalendar(PDBOIDispatch::Text(prmRecordP, 115));
    const HCDouble hours(PDBOIDispatch::Real(prmRecordP, 147));
    std::unique_ptr<PDCalendarLines> lineP = NewRecordObject<PDCalendarLines>();
    lineP->SetCalendarP(calendarP);
    lineP->SetDate(date);
    lineP->SetWorkingHours(hours);
    AddRecordObject(std::move(lineP));
}
