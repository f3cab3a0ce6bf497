#pragma once

// A generated plant in memory, one vector per table of the demo schema. References between rows
// are indexes into the other vectors (-1: none); kNoDay is a NULL date. The codes are the schema's:
// yes/no 10/20, time units 10 hours and 20 minutes.

#include "Days.h"

#include <climits>
#include <string>
#include <vector>

namespace plantgen
{

constexpr Day kNoDay = INT_MIN;
constexpr int kHours = 10;
constexpr int kMinutes = 20;
constexpr int kMixedModel = 10;
constexpr int kMultiModel = 20;

struct Item
{
    std::string code;
    std::string description;
    int type = 10; // 10 manufactured, 20 purchased
    std::string warehouse;
    int leadTime = 0;
    int leadTimeUnit = kHours;
};

struct Calendar
{
    std::string code;
};

struct CalendarLine
{
    int calendar = -1;
    Day date = 0;
    double hours = 0;
};

struct Cell
{
    std::string code;
    std::string description;
    int calendar = -1;
    int type = kMixedModel;
    double extraMinutes = 0;
    bool allowDueDateChange = false;
};

struct CellAssignment
{
    int cell = -1;
    int sequence = 0;
    int item = -1;
    Day effective = 0;
    Day expiry = kNoDay;
    double extraTime = 0;
    int unit = kMinutes;
};

struct LineBalance
{
    int item = -1; // multi-model cells only
    std::string id;
    Day effective = 0;
    Day expiry = kNoDay;
    bool isDefault = false;
    double takt = 0;
    double cycle = 0;
    int unit = kMinutes;
    int operators = 1; // per flow line
    int cell = -1;
};

struct Resource
{
    int cell = -1;
    int sequence = 0;
    Day effective = 0;
    Day expiry = kNoDay;
    int flowLines = 1;
    int operators = 1;
    double percent = 0;
};

struct Adjustment
{
    Day date = 0;
    int type = 20; // 20 subtract, 10 add
    double duration = 0;
    int unit = kHours;
    int cell = -1;
};

struct ReasonCode
{
    std::string code;
    std::string description;
};

struct SalesOrderLine
{
    std::string order;
    int position = 0;
    Day delivery = 0;
};

struct ProductionKanban
{
    std::string id;
    int sequence = 0;
    int status = 10; // 10 empty, 20 released, 30 in process, 40 completed
    int item = -1;
    int quantity = 0;
    Day start = kNoDay;
    Day due = kNoDay;
    int cell = -1; // none only for category 30
    int reason = -1;
    int parent = -1; // a production kanban
    int policy = 10; // 10 replenishment, 20 one-time
    bool hold = false;
    int salesOrderLine = -1;
    int category = 10;
};

struct SupplierKanban
{
    std::string id;
    int sequence = 0;
    int item = -1;
    int quantity = 0;
    Day start = kNoDay;
    Day due = kNoDay;
    std::string supplier;
    int status = 10; // 10 empty, 20 released, 40 shipped, 50 available
    int reason = -1;
    Day acknowledged = kNoDay;
    Day received = kNoDay; // with receivedMinute; none is written as 1970-01-01 00:00:00
    int receivedMinute = 0;
    Day released = kNoDay; // with releasedMinute, likewise
    int releasedMinute = 0;
    int parent = -1; // a production kanban
    int policy = 10;
    Day shipped = kNoDay;
    int category = 10;
    std::string purchaseOrder; // empty: none
    int purchaseOrderPosition = 0;
};

struct Schedule
{
    int cell = -1;
    int order = 0; // place on the flow line, 0 when not on a line
    Day date = 0;
    int kanban = -1;
    double duration = 0; // hours
    int flowLine = 0;
    int lineBalance = -1;
    double scheduled = 0;
    int completed = 0;
    int sequence = 1;
};

struct Plant
{
    Day boardDate = 0;

    std::vector<Item> items;
    std::vector<Calendar> calendars;
    std::vector<CalendarLine> calendarLines;
    std::vector<Cell> cells;
    std::vector<CellAssignment> cellAssignments;
    std::vector<LineBalance> lineBalances;
    std::vector<Resource> resources;
    std::vector<Adjustment> adjustments;
    std::vector<ReasonCode> reasonCodes;
    std::vector<SalesOrderLine> salesOrderLines;
    std::vector<ProductionKanban> productionKanbans;
    std::vector<SupplierKanban> supplierKanbans;
    std::vector<Schedule> schedules;
};

} // namespace plantgen
