/*
 * Writes schedule records for the board. Saving a schedule's edits with a positive completed
 * quantity splits the record into a completed part and an open rest and adds the completion to the
 * kanban; without one, the edits are written as they are and a flow-line edit moves the kanban's
 * status. Choosing a line balance rewrites the balance and the duration of a cell's open schedules
 * of one day inside its own transaction. Durations follow DurationMinutes, fed with the balance's
 * takt and cycle and the item's extra time in force on that day.
 */
#include "erp/ErpScheduleWrites.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpTime.h"

#include <algorithm>
#include <cmath>

namespace
{

// Stored codes of the unit, cell-type and status columns, as the code below compares them.
constexpr int64_t minutesUnit = 20;
constexpr int64_t hoursUnit = 10;
constexpr int64_t multiModelCell = 20;
constexpr int64_t released = 20;
constexpr int64_t inProcess = 30;
constexpr int64_t completedStatus = 40;
// Quantities closer than this are the same quantity: a completion of all but this leaves no rest.
constexpr double sameQuantity = 1e-9;

// Any unit other than minutesUnit, hoursUnit included, counts as hours and gives a factor of 60.
double MinutesPer(int64_t unit)
{
    return unit == minutesUnit ? 1.0 : 60.0;
}

// The edited value of a column, or null when the edits leave it unchanged.
const ErpValue* Edited(const ErpValueAssignments& edits, const std::string& column)
{
    for (const auto& [name, value] : edits)
    {
        if (name == column)
        {
            return &value;
        }
    }
    return nullptr;
}

// An existing assignment is replaced in place, so each column appears only once.
void Put(ErpValueAssignments& values, const std::string& column, ErpValue value)
{
    for (auto& assignment : values)
    {
        if (assignment.first == column)
        {
            assignment.second = std::move(value);
            return;
        }
    }
    values.emplace_back(column, std::move(value));
}

// An empty bound is open.
bool InForce(const ErpValue& from, const ErpValue& to, const std::string& day)
{
    // A bound that DayOf cannot read, the empty one included, is open; the bounds and the day are
    // compared as texts.
    const auto first = ErpTime::DayOf(ErpValueText(from));
    const auto last = ErpTime::DayOf(ErpValueText(to));
    return (!first || *first <= day) && (!last || day <= *last);
}

// The extra time of the item's first cell assignment in force on the day; 0 when none is.
void TakeExtraTime(ErpDatabase& db, const std::string& cell, const std::string& item, const std::string& day,
                   ErpScheduleWrites::DurationInputs* inputs)
{
    // Rows are walked in seqn order and the first one in force wins; when none is, only extra is
    // reset, and extraUnit keeps its earlier value.
    ErpStatement statement =
        db.Prepare("SELECT stme, tunt, efdt, exdt FROM kvpcd004 WHERE cell = ? AND item = ? ORDER BY seqn");
    statement.Bind(1, cell).Bind(2, item);
    while (statement.Step())
    {
        if (InForce(ReadErpValue(statement, 2), ReadErpValue(statement, 3), day))
        {
            inputs->extra = statement.Real(0);
            inputs->extraUnit = statement.Int(1);
            return;
        }
    }
    inputs->extra = 0;
}

// A kanban placed on a flow line is in process, and one taken off the lines with its whole quantity
// still scheduled is released: the board's rule for every placing, so that the ERP, its change list
// and a restart show the status the board answered. Each write of the flow line places the kanban, on
// the same line of another day too; a completed kanban is never placed.
void FollowFlowLine(ErpDatabase& db, const ErpEntity& entity, const ErpRow& current,
                    const ErpValueAssignments& edits)
{
    const ErpValue* flowLine = Edited(edits, "flln");
    if (flowLine == nullptr)
    {
        return;
    }
    const ErpEntity& kanbans = *FindErpEntity("kvkan120");
    // The kanban is looked up by the schedule's kbid and kbsq from its current row; a missing
    // kanban leaves every status alone.
    const auto kanban = ErpTableWriter::Get(db, kanbans,
                                            {ErpValueText(current[entity.IndexOf("kbid")]),
                                             std::to_string(ErpValueInt(current[entity.IndexOf("kbsq")]))});
    if (!kanban)
    {
        return;
    }
    const int64_t status = ErpValueInt((*kanban)[kanbans.IndexOf("kbst")]);
    if (status == completedStatus)
    {
        return;
    }
    int64_t next = status;
    // Any non-zero flow line means placed. Zero means taken off: the kanban is released only when
    // the schedule's squa equals its kbqt within sameQuantity, and otherwise it keeps its status.
    if (ErpValueInt(*flowLine) != 0)
    {
        next = inProcess;
    }
    else if (std::abs(ErpValueReal(current[entity.IndexOf("squa")]) -
                      ErpValueReal((*kanban)[kanbans.IndexOf("kbqt")])) < sameQuantity)
    {
        next = released;
    }
    // The kanban is written only when its status actually changes.
    if (next != status)
    {
        ErpTableWriter::UpdateValues(db, kanbans, *kanban, {{"kbst", next}});
    }
}

} // namespace

double ErpScheduleWrites::DurationMinutes(const DurationInputs& in)
{
    // The board's rule, step by step in its order, so that both arrive at the same number.
    const double units = std::max(0.0, in.quantity - 1.0);
    const double taktMinutes = in.takt * MinutesPer(in.lineBalanceUnit);
    const double cycleMinutes = in.cycle * MinutesPer(in.lineBalanceUnit);
    const double run = units * taktMinutes + cycleMinutes;
    return run + in.extra * MinutesPer(in.extraUnit);
}

void ErpScheduleWrites::Save(ErpDatabase& db, const ErpEntity& entity, const ErpRow& current,
                             const ErpValueAssignments& edits)
{
    const ErpValue* completed = Edited(edits, "cqua");
    const double q = completed != nullptr ? ErpValueReal(*completed) : 0.0;
    // With no completion, or a zero or negative one, the edits are written as they stand and only
    // the flow line is followed.
    if (q <= 0)
    {
        ErpTableWriter::UpdateValues(db, entity, current, edits);
        FollowFlowLine(db, entity, current, edits);
        return;
    }
    // after holds the record as the edits leave it; the rest copies its values from it, while squa
    // and dutn are taken from the current row.
    ErpRow after = current;
    for (const auto& [name, value] : edits)
    {
        after[entity.IndexOf(name)] = value;
    }
    const auto value = [&](const char* column) -> const ErpValue& { return after[entity.IndexOf(column)]; };
    const double s = ErpValueReal(current[entity.IndexOf("squa")]);
    const double d = ErpValueReal(current[entity.IndexOf("dutn")]);
    // The duration is shared in proportion to quantity: squa 10, dutn 5 and a completion of 4 give
    // 2 to the completed part and 3 to the rest; with squa 0 the part keeps the whole duration.
    const double done = s > 0 ? d * q / s : d;

    const std::string kbid = ErpValueText(value("kbid"));
    const int64_t kbsq = ErpValueInt(value("kbsq"));
    // The rest takes the place of the part completed: the kanban keeps as many open schedules as it
    // had, which the rule on open schedules asks of the split as a whole.
    const int64_t open = ErpTableWriter::OpenSchedules(db, kbid, kbsq);
    // The edited record becomes the completed part: its scheduled quantity is cut to q, and it is
    // completed in full.
    ErpValueAssignments part = edits;
    Put(part, "squa", q);
    Put(part, "cqua", q);
    Put(part, "dutn", done);
    // Both writes pass ButOpenSchedules; the open-schedule rule is applied to the split as a whole
    // by CheckOpenSchedules below, against the count taken before.
    ErpTableWriter::UpdateValues(db, entity, current, part, ErpRowRules::ButOpenSchedules);
    // A rest is made only when more than sameQuantity remains, so completing 9.9999999999 of 10
    // leaves none.
    if (q < s - sameQuantity)
    {
        // The rest takes the sequence after the kanban's highest sseq.
        ErpStatement last = db.Prepare("SELECT max(sseq) FROM kvpcd006 WHERE kbid = ? AND kbsq = ?");
        last.Bind(1, kbid).Bind(2, kbsq);
        last.Step();
        ErpTableWriter::InsertValues(db, entity,
                                     {{"kbid", kbid},
                                      {"kbsq", kbsq},
                                      {"sseq", last.Int(0) + 1},
                                      {"sdat", value("sdat")},
                                      {"cell", value("cell")},
                                      {"lbid", value("lbid")},
                                      {"dutn", d - done},
                                      {"tunt", value("tunt")},
                                      {"flln", value("flln")},
                                      {"pono", value("pono")},
                                      {"squa", s - q},
                                      {"cqua", 0.0}},
                                     ErpRowRules::ButOpenSchedules);
    }
    ErpTableWriter::CheckOpenSchedules(db, kbid, kbsq, open);
    const ErpEntity& kanbans = *FindErpEntity("kvkan120");
    // The completion is added to the kanban's qtcp, and its status rises at least to inProcess; a
    // higher status, completed included, is kept.
    if (const auto kanban = ErpTableWriter::Get(db, kanbans, {kbid, std::to_string(kbsq)}))
    {
        const int64_t status = ErpValueInt((*kanban)[kanbans.IndexOf("kbst")]);
        ErpTableWriter::UpdateValues(db, kanbans, *kanban,
                                     {{"qtcp", ErpValueReal((*kanban)[kanbans.IndexOf("qtcp")]) + q},
                                      {"kbst", std::max(status, inProcess)}});
    }
}

std::string ErpScheduleWrites::ChooseLineBalance(ErpDatabase& db, const std::string& cell,
                                                 const std::string& day, const std::string& lbid,
                                                 const std::string& item)
{
    const auto parsed = ErpTime::DayOf(day);
    // Only a malformed day throws; every later failure is answered as text, with nothing
    // committed.
    if (!parsed || day.size() != 10 || day[4] != '-')
    {
        ThrowComError(E_INVALIDARG, Utf8ToWide("\"" + day + "\" is not a day YYYY-MM-DD"));
    }
    ErpTransaction transaction(db);
    ErpStatement cellRow = db.Prepare("SELECT ctyp FROM kvpcd001 WHERE cell = ?");
    cellRow.Bind(1, cell);
    if (!cellRow.Step())
    {
        return "the production cell " + cell + " does not exist";
    }
    // A multi-model cell takes the given item's line balance; any other cell takes its first
    // balance of lbid in item order.
    const bool multi = cellRow.Int(0) == multiModelCell;

    // A multi-model cell's line balances belong to one item each; a mixed-model cell's serve all.
    ErpStatement balance = db.Prepare(
        multi ? "SELECT takt, cycl, tunt, efdt, exdt FROM kvpcd005 WHERE cell = ? AND lbid = ? AND item = ?"
              : "SELECT takt, cycl, tunt, efdt, exdt FROM kvpcd005 WHERE cell = ? AND lbid = ?"
                " ORDER BY item LIMIT 1");
    balance.Bind(1, cell).Bind(2, lbid);
    if (multi)
    {
        balance.Bind(3, item);
    }
    const std::string name =
        "the line balance " + lbid + (multi ? " of item " + item + " on cell " : " of cell ") + cell;
    if (!balance.Step())
    {
        return name + " does not exist";
    }
    if (!InForce(ReadErpValue(balance, 3), ReadErpValue(balance, 4), day))
    {
        return name + " is not in force on " + day;
    }
    DurationInputs inputs;
    inputs.takt = balance.Real(0);
    inputs.cycle = balance.Real(1);
    inputs.lineBalanceUnit = balance.Int(2);

    const ErpEntity& schedules = *FindErpEntity("kvpcd006");
    // Open schedules of the cell whose sdat, with slashes turned to dashes, begins with the day.
    // The join brings the kanban's item, which is empty when no kanban matches, and a multi-model
    // cell keeps only the given item's kanbans.
    ErpStatement open = db.Prepare("SELECT " + schedules.ColumnList("s.") +
                                   ", ifnull(k.item, '') FROM kvpcd006 s LEFT JOIN kvkan120 k"
                                   " ON k.kbid = s.kbid AND k.seqn = s.kbsq"
                                   " WHERE s.cell = ? AND substr(replace(s.sdat, '/', '-'), 1, 10) = ?"
                                   " AND s.cqua < s.squa" +
                                   std::string(multi ? " AND k.item = ?" : "") + " ORDER BY " +
                                   schedules.KeyExpression("s."));
    open.Bind(1, cell).Bind(2, day);
    if (multi)
    {
        open.Bind(3, item);
    }
    // All rows are collected first, so the updates below run only after the query is done stepping
    // over the same table.
    std::vector<std::pair<ErpRow, std::string>> found;
    while (open.Step())
    {
        found.emplace_back(ReadErpRow(open, 0, schedules.columns.size()),
                           open.Text(static_cast<int>(schedules.columns.size())));
    }
    for (const auto& [row, kanbanItem] : found)
    {
        // Each schedule uses its own quantity and its kanban item's extra time; the duration is
        // stored in hours, so 1080 minutes store 18 with tunt hoursUnit.
        inputs.quantity = ErpValueReal(row[schedules.IndexOf("squa")]);
        TakeExtraTime(db, cell, kanbanItem, day, &inputs);
        ErpTableWriter::UpdateValues(
            db, schedules, row,
            {{"lbid", lbid}, {"dutn", DurationMinutes(inputs) / 60.0}, {"tunt", hoursUnit}});
    }
    transaction.Commit();
    // The empty text means the line balance was applied and committed.
    return {};
}
