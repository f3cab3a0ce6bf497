#pragma once
// The minutes of work reported done on one day of a production cell, per flow line: those the ERP
// reports, and those of a completed quantity a planner reported through the server that the ERP's
// figures do not hold yet. The entry count is the number of flow lines of the staffing in force
// when the record was made.
#include "halcyn/HCDouble.h"

#include <cstdint>
#include <vector>

struct PDDayBooking
{
    explicit PDDayBooking(uint32_t prmFlowLines)
        : oneTimeERP(prmFlowLines), repERP(prmFlowLines), oneTimePlanner(prmFlowLines),
          repPlanner(prmFlowLines), entryCount(prmFlowLines)
    {
    }

    std::vector<HCDouble> oneTimeERP;
    std::vector<HCDouble> repERP;
    std::vector<HCDouble> oneTimePlanner;
    std::vector<HCDouble> repPlanner;
    uint32_t entryCount;
};
