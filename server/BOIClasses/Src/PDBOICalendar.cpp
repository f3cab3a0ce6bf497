#include "PDBOICalendar.h"

#include "PDCalendar.h"
#include "PDDatabase.h"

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
