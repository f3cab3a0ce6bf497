#pragma once
// One day of a production cell's capacity picture, as the cell last built it, every quantity in
// minutes. The bucket lists the day's open schedules without owning them; a copy of a bucket is its
// holder's own.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCPointerVector.h"

#include <vector>

class PDSchedule;

class PDDailyBucket
{
public:
    PDDailyBucket() = default;
    explicit PDDailyBucket(const HCDateEx& prmDate) : date_(prmDate) {}

    const HCDateEx& GetDate() const { return date_; }
    void SetDate(const HCDateEx& prmDate) { date_ = prmDate; }
    // The working minutes of every flow line of the day together.
    const HCDouble& GetCapacity() const { return capacity_; }
    void SetCapacity(const HCDouble& prmMinutes) { capacity_ = prmMinutes; }
    // Capacity less both loads.
    const HCDouble& GetCapacityLeft() const { return capacityLeft_; }
    void SetCapacityLeft(const HCDouble& prmMinutes) { capacityLeft_ = prmMinutes; }
    // What one-time kanbans take of the day: booked minutes and the open work charged to the day.
    const HCDouble& GetOneTimeLoad() const { return oneTimeLoad_; }
    void SetOneTimeLoad(const HCDouble& prmMinutes) { oneTimeLoad_ = prmMinutes; }
    // The one-time minutes booked as done on the day.
    const HCDouble& GetOneTimeBooked() const { return oneTimeBooked_; }
    void SetOneTimeBooked(const HCDouble& prmMinutes) { oneTimeBooked_ = prmMinutes; }
    const HCDouble& GetRepLoad() const { return repLoad_; }
    void SetRepLoad(const HCDouble& prmMinutes) { repLoad_ = prmMinutes; }
    const HCDouble& GetRepBooked() const { return repBooked_; }
    void SetRepBooked(const HCDouble& prmMinutes) { repBooked_ = prmMinutes; }
    // The share of the capacity, in percent, that replenishment kanbans may take on the day.
    const HCDouble& GetRepPercentage() const { return repPercentage_; }
    void SetRepPercentage(const HCDouble& prmPercentage) { repPercentage_ = prmPercentage; }
    // The day's open schedules, in the cell's schedule order.
    HCPointerVector<PDSchedule>& GetSchedulePV() { return schedulePV_; }
    const HCPointerVector<PDSchedule>& GetSchedulePV() const { return schedulePV_; }
    // The minutes booked on each flow line of the day's staffing, the first flow line first.
    std::vector<HCDouble>& GetFlowLineMinutes() { return flowLineMinutes_; }
    const std::vector<HCDouble>& GetFlowLineMinutes() const { return flowLineMinutes_; }

private:
    HCDateEx date_ = HCDateEx::minimum;
    HCDouble capacity_;
    HCDouble capacityLeft_;
    HCDouble oneTimeLoad_;
    HCDouble oneTimeBooked_;
    HCDouble repLoad_;
    HCDouble repBooked_;
    HCDouble repPercentage_;
    HCPointerVector<PDSchedule> schedulePV_;
    std::vector<HCDouble> flowLineMinutes_;
};
