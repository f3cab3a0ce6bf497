#include "PDBOICalendar.h"

#include "PDCalendar.h"
#include "PDDatabase.h"

#define PD_SOURCE L"BOIClasses/Src/PDBOICalendar"

PDBOICalendar::PDBOICalendar(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomCalendars.CalendarsManager", 116, 101, 123)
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
    const HCString code = PDBOIDispatch::Text(prmRecordP, 109);
    std::unique_ptr<PDCalendar> calendarP = NewRecordObject<PDCalendar>();
    calendarP->SetCode(code);
    AddRecordObject(std::move(calendarP));
}

void PDBOICalendar::EndLoad()
{
    GetDatabaseP()->BuildCalendarIndex(this);
}

const PDBOIClass::NetListPlan* PDBOICalendar::GetNetListPlan() const
{
    static const NetListPlan plan{L"kvcom010", 134, 110, 0, {TextRange(L"ccal", 4)}, {{L"ccal", 109}}, {}};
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
                     PDCalendar* calendarP = newP.get();
                     calendarP->SetCode(code);
                     AddRecordObject(std::move(newP));
                     if (!databaseP->IndexCalendar(calendarP) && databaseP->GetCalendarIndexP() == nullptr)
                         databaseP->BuildCalendarIndex(this);
                     return calendarP;
                 },
                 .remove =
                     [&](PDObj& prmObj)
                 {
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
