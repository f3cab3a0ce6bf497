#pragma once
// A line balance: the takt time and cycle time a production cell (on a multi-model cell, for one
// item) works at with a number of operators per flow line, over a date range (both ends inclusive).
#include "model/PDFunctions.h"
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDItem;
class PDProductionCell;

class PDLineBalanceInfo : public PDObj
{
public:
    PDLineBalanceInfo() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    const HCString& GetLineBalanceId() const { return lineBalanceId_; }
    bool SetLineBalanceId(const HCString& prmId) { return Assign(lineBalanceId_, prmId); }
    // Set on multi-model cells only; the item keeps no list of its line balances.
    PDItem* GetItemP() const { return itemP_; }
    bool SetItemP(PDItem* prmItemP) { return Assign(itemP_, prmItemP); }
    const HCDateEx& GetEffectiveDate() const { return effectiveDate_; }
    bool SetEffectiveDate(const HCDateEx& prmDate) { return Assign(effectiveDate_, prmDate); }
    const HCDateEx& GetExpiryDate() const { return expiryDate_; }
    bool SetExpiryDate(const HCDateEx& prmDate) { return Assign(expiryDate_, prmDate); }
    // Time per unit, in the line balance's own unit.
    const HCDouble& GetTaktTime() const { return taktTime_; }
    bool SetTaktTime(const HCDouble& prmTime) { return Assign(taktTime_, prmTime); }
    // Time added once per schedule, in the line balance's own unit.
    const HCDouble& GetCycleTime() const { return cycleTime_; }
    bool SetCycleTime(const HCDouble& prmTime) { return Assign(cycleTime_, prmTime); }
    bool IsDefault() const { return default_; }
    bool SetDefault(bool prmDefault) { return Assign(default_, prmDefault); }
    int32_t GetTimeUnit() const { return timeUnit_; }
    bool SetTimeUnit(int32_t prmUnit) { return Assign(timeUnit_, prmUnit); }
    uint32_t GetNumberOfOperators() const { return numberOfOperators_; }
    bool SetNumberOfOperators(uint32_t prmNumber) { return Assign(numberOfOperators_, prmNumber); }

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of line balances.
    bool SetProductionCellP(PDProductionCell* prmCellP);

    HCDouble GetTaktTimeMin() const { return taktTime_ * HCDouble(MinutesPerUnit(timeUnit_)); }
    HCDouble GetCycleTimeMin() const { return cycleTime_ * HCDouble(MinutesPerUnit(timeUnit_)); }
    // Whether the date lies in the line balance's range.
    bool IsInForce(const HCDateEx& prmDate) const
    {
        return effectiveDate_ <= prmDate && prmDate <= expiryDate_;
    }
    // The minutes a run of the quantity takes at this balance: takt time for every unit after the
    // first, plus the cycle time once.
    HCDouble GetRunMinutes(const HCDouble& prmQuantity) const;

    // The line of the line-balance document; selected when it is the line balance of the kanban's
    // schedule on the date.
    HCString GetXML(const HCDateEx& prmDate, const HCString& prmKanbanId, uint32_t prmSeqNo) const;

private:
    HCString lineBalanceId_;
    PDItem* itemP_ = nullptr;
    HCDateEx effectiveDate_ = HCDateEx::minimum;
    HCDateEx expiryDate_ = HCDateEx::maximum;
    HCDouble taktTime_;
    HCDouble cycleTime_;
    bool default_ = false;
    int32_t timeUnit_ = PD_MINUTES;
    uint32_t numberOfOperators_ = 0;
    PDProductionCell* productionCellP_ = nullptr;
};
