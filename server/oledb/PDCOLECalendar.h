#pragma once
// Loads the calendars and builds the calendar index.
#include "oledb/PDCOLEClass.h"

class PDCOLECalendar : public PDCOLEClass
{
public:
    PDCOLECalendar(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    void EndLoad() override;
};
