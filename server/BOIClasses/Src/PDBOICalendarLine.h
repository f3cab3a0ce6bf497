#pragma once
// Loads the working hours of the calendars' days inside the time fences around the board date; a
// line the ERP answers outside them is reported and skipped.
#include "PDBOIClass.h"

class PDBOICalendarLine : public PDBOIClass
{
public:
    PDBOICalendarLine(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void BeginLoad() override;

private:
    // Both ends inclusive.
    HCDateEx windowStart_;
    HCDateEx windowEnd_;
};
