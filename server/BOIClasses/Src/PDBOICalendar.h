#pragma once
// Loads the calendars and builds the calendar index; follows the calendars' change list.
#include "PDBOIClass.h"

class PDBOICalendar : public PDBOIClass
{
public:
    PDBOICalendar(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
    const NetListPlan* GetNetListPlan() const override;
};
