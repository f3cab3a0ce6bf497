/*
 * Loads the calendar lines that fall in a date window around the board date. BeginLoad sets the
 * window from the back and front time fences in the settings. LoadRow skips lines before the
 * window and ends the whole load at the first line after it, which holds only because the
 * statement is ordered by date. Each kept line must name a known calendar.
 */
#include "oledb/PDCOLECalendarLine.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDFunctions.h"
#include "oledb/PDOLEDBDatabase.h"

PDCOLECalendarLine::PDCOLECalendarLine(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"CalendarLine", L"kvcom011")
{
    SetKeyColumns({L"ccal", L"date"});
}

PDObj* PDCOLECalendarLine::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCalendarLines>(prmReuse);
}

void PDCOLECalendarLine::BeginLoad()
{
    // A fence that is missing or empty is 0 days.
    const long backDays =
        PDOLEDBDatabase::GetSetting(GetMetaP(), L"TimeHorizon", L"BackTimeFence", L"").AsLong();
    const long frontDays =
        PDOLEDBDatabase::GetSetting(GetMetaP(), L"TimeHorizon", L"FrontTimeFence", L"").AsLong();
    HCDateEx boardDate;
    GetCurrentDate(boardDate);
    // For example, a back fence of 7 and a front fence of 30 around board day N give the window
    // N−7 to N+30, both ends included.
    windowStart_ = HCDateEx::FromDayNumber(boardDate.GetDayNumber() - static_cast<int32_t>(backDays));
    windowEnd_ = HCDateEx::FromDayNumber(boardDate.GetDayNumber() + static_cast<int32_t>(frontDays));
}

PDCOLEClass::RowResult PDCOLECalendarLine::LoadRow()
{
    // A NULL is 1970/01/01, before any window.
    const HCString calendar = ReadText(L"ccal");
    const HCDateEx date =
        ReadRequiredDate(L"date", PD_COLE_NULL_IS_NO_DATE,
                         L"Unable to convert Date for CalendarLine, Calendar:", calendar, false);
    // Lines before the window are dropped before their calendar is looked up, so an unknown
    // calendar on such a line is never reported.
    if (date < windowStart_)
        return PD_COLE_NEXT_ROW;
    // With the lines ordered by date, every later row is also past the window, so the load ends
    // here.
    if (date > windowEnd_)
        return PD_COLE_END_LOAD;
    std::unique_ptr<PDCalendarLines> lineP = NewRowObject<PDCalendarLines>();
    lineP->SetDate(date);
    PDCalendar* calendarP = RequireCalendar(calendar);
    lineP->SetWorkingHours(ReadSingleReal(L"whrs"));
    lineP->SetCalendarP(calendarP);
    AddRowObject(std::move(lineP));
    return PD_COLE_NEXT_ROW;
}
