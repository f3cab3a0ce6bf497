#pragma once
// An item assigned to a production cell over a date range (both ends inclusive), with the extra
// time every schedule of the item on the cell takes.
#include "model/PDFunctions.h"
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"

#include <cstdint>

class PDItem;
class PDProductionCell;

class PDCellAssignments : public PDObj
{
public:
    PDCellAssignments() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    uint32_t GetSequenceNumber() const { return sequenceNumber_; }
    bool SetSequenceNumber(uint32_t prmNumber) { return Assign(sequenceNumber_, prmNumber); }
    const HCDouble& GetExtraTime() const { return extraTime_; }
    bool SetExtraTime(const HCDouble& prmExtraTime) { return Assign(extraTime_, prmExtraTime); }
    int32_t GetTimeUnit() const { return timeUnit_; }
    bool SetTimeUnit(int32_t prmUnit) { return Assign(timeUnit_, prmUnit); }
    const HCDateEx& GetEffectiveDate() const { return effectiveDate_; }
    bool SetEffectiveDate(const HCDateEx& prmDate) { return Assign(effectiveDate_, prmDate); }
    const HCDateEx& GetExpiryDate() const { return expiryDate_; }
    bool SetExpiryDate(const HCDateEx& prmDate) { return Assign(expiryDate_, prmDate); }

    // Whether the date lies in the assignment's range.
    bool IsInForce(const HCDateEx& prmDate) const
    {
        return effectiveDate_ <= prmDate && prmDate <= expiryDate_;
    }
    HCDouble GetExtraTimeMin() const { return extraTime_ * HCDouble(MinutesPerUnit(timeUnit_)); }

    // The item keeps no list of its assignments.
    PDItem* GetItemP() const { return itemP_; }
    bool SetItemP(PDItem* prmItemP) { return Assign(itemP_, prmItemP); }
    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of cell assignments.
    bool SetProductionCellP(PDProductionCell* prmCellP);

private:
    uint32_t sequenceNumber_ = 0;
    HCDouble extraTime_;
    int32_t timeUnit_ = PD_MINUTES;
    HCDateEx effectiveDate_ = HCDateEx::minimum;
    HCDateEx expiryDate_ = HCDateEx::maximum;
    PDItem* itemP_ = nullptr;
    PDProductionCell* productionCellP_ = nullptr;
};
