#pragma once
// Loads the calendar lines that lie inside the time fences around the board date. The statement
// orders the lines by date, so the first line after the window ends the load.
#include "oledb/PDCOLEClass.h"

class PDCOLECalendarLine : public PDCOLEClass
{
public:
    PDCOLECalendarLine(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    void BeginLoad() override;
    RowResult LoadRow() override;
    HCString GetStatementSuffix() const override { return L" ORDER BY date"; }

private:
    // Both ends inclusive.
    HCDateEx windowStart_;
    HCDateEx windowEnd_;
};
