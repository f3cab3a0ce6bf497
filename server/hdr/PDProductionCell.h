#pragma once
// A production cell: a work centre with one or more flow lines, working by a calendar, with its
// dated staffing, capacity adjustments and item assignments, and the production kanbans it makes.
#include "PDObj.h"

#include "halcyn/HCDouble.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDAdjustments;
class PDCalendar;
class PDCellAssignments;
class PDProductionKanban;
class PDResources;

enum PDProductionCellType : int32_t
{
    PD_MIXED_MODEL_CELL = 10,
    PD_MULTI_MODEL_CELL = 20
};

class PDProductionCell : public PDObj
{
public:
    PDProductionCell() = default;

    // Every listed part leaves the database with the cell.
    void Unlink() override;
    virtual int32_t GetProductionCellType() const = 0;

    const HCString& GetCellId() const { return code_; }
    bool SetCellId(const HCString& prmCode) { return Assign(code_, prmCode); }
    const HCString& GetDescription() const { return description_; }
    bool SetDescription(const HCString& prmDescription) { return Assign(description_, prmDescription); }
    bool GetAllowDueDateChange() const { return allowDueDateChange_; }
    bool SetAllowDueDateChange(bool prmAllow) { return Assign(allowDueDateChange_, prmAllow); }
    // Minutes added once to a kanban's duration.
    const HCDouble& GetExtraTime() const { return extraTime_; }
    bool SetExtraTime(const HCDouble& prmExtraTime) { return Assign(extraTime_, prmExtraTime); }

    PDCalendar* GetCalendarP() const { return calendarP_; }
    // Relation setter over the calendar's list of cells.
    bool SetCalendarP(PDCalendar* prmCalendarP);

    HCPointerVector<PDAdjustments>& GetAdjustmentPV() { return adjustmentPV_; }
    HCPointerVector<PDCellAssignments>& GetCellAssignmentPV() { return cellAssignmentPV_; }
    HCPointerVector<PDResources>& GetResourcePV() { return resourcePV_; }
    HCPointerVector<PDProductionKanban>& GetProductionKanbanPV() { return productionKanbanPV_; }

    // The Remove rule over each list: with all set every listed object leaves the database and the
    // list empties; otherwise the object leaves the list. False when it was not listed.
    bool RemoveAdjustment(PDAdjustments* prmAdjustmentP, const bool& all);
    bool RemoveCellAssignment(PDCellAssignments* prmAssignmentP, const bool& all);
    bool RemoveResource(PDResources* prmResourceP, const bool& all);
    bool RemoveProductionKanban(PDProductionKanban* prmKbP, const bool& all);

private:
    HCString code_;
    HCString description_;
    bool allowDueDateChange_ = false;
    PDCalendar* calendarP_ = nullptr;
    HCPointerVector<PDAdjustments> adjustmentPV_;
    HCPointerVector<PDCellAssignments> cellAssignmentPV_;
    HCPointerVector<PDResources> resourcePV_;
    HCPointerVector<PDProductionKanban> productionKanbanPV_;
    HCDouble extraTime_;
};
