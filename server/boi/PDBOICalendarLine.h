#pragma once
// Loads the working hours of the calendars' days inside the time fences around the board date; a
// line the ERP answers outside them is reported and skipped. Follows the lines' change list; a
// calendar's lines stay in date order.
#include "boi/PDBOIClass.h"

class PDBOICalendarLine : public PDBOIClass
{
public:
    PDBOICalendarLine(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void BeginLoad() override;
    const NetListPlan* GetNetListPlan() const override;

private:
    // Both ends inclusive.
    HCDateEx windowStart_;
    HCDateEx windowEnd_;
};
