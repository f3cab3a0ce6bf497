/*
 * Describes each table of the plant's schema as a name, its column names, a row-count function and
 * a function that feeds one row's values to a RowSink in column order. The writers walk
 * PlantTables, call rows(plant), then call row(plant, i, sink) followed by EndRow for each index.
 * Each lambda's calls must stay in step with its column list, since sinks take values by position.
 * References between plant records are held as indices and are written here as the referred
 * record's code. A negative index or an empty text becomes NULL, with 0 in a paired number column.
 */
#include "Tables.h"

#include <string>

namespace plantgen
{

namespace
{

// Dates go in as DayText's text; kNoDay marks a missing date and goes in as NULL.
void Date(RowSink& sink, Day day)
{
    if (day == kNoDay)
    {
        sink.Null();
    }
    else
    {
        sink.Text(DayText(day));
    }
}

// The supplier tables write "no date-time" as the epoch, never as NULL.
void DateTime(RowSink& sink, Day day, int minute)
{
    // A real day is written with its minute of the day through DateTimeText.
    sink.Text(day == kNoDay ? std::string("1970-01-01 00:00:00") : DateTimeText(day, minute));
}

void YesNo(RowSink& sink, bool yes)
{
    // Booleans are stored as the codes 10 for yes and 20 for no, not as 1 and 0.
    sink.Integer(yes ? 10 : 20);
}

void TextOrNull(RowSink& sink, const std::string& text)
{
    // Empty text is written as NULL, so a field fed through here never holds an empty string.
    if (text.empty())
    {
        sink.Null();
    }
    else
    {
        sink.Text(text);
    }
}

const std::string& ReasonOf(const Plant& plant, int reason)
{
    // A negative reason index means no reason. The empty static string returned then becomes NULL
    // through TextOrNull, and being static it stays valid after the call.
    static const std::string none;
    return reason < 0 ? none : plant.reasonCodes[reason].code;
}

// The columns item, cwar, kbqt, stdt and endt of both kanban tables.
void ItemQuantityDates(RowSink& sink, const Plant& plant, int itemIndex, int quantity, Day start, Day due)
{
    // The warehouse written is the item's own warehouse, not one held on the kanban.
    const Item& item = plant.items[itemIndex];
    sink.Text(item.code);
    sink.Text(item.warehouse);
    sink.Integer(quantity);
    Date(sink, start);
    Date(sink, due);
}

// pkid and pksq: the parent production kanban's key, or NULL and 0.
void ParentKey(RowSink& sink, const Plant& plant, int parent)
{
    if (parent < 0)
    {
        sink.Null();
        // The sequence column takes 0 rather than NULL when there is no parent.
        sink.Integer(0);
    }
    else
    {
        sink.Text(plant.productionKanbans[parent].id);
        sink.Integer(plant.productionKanbans[parent].sequence);
    }
}

// One row-count function per Plant vector member: Count<&Plant::items> returns plant.items.size(),
// which gives Table::rows a plain function pointer without a separate lambda for each table.
template <auto Member> size_t Count(const Plant& plant)
{
    return (plant.*Member).size();
}

// Each lambda's sink calls must match its column list one for one; kvpsm001, for example, has six
// columns and six calls. InsertSink's EndRow catches a wrong count, but not two columns of the
// same type written in swapped order.
const std::vector<Table> kTables = {
    {"kvpsm001",
     {"item", "dsca", "kitm", "cwar", "ldtm", "tunt"},
     Count<&Plant::items>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const Item& item = plant.items[i];
         sink.Text(item.code);
         sink.Text(item.description);
         sink.Integer(item.type);
         sink.Text(item.warehouse);
         sink.Integer(item.leadTime);
         sink.Integer(item.leadTimeUnit);
     }},
    {"kvcom010",
     {"ccal"},
     Count<&Plant::calendars>,
     [](const Plant& plant, size_t i, RowSink& sink) { sink.Text(plant.calendars[i].code); }},
    {"kvcom011",
     {"ccal", "date", "whrs"},
     Count<&Plant::calendarLines>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const CalendarLine& line = plant.calendarLines[i];
         sink.Text(plant.calendars[line.calendar].code);
         Date(sink, line.date);
         sink.Real(line.hours);
     }},
    {"kvpcd001",
     {"cell", "dsca", "ccal", "ctyp", "sflt", "addc"},
     Count<&Plant::cells>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const Cell& cell = plant.cells[i];
         sink.Text(cell.code);
         sink.Text(cell.description);
         sink.Text(plant.calendars[cell.calendar].code);
         sink.Integer(cell.type);
         sink.Real(cell.extraMinutes);
         YesNo(sink, cell.allowDueDateChange);
     }},
    {"kvpcd004",
     {"cell", "seqn", "item", "efdt", "exdt", "stme", "tunt"},
     Count<&Plant::cellAssignments>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const CellAssignment& assignment = plant.cellAssignments[i];
         sink.Text(plant.cells[assignment.cell].code);
         sink.Integer(assignment.sequence);
         sink.Text(plant.items[assignment.item].code);
         Date(sink, assignment.effective);
         Date(sink, assignment.expiry);
         sink.Real(assignment.extraTime);
         sink.Integer(assignment.unit);
     }},
    {"kvpcd005",
     {"item", "lbid", "efdt", "exdt", "dflb", "takt", "cycl", "tunt", "nofp", "cell"},
     Count<&Plant::lineBalances>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const LineBalance& balance = plant.lineBalances[i];
         // A line balance with a negative item index has no item and gets NULL in the item column.
         if (balance.item < 0)
         {
             sink.Null();
         }
         else
         {
             sink.Text(plant.items[balance.item].code);
         }
         sink.Text(balance.id);
         Date(sink, balance.effective);
         Date(sink, balance.expiry);
         YesNo(sink, balance.isDefault);
         sink.Real(balance.takt);
         sink.Real(balance.cycle);
         sink.Integer(balance.unit);
         sink.Integer(balance.operators);
         sink.Text(plant.cells[balance.cell].code);
     }},
    {"kvpcd002",
     {"cell", "seqn", "efdt", "exdt", "nofl", "noop", "perc"},
     Count<&Plant::resources>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const Resource& resource = plant.resources[i];
         sink.Text(plant.cells[resource.cell].code);
         sink.Integer(resource.sequence);
         Date(sink, resource.effective);
         Date(sink, resource.expiry);
         sink.Integer(resource.flowLines);
         sink.Integer(resource.operators);
         sink.Real(resource.percent);
     }},
    {"kvpcd003",
     {"date", "adty", "dutn", "tunt", "cell"},
     Count<&Plant::adjustments>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const Adjustment& adjustment = plant.adjustments[i];
         Date(sink, adjustment.date);
         sink.Integer(adjustment.type);
         sink.Real(adjustment.duration);
         sink.Integer(adjustment.unit);
         sink.Text(plant.cells[adjustment.cell].code);
     }},
    {"kvcom001",
     {"reco", "dsca"},
     Count<&Plant::reasonCodes>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         sink.Text(plant.reasonCodes[i].code);
         sink.Text(plant.reasonCodes[i].description);
     }},
    {"kvkan250",
     {"sono", "spno", "ddat"},
     Count<&Plant::salesOrderLines>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const SalesOrderLine& line = plant.salesOrderLines[i];
         sink.Text(line.order);
         sink.Integer(line.position);
         Date(sink, line.delivery);
     }},
    {"kvkan120",
     {"kbid", "seqn", "kbst", "item", "cwar", "kbqt", "stdt", "endt", "cell", "reco", "pkid", "pksq", "type",
      "hold", "orno", "orpo", "kbct"},
     Count<&Plant::productionKanbans>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const ProductionKanban& kanban = plant.productionKanbans[i];
         sink.Text(kanban.id);
         sink.Integer(kanban.sequence);
         sink.Integer(kanban.status);
         ItemQuantityDates(sink, plant, kanban.item, kanban.quantity, kanban.start, kanban.due);
         // A kanban with a negative cell index gets NULL in the cell column.
         TextOrNull(sink, kanban.cell < 0 ? std::string() : plant.cells[kanban.cell].code);
         TextOrNull(sink, ReasonOf(plant, kanban.reason));
         ParentKey(sink, plant, kanban.parent);
         sink.Integer(kanban.policy);
         YesNo(sink, kanban.hold);
         // With no sales order line, orno is NULL and orpo is 0.
         const SalesOrderLine* line =
             kanban.salesOrderLine < 0 ? nullptr : &plant.salesOrderLines[kanban.salesOrderLine];
         TextOrNull(sink, line == nullptr ? std::string() : line->order);
         sink.Integer(line == nullptr ? 0 : line->position);
         sink.Integer(kanban.category);
     }},
    {"kvkan110",
     {"kbid", "seqn", "item", "cwar", "kbqt", "stdt", "endt", "bpid", "kbst", "reco",
      "akdt", "rcdt", "rldt", "pkid", "pksq", "type", "esdt", "kbct", "puor", "puno"},
     Count<&Plant::supplierKanbans>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const SupplierKanban& kanban = plant.supplierKanbans[i];
         sink.Text(kanban.id);
         sink.Integer(kanban.sequence);
         // Unlike kvkan120, this table has the item columns before the status, so the calls follow
         // that order.
         ItemQuantityDates(sink, plant, kanban.item, kanban.quantity, kanban.start, kanban.due);
         TextOrNull(sink, kanban.supplier);
         sink.Integer(kanban.status);
         TextOrNull(sink, ReasonOf(plant, kanban.reason));
         Date(sink, kanban.acknowledged);
         // Received and released are date-times and go in as the epoch text when missing, while
         // acknowledged and shipped are plain dates and go in as NULL.
         DateTime(sink, kanban.received, kanban.receivedMinute);
         DateTime(sink, kanban.released, kanban.releasedMinute);
         ParentKey(sink, plant, kanban.parent);
         sink.Integer(kanban.policy);
         Date(sink, kanban.shipped);
         sink.Integer(kanban.category);
         TextOrNull(sink, kanban.purchaseOrder);
         sink.Integer(kanban.purchaseOrderPosition);
     }},
    {"kvpcd006",
     {"cell", "pono", "sdat", "kbid", "kbsq", "dutn", "tunt", "flln", "lbid", "squa", "cqua", "sseq"},
     Count<&Plant::schedules>,
     [](const Plant& plant, size_t i, RowSink& sink)
     {
         const Schedule& schedule = plant.schedules[i];
         // The schedule refers to its production kanban by index; kbid and kbsq are copied from
         // that kanban.
         const ProductionKanban& kanban = plant.productionKanbans[schedule.kanban];
         sink.Text(plant.cells[schedule.cell].code);
         sink.Integer(schedule.order);
         Date(sink, schedule.date);
         sink.Text(kanban.id);
         sink.Integer(kanban.sequence);
         sink.Real(schedule.duration);
         // tunt takes the kHours constant on every row rather than a field of the schedule.
         sink.Integer(kHours);
         sink.Integer(schedule.flowLine);
         sink.Text(plant.lineBalances[schedule.lineBalance].id);
         sink.Real(schedule.scheduled);
         sink.Integer(schedule.completed);
         sink.Integer(schedule.sequence);
     }},
};

} // namespace

const std::vector<Table>& PlantTables()
{
    // Returns the same static vector on every call, so callers may keep references into it.
    return kTables;
}

} // namespace plantgen
