#pragma once
// A working calendar: one line per calendar day the back end kept, and the cells that work by it.
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

class PDCalendarLines;
class PDProductionCell;

class PDCalendar : public PDObj
{
public:
    PDCalendar() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Lines in date order and cells in code order; the closest-date searches rely on the date order.
    void Resolve() override;
    // Every line leaves the database with its calendar.
    void Unlink() override;

    const HCString& GetCode() const { return code_; }
    bool SetCode(const HCString& prmCode) { return Assign(code_, prmCode); }
    HCPointerVector<PDCalendarLines>& GetCalendarLinePV() { return linePV_; }
    const HCPointerVector<PDCalendarLines>& GetCalendarLinePV() const { return linePV_; }
    HCPointerVector<PDProductionCell>& GetProductionCellPV() { return productionCellPV_; }
    const HCPointerVector<PDProductionCell>& GetProductionCellPV() const { return productionCellPV_; }

    // The first working day on or after the date; the last line's date when there is none, and the
    // date itself for a calendar without lines.
    HCDateEx GetForwardClosestDate(const HCDateEx& prmDate) const;
    // The last working day on or before the date; the first line's date when there is none, and the
    // date itself for a calendar without lines.
    HCDateEx GetBackwardClosestDate(const HCDateEx& prmDate) const;
    // The active line of the date; none when there is none.
    PDCalendarLines* FindCalendarLine(const HCDateEx& prmDate) const;

    // With all set every line leaves the database and the list empties; otherwise the line leaves
    // the list. False when the line was not listed.
    bool RemoveCalendarLine(PDCalendarLines* prmLineP, const bool& all);
    bool RemoveProductionCell(PDProductionCell* prmCellP);

private:
    HCString code_;
    HCPointerVector<PDCalendarLines> linePV_;
    HCPointerVector<PDProductionCell> productionCellPV_;
};
