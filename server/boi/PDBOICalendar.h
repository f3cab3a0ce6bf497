#pragma once
// Loads the calendars and builds the calendar index; follows the calendars' change list.
#include "boi/PDBOIIndexedLoader.h"
#include "model/PDCalendar.h"

class PDBOICalendar : public PDBOIIndexedLoader<PDCalendar>
{
public:
    PDBOICalendar(PDMeta* prmMetaP, int32_t prmClsId);

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
