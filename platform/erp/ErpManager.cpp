/*
 * Serves one COM business-object class over a company's SQLite database, with the members its
 * ErpManagerProfile lays out. Members() builds the dispatch table once per profile, and each
 * handler casts the ErpDispatch back to its ErpManager. The BusComponent call opens the database.
 * Every later call reaches Database(), which throws E_UNEXPECTED until then, and Intercept may
 * first answer the call from a fault row. Reads answer records or ErpEnumeration objects, and load
 * queries page by seeking on the key. Writes either collect edits in pending_ until check and
 * save, or go straight through ErpKanbanWrites and ErpScheduleWrites.
 */
#include "erp/ErpManager.h"

#include "com/Utf.h"
#include "erp/ErpAnswer.h"
#include "erp/ErpChangeRow.h"
#include "erp/ErpCompany.h"
#include "erp/ErpDateObject.h"
#include "erp/ErpEnumeration.h"
#include "erp/ErpFaults.h"
#include "erp/ErpKanbanWrites.h"
#include "erp/ErpRecord.h"
#include "erp/ErpScheduleWrites.h"
#include "erp/ErpServerDate.h"
#include "erp/ErpTime.h"
#include "erp/NetListSelectionCriteria.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{

// Binds by the variant's alternative: int64_t and double keep their SQL type, and any other value
// is bound as its text from ErpValueText.
void BindValue(ErpStatement& statement, int index, const ErpValue& value)
{
    if (const auto* number = std::get_if<int64_t>(&value))
    {
        statement.Bind(index, *number);
    }
    else if (const auto* real = std::get_if<double>(&value))
    {
        statement.Bind(index, *real);
    }
    else
    {
        statement.Bind(index, ErpValueText(value));
    }
}

// Lays out a member's COM parameter types from its query arguments, in order: each text, day or
// int range takes two, each instant range or Period takes two date objects, and each ignored
// argument takes one. Example: {TextRange, IntRange} gives VT_BSTR, VT_BSTR, VT_I4, VT_I4.
std::vector<VARTYPE> ArgTypes(const std::vector<ErpQueryArg>& args)
{
    std::vector<VARTYPE> types;
    for (const ErpQueryArg& arg : args)
    {
        switch (arg.kind)
        {
        case ErpArgKind::TextRange:
        case ErpArgKind::TextRangeNoCase:
        case ErpArgKind::DayRange:
            types.insert(types.end(), {VT_BSTR, VT_BSTR});
            break;
        case ErpArgKind::IntRange:
            types.insert(types.end(), {VT_I4, VT_I4});
            break;
        case ErpArgKind::InstantRange:
        case ErpArgKind::Period:
            types.insert(types.end(), {VT_DISPATCH, VT_DISPATCH});
            break;
        case ErpArgKind::IgnoredInt:
            types.push_back(VT_I4);
            break;
        case ErpArgKind::IgnoredObject:
            types.push_back(VT_DISPATCH);
            break;
        }
    }
    return types;
}

// An empty bound is open.
std::string Day(const std::string& text, const std::string& column, bool upper)
{
    if (text.empty())
    {
        // The open bounds are the lowest and highest texts of the same yyyy-mm-dd form, so the
        // BETWEEN in Load keeps every day on that side.
        return upper ? "9999-12-31" : "0000-00-00";
    }
    const auto day = ErpTime::DayOf(text);
    // Text that ErpTime::DayOf cannot read fails with E_INVALIDARG, naming both the text and the
    // column.
    if (!day)
    {
        ThrowComError(E_INVALIDARG, Utf8ToWide("\"" + text + "\" is not a day for " + column));
    }
    return *day;
}

} // namespace

// entity_ comes from profile.Entity(), which is the empty entity when the profile's table is
// unknown or empty. db_ stays null until BusComponent.
ErpManager::ErpManager(const ErpManagerProfile& profile)
    : ErpDispatch(nullptr, profile.progId), profile_(profile), entity_(profile.Entity())
{
}

ErpDatabase& ErpManager::Database()
{
    // db_ is only set by BindCompany, so every other member fails here with E_UNEXPECTED until the
    // BusComponent call has run.
    if (!db_)
    {
        ThrowComError(E_UNEXPECTED, L"the BusComponent has not been given yet");
    }
    return *db_;
}

const ErpMembers& ErpManager::Members() const
{
    // There is one table per profile, shared by every manager of that profile and built on first
    // use under the mutex. The key is the profile's address, which stays fixed because the
    // profiles live in a static vector, and std::map keeps the returned reference valid as entries
    // are added.
    static std::mutex mutex;
    static std::map<const ErpManagerProfile*, ErpMembers> built;
    const std::lock_guard<std::mutex> guard(mutex);
    auto found = built.find(&profile_);
    if (found == built.end())
    {
        found = built.emplace(&profile_, Build(profile_)).first;
    }
    return found->second;
}

bool ErpManager::Intercept(DISPID id, ErpCall& call)
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    // BusComponent is never intercepted, and neither is any call made before a database is bound;
    // such calls reach their own member, where Database() raises E_UNEXPECTED.
    if (id == profile_.busComponent || !db_)
    {
        return false;
    }
    // Returning false lets the member run as usual; returning true means the fault row has
    // answered the call instead.
    if (!AnswerFault(profile_.progId, id, call))
    {
        return false;
    }
    // A check answering another status has refused, as a real refusal would: the edits are gone.
    if (id == profile_.check && call.status != S_OK)
    {
        pending_.Drop();
    }
    return true;
}

bool ErpManager::AnswerRecordFault(DISPID id, ErpCall& call)
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    // Record calls use the ProgID with ":record" appended, so the fault rows for records and those
    // for the manager stay apart. Without a database, nothing is answered.
    return db_ && AnswerFault(profile_.progId + L":record", id, call);
}

bool ErpManager::AnswerFault(const std::wstring& object, DISPID id, ErpCall& call)
{
    // Every call is noted first, whether or not a fault row then answers it.
    ErpFaults::NoteCall(WideToUtf8(object), id);
    const auto fault = ErpFaults::TakeCallFault(*db_, WideToUtf8(object), id);
    if (!fault)
    {
        return false;
    }
    // A fault carrying a status answers the way a normal call would: that status becomes both the
    // HRESULT and the result.
    if (fault->status)
    {
        call.result = Variant(*fault->status);
        call.status = *fault->status;
        return true;
    }
    // A failing hresult is raised with the fault's text. Any other fault answers the call with
    // nothing set, so the member is skipped.
    if (FAILED(fault->hresult))
    {
        ThrowComError(fault->hresult, Utf8ToWide(fault->text));
    }
    return true;
}

void ErpManager::BindCompany(const std::string& company)
{
    const std::string path = ErpCompany::DatabaseOf(company);
    // The database must already exist. Replacing db_ destroys the ErpDatabase of any company bound
    // earlier.
    db_ = std::make_unique<ErpDatabase>(path, ErpDatabase::Open::Existing);
    pending_.Drop();
    registered_.clear();
}

ErpMembers ErpManager::Build(const ErpManagerProfile& profile)
{
    // Handlers receive the ErpDispatch base, and self casts it back to the ErpManager the table
    // belongs to.
    const auto self = [](ErpDispatch& d) -> ErpManager& { return static_cast<ErpManager&>(d); };
    ErpMembers members;
    members.push_back(
        {profile.busComponent, L"BusComponent", {VT_BSTR}, [self](ErpDispatch& d, ErpCall& call) {
             self(d).BindCompany(call.Utf8(0));
         }});
    // A zero dispid in the profile means the member is not offered; each optional member below
    // follows this rule.
    if (profile.load != 0)
    {
        members.push_back({profile.load, L"query", ArgTypes(profile.loadArgs),
                           [self](ErpDispatch& d, ErpCall& call)
                           { call.result = ErpObjectVariant(self(d).Load(call).get()); }});
    }
    if (profile.end != 0)
    {
        // endRead reads nothing; it only checks, through Database(), that a company is bound.
        members.push_back(
            {profile.end, L"endRead", {}, [self](ErpDispatch& d, ErpCall&) { self(d).Database(); }});
    }
    for (const ErpLookup& lookup : profile.lookups)
    {
        std::vector<VARTYPE> types;
        for (const std::string& column : lookup.columns)
        {
            // Each key argument's COM type follows its column: numeric columns are VT_I4 and the
            // others VT_BSTR. When ignoresDate is set, a trailing date object is added that Lookup
            // does not read.
            types.push_back(profile.Entity().Column(column).IsNumeric() ? VT_I4 : VT_BSTR);
        }
        if (lookup.ignoresDate)
        {
            types.push_back(VT_DISPATCH);
        }
        // The pointer into profile.lookups stays valid because the profiles are kept in a static
        // vector.
        const ErpLookup* l = &lookup;
        members.push_back({lookup.id, L"", types, [self, l](ErpDispatch& d, ErpCall& call) {
                               call.result = ErpObjectVariant(self(d).Lookup(*l, call).get());
                           }});
    }
    if (profile.changeList != 0)
    {
        members.push_back({profile.changeList,
                           L"getNetList",
                           {VT_BSTR, VT_DISPATCH},
                           [self](ErpDispatch& d, ErpCall& call) {
                               // Argument 0 is the table name and argument 1 is the
                               // NetListSelectionCriteria object.
                               call.result =
                                   ErpObjectVariant(self(d).ChangeList(call.Utf8(0), call.Object(1)).get());
                           },
                           true});
    }
    if (profile.periodChangeList != 0)
    {
        members.push_back({profile.periodChangeList, L"getNetList", ArgTypes(profile.periodChangeArgs),
                           [self](ErpDispatch& d, ErpCall& call)
                           { call.result = ErpObjectVariant(self(d).PeriodChangeList(call).get()); }});
    }
    // Write members are added only for the dispids the profile sets.
    BuildWrites(profile, &members);
    if (profile.serverDate != 0)
    {
        members.push_back({profile.serverDate,
                           L"getServerDate",
                           {},
                           [self](ErpDispatch& d, ErpCall& call)
                           {
                               ErpManager& manager = self(d);
                               // Database() is called only for its E_UNEXPECTED check before a
                               // company is bound; the server date itself is made from the
                               // manager.
                               manager.Database();
                               call.result = ErpObjectVariant(ErpServerDate::Make(&manager).get());
                           }});
    }
    return members;
}

std::string ErpManager::SelectSql() const
{
    // The columns come in entity order under the alias t, and MakeRecord relies on that when it
    // reads them back by position.
    std::string sql = "SELECT " + entity_.ColumnList("t.");
    if (entity_.table == "kvkan110")
    {
        // For kvkan110 one more column follows: the dsca of the row's supplier, found by bpid.
        // MakeRecord hands it to the record as its extra text.
        sql += ", (SELECT dsca FROM erp_supplier WHERE bpid = t.bpid)";
    }
    return sql + " FROM " + entity_.table + " t";
}

ComPtr<IDispatch> ErpManager::MakeRecord(const ErpStatement& statement)
{
    const size_t count = entity_.columns.size();
    std::string extra;
    // Only a statement that carries the supplier column has more columns than the entity.
    if (statement.ColumnCount() > static_cast<int>(count))
    {
        extra = statement.Text(static_cast<int>(count));
    }
    // The record is given this manager only when the entity has setters, which is how its edits
    // reach pending_.
    return ComPtr<IDispatch>::Adopt(new ErpRecord(entity_, ReadErpRow(statement, 0, count), SharedLock(),
                                                  Source(), std::move(extra),
                                                  entity_.setters.empty() ? nullptr : this));
}

std::vector<ComPtr<IDispatch>> ErpManager::Page(const std::string& select, const std::vector<ErpValue>& binds,
                                                size_t keyFrom, const ErpRow* after, size_t count)
{
    std::vector<ComPtr<IDispatch>> page;
    // run binds the query's values first. It then binds the last row's values for key columns 0
    // through equal, meaning the fixed ones plus the one compared with >. Last comes LIMIT, set to
    // the number of rows the page still lacks, and each row read is appended.
    const auto run = [&](const std::string& sql, const std::vector<ErpValue>& values, size_t equal)
    {
        ErpReusedStatement reused = Database().Reuse(sql);
        ErpStatement& statement = reused.get();
        int index = 1;
        for (const ErpValue& value : values)
        {
            BindValue(statement, index++, value);
        }
        // The key columns fixed to the last row's, then the one after them beyond it.
        for (size_t i = 0; after != nullptr && i <= equal; ++i)
        {
            const size_t column = entity_.IndexOf(entity_.keys[i]);
            const ErpValue& value = (*after)[column];
            if (entity_.columns[column].IsNumeric())
            {
                statement.Bind(index++, ErpValueInt(value));
            }
            else
            {
                statement.Bind(index++, ErpValueText(value));
            }
        }
        // page.size() is below count whenever run is called, so this never wraps. With count 50
        // and 20 rows already found, LIMIT is 30.
        statement.Bind(index, static_cast<int64_t>(count - page.size()));
        while (statement.Step())
        {
            page.push_back(MakeRecord(statement));
        }
    };
    const size_t first = entity_.IndexOf(entity_.keys.front());
    if (after == nullptr)
    {
        // The first page has no last row, so it reads the whole query in key order.
        run(select + " ORDER BY " + entity_.KeyExpression("t.") + " LIMIT ?", binds, 0);
        return page;
    }
    // SQLite seeks in the key index (an index on expressions) on equalities and one inequality, not on
    // a row value: the rows after the last one are read as the rest of its last key column, then the
    // rest of the column before with the last one fixed, and so on up to the first, in key order.
    for (size_t level = entity_.keys.size(); level-- > 0 && page.size() < count;)
    {
        // Example with keys (kbid, seqn) and a last row of ("K1", 3): level 1 reads kbid = 'K1'
        // AND seqn > 3 ordered by seqn, then level 0 reads kbid > 'K1' ordered by kbid, seqn.
        // Reading stops once count rows are held.
        std::string sql = select;
        for (size_t i = 0; i < level; ++i)
        {
            sql += " AND " + entity_.KeyExpression("t.", i, i + 1) + " = ?";
        }
        sql += " AND " + entity_.KeyExpression("t.", level, level + 1) + " > ? ORDER BY " +
               entity_.KeyExpression("t.", level) + " LIMIT ?";
        // keyFrom is SIZE_MAX when the query has no such bound, so only a lower bound on a text
        // first key is lifted.
        if (level == 0 && keyFrom < binds.size())
        {
            // Of two lower bounds on the first key SQLite seeks on the query's own, so every page would
            // scan from the start of the range: the range starts at the last row's first key instead
            // (the inequality above still leaves that key out).
            std::vector<ErpValue> lifted = binds;
            // Both values are compared as text. With a query range of "A" to "Z" and a last first
            // key of "K1", the lower bound becomes "K1"; a bound already above the last key stays
            // as it is.
            lifted[keyFrom] = std::max(ErpValueText(binds[keyFrom]), ErpValueText(after->at(first)));
            run(sql, lifted, level);
        }
        else
        {
            run(sql, binds, level);
        }
    }
    return page;
}

ComPtr<IDispatch> ErpManager::Load(const ErpCall& call)
{
    // This fails with E_UNEXPECTED before the BusComponent call, before any argument is read.
    Database();
    std::string where;
    std::vector<ErpValue> binds;
    size_t keyFrom = SIZE_MAX; // the bind of the lower bound on the first key (seeking on the key index)
    // next indexes the call's arguments: each range takes two, and each ignored or Period argument
    // takes one.
    size_t next = 0;
    for (const ErpQueryArg& arg : profile_.loadArgs)
    {
        const std::string column = "t." + arg.column;
        const auto both = [&](const std::string& condition, ErpValue from, ErpValue to)
        {
            where += (where.empty() ? " WHERE " : " AND ") + condition;
            binds.push_back(std::move(from));
            binds.push_back(std::move(to));
        };
        switch (arg.kind)
        {
        case ErpArgKind::TextRange:
            // keyFrom records where this range's lower bound sits in binds. It is set only for a
            // text first key, so that Page's string comparison fits it.
            if (arg.column == entity_.keys.front() && !entity_.Column(arg.column).IsNumeric())
            {
                keyFrom = binds.size();
            }
            // ifnull lets a NULL column match as empty text, so a range starting at "" includes
            // it.
            both("ifnull(" + column + ", '') BETWEEN ? AND ?", call.Utf8(next), call.Utf8(next + 1));
            next += 2;
            break;
        case ErpArgKind::TextRangeNoCase:
            // Both sides are uppercased, so a range from "k1" to "k9" matches "K5".
            both("upper(ifnull(" + column + ", '')) BETWEEN upper(?) AND upper(?)", call.Utf8(next),
                 call.Utf8(next + 1));
            next += 2;
            break;
        case ErpArgKind::IntRange:
            both(column + " BETWEEN ? AND ?", int64_t{call.Int(next)}, int64_t{call.Int(next + 1)});
            next += 2;
            break;
        case ErpArgKind::DayRange:
            // Stored values are cut to their first ten characters with '/' read as '-'. A stored
            // day followed by a time, written with slashes, therefore compares as its yyyy-mm-dd
            // day against the bounds that Day returns.
            both("substr(replace(" + column + ", '/', '-'), 1, 10) BETWEEN ? AND ?",
                 Day(call.Utf8(next), arg.column, false), Day(call.Utf8(next + 1), arg.column, true));
            next += 2;
            break;
        case ErpArgKind::InstantRange:
            // The date objects become seconds and then the stored text form, so stored instants
            // are compared as text.
            both(column + " BETWEEN ? AND ?",
                 ErpTime::FormatStored(ErpDateObject::SecondsOf(call.Object(next), L"the first date")),
                 ErpTime::FormatStored(ErpDateObject::SecondsOf(call.Object(next + 1), L"the last date")));
            next += 2;
            break;
        case ErpArgKind::IgnoredInt:
        case ErpArgKind::IgnoredObject:
        case ErpArgKind::Period:
            // These take one argument each and add no condition.
            next += 1;
            break;
        }
    }
    // With no conditions, " WHERE 1" still opens a WHERE clause, so Page can append its key
    // conditions with " AND".
    const std::string select = SelectSql() + (where.empty() ? " WHERE 1" : where);
    // keep gives the pager its own reference to the manager whose Page it calls.
    ComPtr<ErpManager> keep(this);
    // last is shared by every copy of the pager. It holds the values of the last record handed
    // out, which the next Page seeks past; an empty page leaves it as it was.
    auto last = std::make_shared<std::optional<ErpRow>>();
    ErpEnumeration::Pager pager = [keep, select, binds, keyFrom, last](size_t count)
    {
        std::vector<ComPtr<IDispatch>> page =
            keep->Page(select, binds, keyFrom, last->has_value() ? &**last : nullptr, count);
        if (!page.empty())
        {
            *last = Own<ErpRecord>(page.back().get())->Values();
        }
        return page;
    };
    return ComPtr<IDispatch>::Adopt(new ErpEnumeration(std::move(pager), SharedLock(), Source()));
}

ComPtr<IDispatch> ErpManager::Lookup(const ErpLookup& lookup, const ErpCall& call)
{
    // Each lookup column adds an equality, then the optional condition is appended. ORDER BY the
    // key with LIMIT 1 picks the first matching row in key order, or the last when latest is set.
    std::string sql = SelectSql() + " WHERE 1";
    for (const std::string& column : lookup.columns)
    {
        sql += " AND t." + column + " = ?";
    }
    if (!lookup.condition.empty())
    {
        sql += " AND " + lookup.condition;
    }
    sql += " ORDER BY " + entity_.KeyExpression("t.") + (lookup.latest ? " DESC" : "") + " LIMIT 1";
    ErpStatement statement = Database().Prepare(sql);
    for (size_t i = 0; i < lookup.columns.size(); ++i)
    {
        if (entity_.Column(lookup.columns[i]).IsNumeric())
        {
            // Arguments are read by position, one per lookup column, typed by the column just as
            // Build declared them.
            statement.Bind(static_cast<int>(i + 1), int64_t{call.Int(i)});
        }
        else
        {
            statement.Bind(static_cast<int>(i + 1), call.Utf8(i));
        }
    }
    // When nothing matches, the call answers an empty pointer rather than an error.
    return statement.Step() ? MakeRecord(statement) : ComPtr<IDispatch>();
}

ComPtr<IDispatch> ErpManager::Current(const ErpRow& values)
{
    // The full key is matched as a row value, with one placeholder per key column, so the record
    // is read as it stands now.
    std::string sql = SelectSql() + " WHERE (" + entity_.KeyExpression("t.") + ") = (";
    for (size_t i = 0; i < entity_.keys.size(); ++i)
    {
        sql += i == 0 ? "?" : ", ?";
    }
    ErpStatement statement = Database().Prepare(sql + ")");
    int index = 1;
    for (const std::string& key : entity_.keys)
    {
        const size_t column = entity_.IndexOf(key);
        if (entity_.columns[column].IsNumeric())
        {
            statement.Bind(index++, ErpValueInt(values[column]));
        }
        else
        {
            statement.Bind(index++, ErpValueText(values[column]));
        }
    }
    // A row that no longer exists answers an empty pointer; NetRows and Registered depend on this.
    return statement.Step() ? MakeRecord(statement) : ComPtr<IDispatch>();
}

ComPtr<IDispatch> ErpManager::NetRows(int64_t from, int64_t to, const std::vector<ErpRange>& ranges)
{
    std::vector<ComPtr<IDispatch>> rows;
    for (ErpNetChange& change : ErpChangeList::NetChanges(Database(), entity_, from, to, ranges))
    {
        ComPtr<IDispatch> companion;
        // A companion, the current record, is attached only when the entity names a companion
        // dispid. It is never attached to a deletion, which has no current row.
        if (entity_.companionDispid != 0 && change.action != 'D')
        {
            companion = Current(change.values);
        }
        rows.push_back(ComPtr<IDispatch>::Adopt(new ErpChangeRow(
            entity_, std::move(change.values), change.action, std::move(companion), SharedLock(), Source())));
    }
    return ErpEnumeration::Over(std::move(rows), SharedLock(), Source());
}

ComPtr<IDispatch> ErpManager::ChangeList(const std::string& table, IDispatch* criteriaObject)
{
    // The criteria are another component: read them before this manager's lock is taken.
    const ComPtr<NetListSelectionCriteria> criteria = Own<NetListSelectionCriteria>(criteriaObject);
    if (!criteria)
    {
        ThrowComError(E_INVALIDARG, L"the second argument is not a NetListSelectionCriteria");
    }
    const ErpCriteria selection = criteria->Read();

    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    Database();
    // The table name must equal this manager's table exactly, case included.
    if (table != entity_.table)
    {
        ThrowComError(E_INVALIDARG,
                      Utf8ToWide("this manager keeps table " + entity_.table + ", not \"" + table + "\""));
    }
    std::vector<ErpRange> ranges;
    for (const ErpParameterValues& parameter : selection.parameters)
    {
        // Each criteria parameter becomes a range on a known column, checked by
        // ErpChangeList::CheckRange as it is added.
        const ErpColumn* column = entity_.Find(parameter.field);
        if (column == nullptr)
        {
            ThrowComError(E_INVALIDARG,
                          Utf8ToWide("table " + entity_.table + " has no field \"" + parameter.field + "\""));
        }
        ranges.push_back({column, parameter.from, parameter.to});
        ErpChangeList::CheckRange(ranges.back());
    }
    for (const std::string& name : selection.columns)
    {
        // Each requested column name must exist, or the call fails with E_INVALIDARG.
        if (entity_.Find(name) == nullptr)
        {
            ThrowComError(E_INVALIDARG,
                          Utf8ToWide("table " + entity_.table + " has no column \"" + name + "\""));
        }
    }
    return NetRows(selection.period.from, selection.period.to, ranges);
}

ComPtr<IDispatch> ErpManager::PeriodChangeList(const ErpCall& call)
{
    Database();
    std::vector<ErpRange> ranges;
    // With no Period argument, the period stays 0 to 0.
    int64_t from = 0;
    int64_t to = 0;
    size_t next = 0;
    for (const ErpQueryArg& arg : profile_.periodChangeArgs)
    {
        // Every argument here takes two call arguments, a Period included, so next always steps by
        // two.
        if (arg.kind == ErpArgKind::Period)
        {
            from = ErpDateObject::SecondsOf(call.Object(next), L"the period's start");
            to = ErpDateObject::SecondsOf(call.Object(next + 1), L"the period's end");
        }
        else if (arg.kind == ErpArgKind::IntRange)
        {
            // Integer bounds are passed on as decimal text, the same as text ranges.
            ranges.push_back({&entity_.Column(arg.column), std::to_string(call.Int(next)),
                              std::to_string(call.Int(next + 1))});
        }
        else
        {
            ranges.push_back({&entity_.Column(arg.column), call.Utf8(next), call.Utf8(next + 1)});
        }
        next += 2;
    }
    return NetRows(from, to, ranges);
}

void ErpManager::BuildWrites(const ErpManagerProfile& profile, ErpMembers* members)
{
    const auto self = [](ErpDispatch& d) -> ErpManager& { return static_cast<ErpManager&>(d); };
    if (profile.check != 0)
    {
        members->push_back(
            {profile.check, L"check", {}, [self](ErpDispatch& d, ErpCall& call) { self(d).Check(call); }});
    }
    if (profile.save != 0)
    {
        members->push_back({profile.save, L"save", {}, [self](ErpDispatch& d, ErpCall&) { self(d).Save(); }});
    }
    if (profile.complete != 0)
    {
        members->push_back({profile.complete,
                            L"complete",
                            {VT_BSTR, VT_I4, VT_R8, VT_I4},
                            [self](ErpDispatch& d, ErpCall& call)
                            {
                                ErpManager& manager = self(d);
                                // The arguments are kbid, seqn, quantity and status. An empty
                                // refusal means the completion was written, and the answer object
                                // carries the outcome either way.
                                const std::string refusal = ErpKanbanWrites::Complete(
                                    manager.Database(), call.Utf8(0), call.Int(1), call.Real(2), call.Int(3));
                                call.result =
                                    ErpObjectVariant(ErpAnswer::Make(ErpAnswer::Kind::Completion, refusal,
                                                                     manager.SharedLock(), manager.Source())
                                                         .get());
                            }});
    }
    if (profile.lineBalance != 0)
    {
        members->push_back(
            {profile.lineBalance,
             L"setLineBalance",
             {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR},
             [self](ErpDispatch& d, ErpCall& call)
             {
                 ErpManager& manager = self(d);
                 // The four text arguments go to ErpScheduleWrites::ChooseLineBalance unchanged,
                 // and its refusal is answered the same way as a completion's.
                 const std::string refusal = ErpScheduleWrites::ChooseLineBalance(
                     manager.Database(), call.Utf8(0), call.Utf8(1), call.Utf8(2), call.Utf8(3));
                 call.result = ErpObjectVariant(ErpAnswer::Make(ErpAnswer::Kind::LineBalance, refusal,
                                                                manager.SharedLock(), manager.Source())
                                                    .get());
             }});
    }
    if (profile.registration != 0)
    {
        members->push_back({profile.registration,
                            L"register",
                            {VT_BSTR, VT_I4, VT_I4},
                            [self](ErpDispatch& d, ErpCall& call) { self(d).Register(call); }});
    }
    if (profile.registered != 0)
    {
        members->push_back({profile.registered, L"registered", {}, [self](ErpDispatch& d, ErpCall& call) {
                                call.result = ErpObjectVariant(self(d).Registered().get());
                            }});
    }
}

void ErpManager::Check(ErpCall& call)
{
    // The status is S_OK when the pending edits pass their check and S_FALSE otherwise. It is set
    // both as the call's HRESULT and as its integer result.
    const HRESULT status = pending_.Check(Database()) ? S_OK : S_FALSE;
    call.status = status;
    call.result = Variant(static_cast<int32_t>(status));
}

void ErpManager::Save()
{
    // Schedules are written through ErpScheduleWrites::Save; every other table gets its edits
    // applied as a plain update of the current row.
    const ErpPendingEdits::Writer writer =
        entity_.table == "kvpcd006"
            ? ErpPendingEdits::Writer(&ErpScheduleWrites::Save)
            : ErpPendingEdits::Writer([](ErpDatabase& db, const ErpEntity& entity, const ErpRow& current,
                                         const ErpValueAssignments& edits)
                                      { ErpTableWriter::UpdateValues(db, entity, current, edits); });
    pending_.Save(Database(), writer);
}

void ErpManager::Register(ErpCall& call)
{
    Database();
    // The result is 0 whether the key is new or already registered.
    call.result = Variant(int32_t{0});
    // Only kbid, kbsq and sseq are set, and the other columns keep their defaults. Current reads
    // only the key columns from such a row.
    ErpRow key(entity_.columns.size());
    key[entity_.IndexOf("kbid")] = call.Utf8(0);
    key[entity_.IndexOf("kbsq")] = int64_t{call.Int(1)};
    key[entity_.IndexOf("sseq")] = int64_t{call.Int(2)};
    // A key already registered is not added again, so each appears once, in the order of its first
    // registration.
    for (const ErpRow& known : registered_)
    {
        if (CompareErpKeys(entity_, known, key) == 0)
        {
            return;
        }
    }
    registered_.push_back(std::move(key));
}

ComPtr<IDispatch> ErpManager::Registered()
{
    Database();
    // Read as the records are now; a key the ERP does not hold is left out.
    std::vector<ComPtr<IDispatch>> records;
    // std::exchange empties registered_, so each registration is answered only once. The next call
    // returns only keys registered since this one.
    for (const ErpRow& key : std::exchange(registered_, {}))
    {
        if (ComPtr<IDispatch> record = Current(key))
        {
            records.push_back(std::move(record));
        }
    }
    return ErpEnumeration::Over(std::move(records), SharedLock(), Source());
}
