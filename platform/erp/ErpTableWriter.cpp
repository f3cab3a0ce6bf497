/*
 * Reads and writes any entity's rows in a fixed order. It converts text per column kind, builds
 * the full row, counts the kanban's open schedules before a schedule write, runs the SQL with
 * every value bound, rereads the stored row and only then checks the row rules. Rows are addressed
 * by their key through KeyExpression, either from text keys (Get, Delete) or from a row already
 * read (Current, UpdateValues). UNIQUE failures from the key indexes become E_INVALIDARG refusals
 * naming the key. Rules are checked after the statement has run.
 */
#include "erp/ErpTableWriter.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpTime.h"

#include <charconv>
#include <set>

namespace
{

[[noreturn]] void Refuse(const std::string& text)
{
    ThrowComError(E_INVALIDARG, Utf8ToWide(text));
}

// Callers put the returned column's own name into SQL, never the caller's text, so an unknown name
// is refused before any SQL is built.
const ErpColumn& ColumnOf(const ErpEntity& entity, const std::string& name)
{
    const ErpColumn* column = entity.Find(name);
    if (column == nullptr)
    {
        Refuse("table " + entity.table + " has no column \"" + name + "\"");
    }
    return *column;
}

// Binds by the variant's alternative; anything other than int, real or text, such as the monostate
// of an open date, binds NULL.
void Bind(ErpStatement& statement, int index, const ErpValue& value)
{
    if (const auto* number = std::get_if<int64_t>(&value))
    {
        statement.Bind(index, *number);
    }
    else if (const auto* real = std::get_if<double>(&value))
    {
        statement.Bind(index, *real);
    }
    else if (const auto* text = std::get_if<std::string>(&value))
    {
        statement.Bind(index, *text);
    }
    else
    {
        statement.BindNull(index);
    }
}

// Compares the key as a row value; for two keys this gives WHERE (KeyExpression()) = (?, ?), so
// the bound values must match how the expression reads the columns.
std::string KeyCondition(const ErpEntity& entity)
{
    std::string marks;
    for (size_t i = 0; i < entity.keys.size(); ++i)
    {
        marks += i == 0 ? "?" : ", ?";
    }
    return " WHERE (" + entity.KeyExpression() + ") = (" + marks + ")";
}

// Each text key is converted by its column's kind, so "7" binds as the integer 7 on an Int column.
// A wrong number of values is refused before anything is bound.
void BindKey(ErpStatement& statement, const ErpEntity& entity, const std::vector<std::string>& key, int first)
{
    if (key.size() != entity.keys.size())
    {
        std::string names;
        for (const std::string& name : entity.keys)
        {
            names += (names.empty() ? "" : " ") + name;
        }
        Refuse("table " + entity.table + " is keyed by " + std::to_string(entity.keys.size()) + " values (" +
               names + ")");
    }
    for (size_t i = 0; i < key.size(); ++i)
    {
        Bind(statement, first + static_cast<int>(i),
             ErpTableWriter::Convert(entity.Column(entity.keys[i]), key[i]));
    }
}

// The order number and its position must be set together: orno "" with position 0, or both filled.
// For example, orno "" with position 3 is refused.
void CheckOrder(const ErpEntity& entity, const ErpRow& row, const char* position)
{
    const bool empty = ErpValueText(row[entity.IndexOf("orno")]).empty();
    const bool zero = ErpValueInt(row[entity.IndexOf(position)]) == 0;
    if (empty != zero)
    {
        Refuse("table " + entity.table + ": orno must be empty exactly when " + position + " is 0");
    }
}

// The open schedules, before a write, of the kanban the schedule row will belong to after it; none
// when the write is no schedule's or its caller checks the open schedules itself.
std::optional<int64_t> OpenBefore(ErpDatabase& db, const ErpEntity& entity, const ErpRow& after,
                                  ErpRowRules rules)
{
    if (entity.table != "kvpcd006" || rules != ErpRowRules::All)
    {
        return std::nullopt;
    }
    return ErpTableWriter::OpenSchedules(db, after[entity.IndexOf("kbid")], after[entity.IndexOf("kbsq")]);
}

void CheckRules(ErpDatabase& db, const ErpEntity& entity, const ErpRow& row,
                std::optional<int64_t> openBefore)
{
    for (const std::string& name : entity.keys)
    {
        const ErpColumn& column = entity.Column(name);
        const ErpValue& value = row[entity.IndexOf(name)];
        if (column.bound.empty())
        {
            continue;
        }
        // A numeric key must lie in 0..bound. A text key is compared byte by byte, so "A10" passes
        // a bound of "A9" because '1' sorts before '9'.
        const bool outside = column.IsNumeric()
                                 ? (ErpValueInt(value) < 0 || ErpValueInt(value) > std::stoll(column.bound))
                                 : ErpValueText(value) > column.bound;
        if (outside)
        {
            Refuse("table " + entity.table + ": " + name + " \"" + ErpValueText(value) +
                   "\" lies outside the ids the server reads (up to \"" + column.bound + "\")");
        }
    }
    if (entity.table == "kvkan120")
    {
        CheckOrder(entity, row, "orpo");
    }
    else if (entity.table == "kvkan110")
    {
        CheckOrder(entity, row, "pono");
    }
    else if (openBefore)
    {
        // Whatever the write changed (the quantities, or the key that puts the row on another
        // kanban), the kanban the row now belongs to may not hold more open schedules than before
        // once it holds two: one that holds two already (an older plant's) keeps them, and each
        // stays writable.
        ErpTableWriter::CheckOpenSchedules(db, row[entity.IndexOf("kbid")], row[entity.IndexOf("kbsq")],
                                           *openBefore);
    }
}

// The key columns of a row, bound as the key expression reads them (NULL as its kind's zero).
void BindKeyRow(ErpStatement& statement, const ErpEntity& entity, const ErpRow& row, int first)
{
    int index = first;
    for (const std::string& key : entity.keys)
    {
        const size_t column = entity.IndexOf(key);
        if (entity.columns[column].IsNumeric())
        {
            statement.Bind(index++, ErpValueInt(row[column]));
        }
        else
        {
            statement.Bind(index++, ErpValueText(row[column]));
        }
    }
}

// Keeps the given order; each value is converted by its column's kind, which refuses bad text
// before anything is written.
ErpValueAssignments Converted(const ErpEntity& entity, const ErpAssignments& values)
{
    ErpValueAssignments converted;
    for (const auto& [name, text] : values)
    {
        const ErpColumn& column = ColumnOf(entity, name);
        converted.emplace_back(column.name, ErpTableWriter::Convert(column, text));
    }
    return converted;
}

} // namespace

// Number kinds need from_chars to consume the whole text, so "12x", " 12", "+12" and "" are all
// refused.
ErpValue ErpTableWriter::Convert(const ErpColumn& column, const std::string& text)
{
    const char* end = text.data() + text.size();
    switch (column.kind)
    {
    case ErpKind::Int:
    {
        int64_t value = 0;
        const auto result = std::from_chars(text.data(), end, value);
        if (result.ec != std::errc() || result.ptr != end)
        {
            Refuse("\"" + text + "\" is not a whole number for " + column.name);
        }
        return value;
    }
    case ErpKind::Real:
    case ErpKind::Hours:
    {
        double value = 0;
        const auto result = std::from_chars(text.data(), end, value);
        if (result.ec != std::errc() || result.ptr != end)
        {
            Refuse("\"" + text + "\" is not a number for " + column.name);
        }
        return value;
    }
    case ErpKind::Date:
    {
        const auto day = ErpTime::DayOf(text);
        // An empty date stays empty text. Any other text must both parse as a day and be exactly
        // 10 characters, and what is stored is DayOf's value.
        if (!text.empty() && (!day || text.size() != 10))
        {
            Refuse("\"" + text + "\" is not a day YYYY-MM-DD for " + column.name);
        }
        return text.empty() ? ErpValue(std::string()) : ErpValue(*day);
    }
    case ErpKind::DateTime:
    {
        if (text.empty())
        {
            return std::string();
        }
        // Accepts either the stored or the slashed form and always returns the stored form, so
        // both inputs end up stored alike.
        const auto seconds =
            ErpTime::ParseStored(text) ? ErpTime::ParseStored(text) : ErpTime::ParseSlashed(text);
        if (!seconds)
        {
            Refuse("\"" + text + "\" is not a date-time YYYY-MM-DD HH:MM:SS for " + column.name);
        }
        return ErpTime::FormatStored(*seconds);
    }
    case ErpKind::Text:
        break;
    }
    return text;
}

// Answers nullopt when no row matches the converted key; otherwise it returns the first matching
// row.
std::optional<ErpRow> ErpTableWriter::Get(ErpDatabase& db, const ErpEntity& entity,
                                          const std::vector<std::string>& key)
{
    ErpStatement statement =
        db.Prepare("SELECT " + entity.ColumnList() + " FROM " + entity.table + KeyCondition(entity));
    BindKey(statement, entity, key, 1);
    if (!statement.Step())
    {
        return std::nullopt;
    }
    return ReadErpRow(statement, 0, entity.columns.size());
}

std::vector<ErpRow> ErpTableWriter::List(ErpDatabase& db, const ErpEntity& entity)
{
    ErpStatement statement = db.Prepare("SELECT " + entity.ColumnList() + " FROM " + entity.table +
                                        " ORDER BY " + entity.KeyExpression());
    std::vector<ErpRow> rows;
    while (statement.Step())
    {
        rows.push_back(ReadErpRow(statement, 0, entity.columns.size()));
    }
    return rows;
}

ErpRow ErpTableWriter::Insert(ErpDatabase& db, const ErpEntity& entity, const ErpAssignments& values)
{
    return InsertValues(db, entity, Converted(entity, values));
}

// Every column except a generated id is written explicitly. A column that is not given takes its
// kind's zero, then NULL if it is a nullable Date column, then its converted addDefault if that is
// set and not ''; each later rule overrides the earlier one.
ErpRow ErpTableWriter::InsertValues(ErpDatabase& db, const ErpEntity& entity,
                                    const ErpValueAssignments& values, ErpRowRules rules)
{
    ErpRow row(entity.columns.size());
    std::vector<bool> given(entity.columns.size(), false);
    for (const auto& [name, value] : values)
    {
        const size_t index = entity.IndexOf(ColumnOf(entity, name).name);
        row[index] = value;
        given[index] = true;
    }
    std::set<std::string> nullable;
    // Asks the live table which columns allow NULL, since only those Date columns may be left
    // open.
    ErpStatement info = db.Prepare("SELECT name FROM pragma_table_info(?) WHERE \"notnull\" = 0");
    info.Bind(1, entity.table);
    while (info.Step())
    {
        nullable.insert(info.Text(0));
    }
    std::string names;
    std::string marks;
    for (size_t i = 0; i < entity.columns.size(); ++i)
    {
        const ErpColumn& column = entity.columns[i];
        const bool generatedId = column.name == "id" && !entity.tracked && !given[i];
        if (generatedId)
        {
            continue;
        }
        if (!given[i])
        {
            row[i] = column.IsNumeric() ? ErpValue(int64_t{0}) : ErpValue(std::string());
            if (column.kind == ErpKind::Date && nullable.count(column.name) != 0)
            {
                row[i] = std::monostate{}; // an open date, as the plant tables keep it
            }
            if (!column.addDefault.empty() && column.addDefault != "''")
            {
                row[i] = Convert(column, column.addDefault);
            }
        }
        names += (names.empty() ? "" : ", ") + column.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    // Counted before the INSERT for the kanban the new row will belong to, so CheckRules can
    // compare the count afterwards.
    const std::optional<int64_t> openBefore = OpenBefore(db, entity, row, rules);
    ErpStatement statement =
        db.Prepare("INSERT INTO " + entity.table + " (" + names + ") VALUES (" + marks + ")");
    int index = 1;
    for (size_t i = 0; i < entity.columns.size(); ++i)
    {
        if (!(entity.columns[i].name == "id" && !entity.tracked && !given[i]))
        {
            Bind(statement, index++, row[i]);
        }
    }
    try
    {
        statement.Run();
    }
    catch (const ComError& error)
    {
        // A key index violation is recognised by "UNIQUE" in SQLite's message and refused with the
        // key's values; any other failure is rethrown as it is.
        if (error.Description().find(L"UNIQUE") != std::wstring::npos)
        {
            std::string key;
            for (const std::string& k : entity.keys)
            {
                key += (key.empty() ? "" : ", ") + k + "=" + ErpValueText(row[entity.IndexOf(k)]);
            }
            Refuse("table " + entity.table + " already holds the key (" + key + ")");
        }
        throw;
    }
    // The generated id is read back into the row before the row is reread by its key.
    if (!entity.tracked && !given[entity.IndexOf("id")])
    {
        ErpStatement last = db.Prepare("SELECT last_insert_rowid()");
        last.Step();
        row[entity.IndexOf("id")] = last.Int(0);
    }
    // Rereading gives the values as SQLite stored them, and these are what the rules check and the
    // caller receives.
    ErpRow stored = *Current(db, entity, row);
    CheckRules(db, entity, stored, openBefore);
    return stored;
}

ErpRow ErpTableWriter::Update(ErpDatabase& db, const ErpEntity& entity, const std::vector<std::string>& key,
                              const ErpAssignments& values)
{
    const std::optional<ErpRow> current = Get(db, entity, key);
    if (!current)
    {
        Refuse("table " + entity.table + " has no row with that key");
    }
    return UpdateValues(db, entity, *current, Converted(entity, values));
}

ErpRow ErpTableWriter::UpdateValues(ErpDatabase& db, const ErpEntity& entity, const ErpRow& keyRow,
                                    const ErpValueAssignments& values, ErpRowRules rules)
{
    if (values.empty())
    {
        Refuse("nothing to set");
    }
    // keyRow holds the row's key before the write; target is that row with the assignments
    // applied, so when a key column changes, the final reread finds the row under its new key.
    std::optional<ErpRow> target = Current(db, entity, keyRow);
    if (!target)
    {
        Refuse("table " + entity.table + " has no row with that key");
    }
    std::string assignments;
    for (const auto& [name, value] : values)
    {
        const ErpColumn& column = ColumnOf(entity, name);
        assignments += (assignments.empty() ? "" : ", ") + column.name + " = ?";
        (*target)[entity.IndexOf(column.name)] = value;
    }
    // Counted for the kanban the row will belong to after the write, so moving a schedule to
    // another kanban compares that kanban's counts.
    const std::optional<int64_t> openBefore = OpenBefore(db, entity, *target, rules);
    ErpStatement statement =
        db.Prepare("UPDATE " + entity.table + " SET " + assignments + KeyCondition(entity));
    int index = 1;
    for (const auto& assignment : values)
    {
        Bind(statement, index++, assignment.second);
    }
    // The assignment values take the first parameters and the old key from keyRow follows them, in
    // the order SET ... WHERE reads them.
    BindKeyRow(statement, entity, keyRow, index);
    try
    {
        statement.Run();
    }
    catch (const ComError& error)
    {
        if (error.Description().find(L"UNIQUE") != std::wstring::npos)
        {
            Refuse("table " + entity.table + " already holds the new key");
        }
        throw;
    }
    ErpRow stored = *Current(db, entity, *target);
    CheckRules(db, entity, stored, openBefore);
    return stored;
}

std::optional<ErpRow> ErpTableWriter::Current(ErpDatabase& db, const ErpEntity& entity, const ErpRow& keyRow)
{
    ErpStatement statement =
        db.Prepare("SELECT " + entity.ColumnList() + " FROM " + entity.table + KeyCondition(entity));
    BindKeyRow(statement, entity, keyRow, 1);
    if (!statement.Step())
    {
        return std::nullopt;
    }
    return ReadErpRow(statement, 0, entity.columns.size());
}

// An unknown key is refused rather than deleting nothing. The delete triggers log the row and, for
// kvkan120, also remove its schedules.
void ErpTableWriter::Delete(ErpDatabase& db, const ErpEntity& entity, const std::vector<std::string>& key)
{
    if (!Get(db, entity, key))
    {
        Refuse("table " + entity.table + " has no row with that key");
    }
    ErpStatement statement = db.Prepare("DELETE FROM " + entity.table + KeyCondition(entity));
    BindKey(statement, entity, key, 1);
    statement.Run();
}

// A schedule is open while its completed quantity cqua is below its quantity squa: cqua 5 of squa
// 8 counts, 8 of 8 does not.
int64_t ErpTableWriter::OpenSchedules(ErpDatabase& db, const ErpValue& kbid, const ErpValue& kbsq)
{
    ErpStatement open =
        db.Prepare("SELECT count(*) FROM kvpcd006 WHERE kbid = ? AND kbsq = ? AND cqua < squa");
    Bind(open, 1, kbid);
    Bind(open, 2, kbsq);
    open.Step();
    return open.Int(0);
}

void ErpTableWriter::CheckOpenSchedules(ErpDatabase& db, const ErpValue& kbid, const ErpValue& kbsq,
                                        int64_t before)
{
    const int64_t now = OpenSchedules(db, kbid, kbsq);
    // Refuses only when the kanban ends with two or more open schedules and more than before: 0 to
    // 1 passes, 1 to 2 is refused, and 2 to 2 passes.
    if (now > 1 && now > before)
    {
        Refuse("kanban " + ErpValueText(kbid) + ":" + ErpValueText(kbsq) +
               " would have more than one open schedule");
    }
}

// Space-separated name=value pairs in column order, e.g. "kbid=K1 seqn=2".
std::string ErpTableWriter::Describe(const ErpEntity& entity, const ErpRow& row)
{
    std::string text;
    for (size_t i = 0; i < entity.columns.size(); ++i)
    {
        text += (text.empty() ? "" : " ") + entity.columns[i].name + "=" + ErpValueText(row[i]);
    }
    return text;
}
