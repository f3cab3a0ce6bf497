/*
 * Computes one table's net changes from the erp_change trigger rows and filters them by column
 * ranges. NetChanges reads the rows of the period ordered by key and id, and folds each key's run
 * into one action carrying its last snapshot values. It keeps an action only if every range
 * accepts those values through InRange, and at the end sorts the result by the entity's key order.
 * InRange relies on day bounds that CheckRange has already accepted.
 */
#include "erp/ErpChangeList.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpTime.h"

#include <algorithm>
#include <charconv>

namespace
{

bool ReadNumber(const std::string& text, double* value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    // The whole text must parse: for "12x" the parse stops before the end, so the check fails.
    return result.ec == std::errc() && result.ptr == end;
}

bool IsDay(const ErpColumn& column)
{
    return column.kind == ErpKind::Date || column.kind == ErpKind::DateTime;
}

} // namespace

void ErpChangeList::CheckRange(const ErpRange& range)
{
    for (const std::string* bound : {&range.from, &range.to})
    {
        if (bound->empty())
        {
            continue;
        }
        double number = 0;
        // Text columns are not checked, so any bound fits them.
        const bool bad = (range.column->IsNumeric() && !ReadNumber(*bound, &number)) ||
                         (IsDay(*range.column) && !ErpTime::DayOf(*bound));
        if (bad)
        {
            ThrowComError(E_INVALIDARG, Utf8ToWide("the bound \"" + *bound + "\" does not fit the field " +
                                                   range.column->name));
        }
    }
}

bool ErpChangeList::InRange(const ErpRange& range, const ErpValue& value)
{
    if (range.column->IsNumeric())
    {
        const double x = ErpValueReal(value);
        double bound = 0;
        return (range.from.empty() || (ReadNumber(range.from, &bound) && x >= bound)) &&
               (range.to.empty() || (ReadNumber(range.to, &bound) && x <= bound));
    }
    if (IsDay(*range.column))
    {
        if (range.from.empty() && range.to.empty())
        {
            return true;
        }
        const auto day = ErpTime::DayOf(ErpValueText(value));
        // The day bounds are dereferenced without a check, so the range must have passed
        // CheckRange first.
        return day && (range.from.empty() || *day >= *ErpTime::DayOf(range.from)) &&
               (range.to.empty() || *day <= *ErpTime::DayOf(range.to));
    }
    const std::string text = ErpValueText(value);
    // Comparison is by bytes, so "10" sorts before "9".
    return (range.from.empty() || text >= range.from) && (range.to.empty() || text <= range.to);
}

std::vector<ErpNetChange> ErpChangeList::NetChanges(ErpDatabase& db, const ErpEntity& entity, int64_t from,
                                                    int64_t to, const std::vector<ErpRange>& ranges)
{
    std::string columns;
    for (const ErpColumn& column : entity.columns)
    {
        // Each column's value comes from the JSON snapshot at $.name, which puts the entity's
        // columns at result index 2 onward, after keyv and action.
        columns += ", json_extract(snapshot, '$." + column.name + "')";
    }
    ErpStatement statement = db.Prepare("SELECT keyv, action" + columns +
                                        " FROM erp_change WHERE tbl = ? AND stamp >= ? AND stamp < ?"
                                        " ORDER BY keyv, id");
    statement.Bind(1, entity.table).Bind(2, from).Bind(3, to);

    std::vector<ErpNetChange> changes;
    std::string key;
    char first = 0;
    char last = 0;
    ErpRow values;
    const auto flush = [&]
    {
        if (first == 0)
        {
            return;
        }
        const bool before = first != 'I';
        const bool after = last != 'D';
        const char action = before ? (after ? 'U' : 'D') : (after ? 'I' : 0);
        const bool wanted = std::all_of(
            ranges.begin(), ranges.end(),
            [&](const ErpRange& range)
            { return InRange(range, values[static_cast<size_t>(range.column - entity.columns.data())]); });
        if (action != 0 && wanted)
        {
            changes.push_back({action, std::move(values)});
        }
        first = 0;
    };
    while (statement.Step())
    {
        std::string rowKey = statement.Text(0);
        // The first == 0 test makes the very first row start a run, even when its key equals the
        // empty initial key.
        if (first == 0 || rowKey != key)
        {
            flush();
            key = std::move(rowKey);
            first = statement.Text(1)[0];
        }
        last = statement.Text(1)[0];
        // Each row overwrites values, so the key's last change row is what gets flushed.
        values = ReadErpRow(statement, 2, entity.columns.size());
    }
    // The last key's run is still pending after the loop.
    flush();
    // SQL ordered keyv as text, so this sort puts the results in the entity's own key order.
    std::sort(changes.begin(), changes.end(),
              [&](const ErpNetChange& a, const ErpNetChange& b)
              { return CompareErpKeys(entity, a.values, b.values) < 0; });
    return changes;
}
