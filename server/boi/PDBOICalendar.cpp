/*
 * Loads each ERP calendar as a model calendar that carries only its "ccal" code, and describes
 * through the index plan given to the indexed-loader base how change-list rows for calendars are
 * found, keyed, unindexed and indexed. Calendar lines and production cells resolve their calendars
 * by this code, so calendars must be in the model before those load.
 */
#include "boi/PDBOICalendar.h"

#include "model/PDCalendar.h"
#include "model/PDDatabase.h"

#include "erp/dispids/Calendars.h"

namespace D = ErpDispid;

namespace
{
// A calendar carries nothing but its code.
constexpr PDBOICalendar::IndexPlan theIndexPlan{
    .find = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { return prmDatabase.FindCalendar(PDBOIClass::FieldText(prmKeys, L"ccal")); },
    .setKey = [](PDCalendar& prmCalendar, const PDNotification::FieldMap& prmKeys)
    { prmCalendar.SetCode(PDBOIClass::FieldText(prmKeys, L"ccal")); },
    .unindex = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { prmDatabase.UnindexCalendar(PDBOIClass::FieldText(prmKeys, L"ccal")); },
    .index = {&PDDatabase::IndexCalendar, &PDDatabase::GetCalendarIndexP, &PDDatabase::BuildCalendarIndex},
    .update = nullptr,
    .checks = {L"BOIClasses/Src/PDBOICalendar", 248, 261}};
} // namespace

PDBOICalendar::PDBOICalendar(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIIndexedLoader(prmMetaP, prmClsId, L"Q77bkvcomCalendars.CalendarsManager",
                         D::Calendars::BusComponent, D::Calendars::Load, D::Calendars::End, theIndexPlan)
{
}

std::vector<Variant> PDBOICalendar::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(4))};
}

void PDBOICalendar::LoadRecord(IDispatch* prmRecordP)
{
    // The code is the only field read; a record that repeats a code already loaded fails in
    // AddRecordObject during the load.
    const HCString code = PDBOIDispatch::Text(prmRecordP, D::Calendars::ccal);
    std::unique_ptr<PDCalendar> calendarP = NewRecordObject<PDCalendar>();
    calendarP->SetCode(code);
    AddRecordObject(std::move(calendarP));
}

const PDBOIClass::NetListPlan* PDBOICalendar::GetNetListPlan() const
{
    // No value columns are requested, so a change row carries just the calendar code.
    static const NetListPlan plan{L"kvcom010", D::Calendars::ChangeList, D::Calendars::RowAction,
                                  0,           {TextRange(L"ccal", 4)},  {{L"ccal", D::Calendars::ccal}},
                                  {}};
    return &plan;
}
