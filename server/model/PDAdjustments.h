#pragma once
// A one-day change of a production cell's capacity.
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"

#include <cstdint>

class PDProductionCell;

enum PDAdjustmentType : int32_t
{
    // Takes the duration off the day's capacity; any other type adds it.
    PD_ADJUST_SUBTRACT = 20
};

class PDAdjustments : public PDObj
{
public:
    PDAdjustments() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    const HCDateEx& GetDate() const { return date_; }
    bool SetDate(const HCDateEx& prmDate) { return Assign(date_, prmDate); }
    const HCDouble& GetDuration() const { return duration_; }
    bool SetDuration(const HCDouble& prmDuration) { return Assign(duration_, prmDuration); }
    int32_t GetAdjustmentType() const { return adjustmentType_; }
    bool SetAdjustmentType(int32_t prmType) { return Assign(adjustmentType_, prmType); }
    int32_t GetTimeUnit() const { return timeUnit_; }
    bool SetTimeUnit(int32_t prmUnit) { return Assign(timeUnit_, prmUnit); }

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of adjustments.
    bool SetProductionCellP(PDProductionCell* prmCellP);

private:
    HCDateEx date_ = HCDateEx::FromDayNumber(0);
    HCDouble duration_;
    int32_t adjustmentType_ = 0;
    int32_t timeUnit_ = 0;
    PDProductionCell* productionCellP_ = nullptr;
};
