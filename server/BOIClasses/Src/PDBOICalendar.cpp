/*
 * Loads the calendars by code, builds the database's calendar index once loading ends, and applies
 * change-list notifications to keep both the loaded calendars and the index current. A
 * notification is matched by its ccal key field; ApplyChange then picks the find, create or remove
 * action, and an update changes nothing because a calendar holds only its code.
 */
#include "PDBOICalendar.h"

#include "PDCalendar.h"
#include "PDDatabase.h"

#include "erp/dispids/Calendars.h"

namespace D = ErpDispid;

// Passed to ApplyChange together with missingLine and defaultLine as the location it reports
// under.
#define PD_SOURCE L"BOIClasses/Src/PDBOICalendar"

PDBOICalendar::PDBOICalendar(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomCalendars.CalendarsManager", D::Calendars::BusComponent,
                 D::Calendars::Load, D::Calendars::End)
{
}

PDObj* PDBOICalendar::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCalendar>(prmReuse);
}

std::vector<Variant> PDBOICalendar::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(4))};
}

void PDBOICalendar::LoadRecord(IDispatch* prmRecordP)
{
    const HCString code = PDBOIDispatch::Text(prmRecordP, D::Calendars::ccal);
    std::unique_ptr<PDCalendar> calendarP = NewRecordObject<PDCalendar>();
    // The code is the only field a calendar keeps.
    calendarP->SetCode(code);
    AddRecordObject(std::move(calendarP));
}

void PDBOICalendar::EndLoad()
{
    // Built after the last record is added, so the index covers every loaded calendar at once.
    GetDatabaseP()->BuildCalendarIndex(this);
}

const PDBOIClass::NetListPlan* PDBOICalendar::GetNetListPlan() const
{
    // A function-local static, built on the first call and shared by every later call. It names
    // ccal as the key, the same field that LoadRecord and ApplyNotification read.
    static const NetListPlan plan{L"kvcom010", D::Calendars::ChangeList, D::Calendars::RowAction,
                                  0,           {TextRange(L"ccal", 4)},  {{L"ccal", D::Calendars::ccal}},
                                  {}};
    return &plan;
}

void PDBOICalendar::ApplyNotification(PDNotification* prmNotificationP)
{
    const HCString code = FieldText(prmNotificationP->GetKeyFields(), L"ccal");
    PDDatabase* databaseP = GetDatabaseP();
    ApplyChange(*prmNotificationP,
                {.find = [&]() -> PDObj* { return databaseP->FindCalendar(code); },
                 .create = [&]() -> PDObj*
                 {
                     std::unique_ptr<PDCalendar> newP = NewRecordObject<PDCalendar>();
                     // The raw pointer is kept before ownership moves to AddRecordObject, so the
                     // calendar can still be indexed and returned.
                     PDCalendar* calendarP = newP.get();
                     calendarP->SetCode(code);
                     AddRecordObject(std::move(newP));
                     // If adding the calendar to the index fails and there is no index yet, the
                     // whole index is built from this class's objects, which now include the new
                     // calendar. If it fails while an index already exists, nothing more is done.
                     if (!databaseP->IndexCalendar(calendarP) && databaseP->GetCalendarIndexP() == nullptr)
                         databaseP->BuildCalendarIndex(this);
                     return calendarP;
                 },
                 .remove =
                     [&](PDObj& prmObj)
                 {
                     // The code leaves the index before the object is removed, so the index is not
                     // left holding the code of a removed calendar.
                     databaseP->UnindexCalendar(code);
                     databaseP->RemoveObject(&prmObj);
                 },
                 // A calendar carries nothing but its code.
                 .update = [](PDObj&) {},
                 .followUp = nullptr,
                 .source = PD_SOURCE,
                 .missingLine = 248,
                 .defaultLine = 261});
}
