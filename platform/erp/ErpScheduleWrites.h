#pragma once

// The schedule rules of the ERP: what a saved edit of a schedule record does (a completed quantity
// splits the schedule and books the quantity on its kanban) and the line-balance choice for a cell and
// day, with the duration rule the board uses, so that the ERP and the board agree on a schedule's
// duration.

#include "erp/ErpTableWriter.h"

#include <string>

class ErpDatabase;

namespace ErpScheduleWrites
{

// Writes one schedule record's pending edits, inside the save's transaction. A completed quantity q
// above 0 on an open schedule of quantity s and duration d makes the record the completed part
// (quantity and completed quantity q, duration d·q/s) and, when q < s, adds an open schedule with the
// next sequence number, the rest of the quantity and of the duration, and the record's cell, date, line
// balance, flow line and order number; the kanban's completed quantity grows by q and its status
// becomes 30 when it is below. A changed flow line moves a released or in-process kanban as the board
// does: on a line (not 0) 30, off the lines with its whole quantity in the schedule 20.
void Save(ErpDatabase& db, const ErpEntity& entity, const ErpRow& current, const ErpValueAssignments& edits);

// The line balance `lbid` chosen for the open schedules of `cell` on `day` ("YYYY-MM-DD"; of `item` on a
// multi-model cell, whose line balances are the item's): each takes it, with its duration recomputed
// (DurationMinutes, stored in hours). Refused (the message answered, nothing written): an unknown cell,
// a line balance that does not exist or is not in force on the day. Empty: accepted. A day that is no
// date: ComError E_INVALIDARG.
std::string ChooseLineBalance(ErpDatabase& db, const std::string& cell, const std::string& day,
                              const std::string& lbid, const std::string& item);

// The minutes a schedule of `quantity` takes: max(0, quantity - 1) takt times, the cycle time once, and
// the extra time of the item's cell assignment in force; each time in its own unit (20 minutes, any
// other hours).
struct DurationInputs
{
    double quantity = 0;
    double takt = 0;
    double cycle = 0;
    int64_t lineBalanceUnit = 20;
    double extra = 0;
    int64_t extraUnit = 20;
};
double DurationMinutes(const DurationInputs& inputs);

} // namespace ErpScheduleWrites
