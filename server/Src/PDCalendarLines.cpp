/*
 * Working-day test and calendar link for one calendar line.
 */
#include "PDCalendarLines.h"

#include "PDCalendar.h"
#include "PDRelation.h"

bool PDCalendarLines::IsWorkingDay() const
{
    // Hours below HCDouble::thePrecision count as none, so a line with 0 hours is no working day.
    return workingHours_.Value() >= HCDouble::thePrecision;
}

bool PDCalendarLines::SetCalendarP(PDCalendar* prmCalendarP)
{
    return PDRelation::Set(this, calendarP_, prmCalendarP, &PDCalendar::GetCalendarLinePV,
                           &PDCalendar::RemoveCalendarLine);
}

void PDCalendarLines::Unlink()
{
    // Unlinking is setting the calendar to null through the same relation helper.
    SetCalendarP(nullptr);
}
