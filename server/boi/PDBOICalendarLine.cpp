/*
 * Loads each calendar's working hours per day for the dates inside the time window and keeps them
 * current from the change list. BeginLoad fixes the window, QueryArguments passes its two ends to
 * the ERP as YYYY-MM-DD text, and LoadRecord links each line to its calendar. A notification is
 * keyed by calendar code and date; an insert makes the line, adds it to the model and moves it to
 * its date place in the calendar's list.
 */
#include "boi/PDBOICalendarLine.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDRelation.h"

#include "erp/dispids/CalendarLines.h"

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOICalendarLine"

PDBOICalendarLine::PDBOICalendarLine(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomCalendarLines.CalendarLinesManager",
                 D::CalendarLines::BusComponent, D::CalendarLines::Load, D::CalendarLines::End)
{
}

PDObj* PDBOICalendarLine::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCalendarLines>(prmReuse);
}

void PDBOICalendarLine::BeginLoad()
{
    // Runs before QueryArguments, which formats these dates, and the window is read again at each
    // load, so a new board date or fence setting moves it.
    GetTimeWindow(windowStart_, windowEnd_);
}

std::vector<Variant> PDBOICalendarLine::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(4)), Variant(windowStart_.AsString(L"%Y-%m-%d").str()),
            Variant(windowEnd_.AsString(L"%Y-%m-%d").str())};
}

void PDBOICalendarLine::LoadRecord(IDispatch* prmRecordP)
{
    const HCDateEx date = ReadDate(prmRecordP, D::CalendarLines::date);
    // The window is also passed to the query; a line that comes back outside it anyway is logged
    // against this source and skipped, never loaded.
    if (date < windowStart_ || date > windowEnd_)
    {
        // Log readers find this check by file and line.
        LogAssertion(L"(\"Default assertion failed\", 0)", PD_SOURCE, 142);
        return;
    }
    // An unknown calendar code throws PDException with the code, so calendars must be loaded
    // before their lines.
    PDCalendar* calendarP = RequireCalendar(PDBOIDispatch::Text(prmRecordP, D::CalendarLines::ccal));
    const HCDouble hours(PDBOIDispatch::Real(prmRecordP, D::CalendarLines::whrs));
    std::unique_ptr<PDCalendarLines> lineP = NewRecordObject<PDCalendarLines>();
    lineP->SetCalendarP(calendarP);
    lineP->SetDate(date);
    lineP->SetWorkingHours(hours);
    AddRecordObject(std::move(lineP));
}

const PDBOIClass::NetListPlan* PDBOICalendarLine::GetNetListPlan() const
{
    static const NetListPlan plan{
        L"kvcom011",
        D::CalendarLines::ChangeList,
        D::CalendarLines::RowAction,
        D::CalendarLines::RowCompanion,
        {TextRange(L"ccal", 4), DateRange(L"date")},
        {{L"ccal", D::CalendarLines::ccal}, {L"date", D::CalendarLines::date, ColumnType::Date}},
        {{L"whrs", D::CalendarLines::whrs, ColumnType::Real}}};
    return &plan;
}

void PDBOICalendarLine::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCDateEx date = FieldDate(keys, L"date");
    // Unlike the load, a notification for an unknown calendar is logged and dropped rather than
    // thrown.
    PDCalendar* calendarP = GetDatabaseP()->FindCalendar(FieldText(keys, L"ccal"));
    if (calendarP == nullptr)
    {
        // Log readers find this check by file and line.
        LogAssertion(L"calendarP != NULL", PD_SOURCE, 287);
        return;
    }
    const auto dateLess = [](const PDCalendarLines* a, const PDCalendarLines* b)
    { return a->GetDate() < b->GetDate(); };
    // With no remove step a delete goes to the database's RemoveObject; an insert falls through to
    // the update step right after create.
    ApplyChange(*prmNotificationP,
                {.find = [&]() -> PDObj* { return calendarP->FindCalendarLine(date); },
                 .create = [&]() -> PDObj*
                 {
                     std::unique_ptr<PDCalendarLines> newP = NewRecordObject<PDCalendarLines>();
                     PDCalendarLines* lineP = newP.get();
                     lineP->SetCalendarP(calendarP);
                     lineP->SetDate(date);
                     AddRecordObject(std::move(newP));
                     // The closest-date searches walk the lines in date order.
                     PDRelation::Reposition(calendarP->GetCalendarLinePV(), lineP, dateLess);
                     return lineP;
                 },
                 .remove = nullptr,
                 .update =
                     [&](PDObj& prmObj)
                 {
                     // Hours are written only when the row carries "whrs", so an update or insert
                     // without it leaves the line's hours as they were.
                     if (prmNotificationP->HasValueField(L"whrs"))
                         static_cast<PDCalendarLines&>(prmObj).SetWorkingHours(
                             HCDouble(FieldReal(values, L"whrs")));
                 },
                 .followUp = nullptr,
                 .source = PD_SOURCE,
                 .missingLine = 310,
                 .defaultLine = 322});
}
