#pragma once
// One day of a production cell's capacity picture, as the cell last built it. The bucket lists the
// day's open schedules without owning them.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCPointerVector.h"

class PDSchedule;

class PDDailyBucket
{
public:
    PDDailyBucket() = default;
    explicit PDDailyBucket(const HCDateEx& prmDate) : date_(prmDate) {}

    const HCDateEx& GetDate() const { return date_; }
    void SetDate(const HCDateEx& prmDate) { date_ = prmDate; }
    // The day's open schedules, in the cell's schedule order.
    HCPointerVector<PDSchedule>& GetSchedulePV() { return schedulePV_; }
    const HCPointerVector<PDSchedule>& GetSchedulePV() const { return schedulePV_; }

private:
    HCDateEx date_ = HCDateEx::minimum;
    HCPointerVector<PDSchedule> schedulePV_;
};
