#pragma once
// The staffing of a production cell over a date range (both ends inclusive).
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"

#include <cstdint>

class PDProductionCell;

class PDResources : public PDObj
{
public:
    PDResources() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    uint32_t GetSequenceNumber() const { return sequenceNumber_; }
    bool SetSequenceNumber(uint32_t prmNumber) { return Assign(sequenceNumber_, prmNumber); }
    const HCDateEx& GetEffectiveDate() const { return effectiveDate_; }
    bool SetEffectiveDate(const HCDateEx& prmDate) { return Assign(effectiveDate_, prmDate); }
    const HCDateEx& GetExpiryDate() const { return expiryDate_; }
    bool SetExpiryDate(const HCDateEx& prmDate) { return Assign(expiryDate_, prmDate); }
    uint32_t GetNumberOfFlowlines() const { return numberOfFlowlines_; }
    bool SetNumberOfFlowlines(uint32_t prmNumber) { return Assign(numberOfFlowlines_, prmNumber); }
    uint32_t GetNumberOfOperators() const { return numberOfOperators_; }
    bool SetNumberOfOperators(uint32_t prmNumber) { return Assign(numberOfOperators_, prmNumber); }
    // The share of the day's capacity, in percent, that replenishment kanbans may take.
    const HCDouble& GetPercentage() const { return percentage_; }
    bool SetPercentage(const HCDouble& prmPercentage) { return Assign(percentage_, prmPercentage); }

    // Whether the date lies in the record's range.
    bool IsInForce(const HCDateEx& prmDate) const
    {
        return effectiveDate_ <= prmDate && prmDate <= expiryDate_;
    }

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of resources.
    bool SetProductionCellP(PDProductionCell* prmCellP);

private:
    uint32_t sequenceNumber_ = 0;
    HCDateEx effectiveDate_ = HCDateEx::minimum;
    HCDateEx expiryDate_ = HCDateEx::maximum;
    uint32_t numberOfFlowlines_ = 0;
    uint32_t numberOfOperators_ = 0;
    HCDouble percentage_;
    PDProductionCell* productionCellP_ = nullptr;
};
