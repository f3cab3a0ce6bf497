/*
 * Judges whether a calendar day is worked, ties the line to its calendar and writes it as one dump
 * line.
 */
#include "model/PDCalendarLines.h"

#include "model/PDCalendar.h"
#include "model/PDDumpLine.h"
#include "model/PDLog.h"
#include "model/PDRelation.h"

#define PD_SOURCE L"Src/PDCalendarLines"

bool PDCalendarLines::IsWorkingDay() const
{
    // A day of 0 hours, or any value below HCDouble::thePrecision, is non-working.
    return workingHours_.Value() >= HCDouble::thePrecision;
}

bool PDCalendarLines::SetCalendarP(PDCalendar* prmCalendarP)
{
    return PDRelation::Set(this, calendarP_, prmCalendarP, &PDCalendar::GetCalendarLinePV,
                           &PDCalendar::RemoveCalendarLine);
}

void PDCalendarLines::Unlink()
{
    SetCalendarP(nullptr);
}

void PDCalendarLines::WriteDumpLine(std::wostream& prmStream) const
{
    // If no calendar is set, the code is written as an empty quoted string.
    PDDumpLine(prmStream)
        .Quoted(PD_ASSERT(calendarP_ != NULL) ? calendarP_->GetCode() : HCString())
        .Date(date_)
        .SingleReal(workingHours_);
}
