#pragma once
// The order of a flow line's schedules when it is renumbered: by production order number, numbers
// closer than the precision by the item code of their kanbans.
class PDSchedule;

struct PDScheduleFlowLineLess
{
    bool operator()(const PDSchedule* prmAP, const PDSchedule* prmBP) const;
};
