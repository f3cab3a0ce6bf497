/*
 * Loads each calendar row as a PDCalendar holding only its code. After the last row, it asks the
 * database to build its calendar index over the loaded calendars.
 */
#include "oledb/PDCOLECalendar.h"

#include "model/PDCalendar.h"
#include "model/PDDatabase.h"

PDCOLECalendar::PDCOLECalendar(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"Calendar", L"kvcom011")
{
    SetKeyColumns({L"ccal"});
}

PDObj* PDCOLECalendar::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCalendar>(prmReuse);
}

PDCOLEClass::RowResult PDCOLECalendar::LoadRow()
{
    std::unique_ptr<PDCalendar> calendarP = NewRowObject<PDCalendar>();
    calendarP->SetCode(ReadText(L"ccal"));
    AddRowObject(std::move(calendarP));
    return PD_COLE_NEXT_ROW;
}

void PDCOLECalendar::EndLoad()
{
    GetDatabaseP()->BuildCalendarIndex(this);
}
