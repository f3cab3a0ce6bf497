#pragma once

// The production-kanban writes the ERP applies itself: a completion reported by the planner. Its
// refusals are answers (a message), not failed calls.

#include <string>

class ErpDatabase;

namespace ErpKanbanWrites
{

// Completes the kanban (kbid, seqn) with the completed quantity: in one transaction its status becomes
// 40, its completed quantity `quantity`, its complete date-time the ERP clock's now, and its open
// schedules are deleted. Refused (the message answered, nothing written): an unknown kanban, one
// completed already or on hold, a status other than 40, a negative quantity. Empty: accepted.
std::string Complete(ErpDatabase& db, const std::string& kbid, int32_t seqn, double quantity, int32_t status);

} // namespace ErpKanbanWrites
