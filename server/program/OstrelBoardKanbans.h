#pragma once
// What the Cell Leader and Production Leveling Board documents read of a cell's kanbans in the
// same way: the kanbans of a day's bucket, the kanbans on hold that still have work left, and
// the stored duration of a schedule in the hours both documents write.

#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <vector>

class PDDailyBucket;
class PDProductionCell;
class PDProductionKanban;
class PDSchedule;

class OstrelBoardKanbans
{
public:
    struct Scheduled
    {
        const PDSchedule* scheduleP;
        const PDProductionKanban* kanbanP;
    };
    // The bucket's schedules with their production kanbans, in the bucket's order. A schedule
    // without one is logged as the failed check given and passed over.
    static std::vector<Scheduled> OfBucket(const PDDailyBucket& prmBucket, const wchar_t* prmFailedCheck);

    // The cell's production kanbans that are on hold with some quantity left, in the cell's list
    // order; a kanban with nothing left has no work to show.
    static std::vector<const PDProductionKanban*> OnHold(const PDProductionCell& prmCell);

    // The schedule's stored duration in hours. The documents tell the client the unit is hours
    // ("TimeUnit" 10), so a schedule kept in minutes is converted rather than written as hours.
    static HCDouble StoredHours(const PDSchedule& prmSchedule);
};
