/*
 * Brings an ERP database up to the schema the entities describe, inside one transaction that
 * commits at the end. Init first creates each entity's table, or adds the columns an existing
 * table lacks, and records each added column so that a newly added kvkan120.qtcp can be filled
 * from the schedules. It then creates its fixed tables: the change list, the clock, the company
 * and the others. Last, for each tracked entity, it refuses duplicate keys, adds the unique key
 * index and rebuilds the triggers that log every insert, update and delete into erp_change.
 */
#include "erp/ErpSchema.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpClock.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpEntity.h"

#include <set>

namespace
{

std::set<std::string> ExistingColumns(ErpDatabase& db, const std::string& table)
{
    std::set<std::string> columns;
    ErpStatement info = db.Prepare("SELECT name FROM pragma_table_info(?)");
    info.Bind(1, table);
    while (info.Step())
    {
        columns.insert(info.Text(0));
    }
    return columns;
}

// Every column, whether created or added, gets its kind's ZeroLiteral as its default, so rows
// already in a table when ALTER TABLE adds the column read that value instead of NULL.
std::string ColumnDefinition(const ErpColumn& column)
{
    return column.name + " " + column.SqlType() + " DEFAULT " + column.ZeroLiteral();
}

// A missing table gets every entity column in entity order. An existing table only gains the
// columns it lacks, each recorded as "table.column" in *added. Extra columns are left alone and
// none is retyped.
void CreateOrComplete(ErpDatabase& db, const ErpEntity& entity, std::set<std::string>* added)
{
    if (!db.TableExists(entity.table))
    {
        std::string sql = "CREATE TABLE " + entity.table + " (";
        bool first = true;
        for (const ErpColumn& column : entity.columns)
        {
            sql += first ? "" : ", ";
            first = false;
            // An untracked entity's id becomes an autoincrementing rowid key; InsertValues relies
            // on this when it leaves id out and reads last_insert_rowid. A tracked entity's id is
            // an ordinary column.
            sql += column.name == "id" && !entity.tracked ? "id INTEGER PRIMARY KEY AUTOINCREMENT"
                                                          : ColumnDefinition(column);
        }
        db.Exec(sql + ")");
        // A fresh table records nothing in added, so Init's qtcp backfill runs only when the
        // column is added to a table that already held rows.
        return;
    }
    const std::set<std::string> existing = ExistingColumns(db, entity.table);
    for (const ErpColumn& column : entity.columns)
    {
        if (existing.count(column.name) == 0)
        {
            db.Exec("ALTER TABLE " + entity.table + " ADD COLUMN " + ColumnDefinition(column));
            added->insert(entity.table + "." + column.name);
        }
    }
}

// Refuses before indexing so that the error names the table, the key columns and the first
// duplicated key as a JSON array, e.g. (kbid, seqn) = ["K1",2], instead of the bare index failure.
void CheckAndIndexKey(ErpDatabase& db, const ErpEntity& entity)
{
    const std::string keys = entity.KeyExpression();
    ErpStatement duplicate = db.Prepare("SELECT json_array(" + keys + ") FROM " + entity.table +
                                        " GROUP BY " + keys + " HAVING count(*) > 1 LIMIT 1");
    if (duplicate.Step())
    {
        std::string names;
        for (const std::string& key : entity.keys)
        {
            names += (names.empty() ? "" : ", ") + key;
        }
        ThrowComError(E_INVALIDARG, Utf8ToWide("table " + entity.table + " holds the key (" + names +
                                               ") = " + duplicate.Text(0) + " more than once"));
    }
    // IF NOT EXISTS keeps repeated runs harmless. This index is what turns a duplicate insert or
    // key change into the UNIQUE error that ErpTableWriter turns into a refusal.
    db.Exec("CREATE UNIQUE INDEX IF NOT EXISTS erp_key_" + entity.table + " ON " + entity.table + " (" +
            keys + ")");
}

// Builds one trigger statement that logs a change: the table, the action letter, the clock's
// stamp, the key as a JSON array and every column as a JSON object, all taken from the row named
// by row. For columns a and b of NEW, the snapshot is json_object('a', NEW.a, 'b', NEW.b).
std::string ChangeInsert(const ErpEntity& entity, const char* action, const char* row)
{
    const std::string prefix = std::string(row) + ".";
    std::string snapshot;
    for (const ErpColumn& column : entity.columns)
    {
        snapshot += (snapshot.empty() ? "'" : ", '") + column.name + "', " + prefix + column.name;
    }
    return "INSERT INTO erp_change (tbl, action, stamp, keyv, snapshot) VALUES ('" + entity.table + "', '" +
           action + "', " + ErpClock::NowSql() + ", json_array(" + entity.KeyExpression(prefix.c_str()) +
           "), json_object(" + snapshot + "));";
}

void CreateTriggers(ErpDatabase& db, const ErpEntity& entity)
{
    const std::string& t = entity.table;
    std::string sameKey;
    for (const std::string& key : entity.keys)
    {
        sameKey += (sameKey.empty() ? "" : " AND ") + std::string("OLD.") + key + " IS NEW." + key;
    }
    // Dropping the triggers first lets each Init rebuild them, so their snapshots name columns
    // added since the last run.
    for (const char* suffix : {"ins", "upd", "updkey", "del"})
    {
        db.Exec("DROP TRIGGER IF EXISTS erp_" + t + "_" + suffix);
    }
    db.Exec("CREATE TRIGGER erp_" + t + "_ins AFTER INSERT ON " + t + " BEGIN " +
            ChangeInsert(entity, "I", "NEW") + " END");
    db.Exec("CREATE TRIGGER erp_" + t + "_upd AFTER UPDATE ON " + t + " WHEN " + sameKey + " BEGIN " +
            ChangeInsert(entity, "U", "NEW") + " END");
    db.Exec("CREATE TRIGGER erp_" + t + "_updkey AFTER UPDATE ON " + t + " WHEN NOT (" + sameKey +
            ") BEGIN " + ChangeInsert(entity, "D", "OLD") + " " + ChangeInsert(entity, "I", "NEW") + " END");
    // The history stamp is text formatted from the clock's unix-epoch seconds, whereas erp_change
    // keeps the integer.
    std::string onDelete = ChangeInsert(entity, "D", "OLD");
    if (t == "kvkan120")
    {
        // A production kanban takes its schedules with it, and leaves its type in the kanban history.
        onDelete += " DELETE FROM kvpcd006 WHERE kbid = OLD.kbid AND kbsq = OLD.seqn;"
                    " INSERT INTO erp_kanban_history (kbid, seqn, ktyp, stamp) VALUES (OLD.kbid, OLD.seqn,"
                    " CASE WHEN OLD.type = 20 THEN 40 ELSE 30 END, strftime('%Y-%m-%d %H:%M:%S', " +
                    ErpClock::NowSql() + ", 'unixepoch'));";
    }
    db.Exec("CREATE TRIGGER erp_" + t + "_del AFTER DELETE ON " + t + " BEGIN " + onDelete + " END");
}

} // namespace

void ErpSchema::Init(ErpDatabase& db)
{
    ErpTransaction transaction(db);
    std::set<std::string> added;
    for (const ErpEntity& entity : ErpEntities())
    {
        CreateOrComplete(db, entity, &added);
    }
    // Runs only when qtcp has just been added. total() gives 0.0 for a kanban with no schedules,
    // where sum() would give NULL.
    if (added.count("kvkan120.qtcp") != 0)
    {
        db.Exec("UPDATE kvkan120 SET qtcp = (SELECT total(cqua) FROM kvpcd006 s"
                " WHERE s.kbid = kvkan120.kbid AND s.kbsq = kvkan120.seqn)");
    }
    db.Exec("CREATE TABLE IF NOT EXISTS erp_change (id INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL,"
            " action TEXT NOT NULL, stamp INTEGER NOT NULL, keyv TEXT NOT NULL, snapshot TEXT NOT NULL)");
    db.Exec("CREATE INDEX IF NOT EXISTS erp_change_period ON erp_change (tbl, stamp)");
    db.Exec("CREATE TABLE IF NOT EXISTS erp_clock (id INTEGER PRIMARY KEY CHECK (id = 1), mode TEXT NOT NULL,"
            " fixed INTEGER NOT NULL, step INTEGER NOT NULL, offset INTEGER NOT NULL)");
    // The CHECK (id = 1) allows a single row; INSERT OR IGNORE seeds it on the first run and keeps
    // the existing values on later runs. The company row below works the same way.
    db.Exec("INSERT OR IGNORE INTO erp_clock VALUES (1, 'system', 0, 1, 0)");
    db.Exec("CREATE TABLE IF NOT EXISTS erp_company (id INTEGER PRIMARY KEY CHECK (id = 1), number INTEGER "
            "NOT NULL,"
            " help_server TEXT NOT NULL, language TEXT NOT NULL, pvrc TEXT NOT NULL)");
    db.Exec("INSERT OR IGNORE INTO erp_company VALUES (1, 0, '', '', '')");
    db.Exec("CREATE TABLE IF NOT EXISTS erp_supplier (bpid TEXT PRIMARY KEY, dsca TEXT NOT NULL)");
    db.Exec(
        "CREATE TABLE IF NOT EXISTS erp_fault (id INTEGER PRIMARY KEY AUTOINCREMENT, object TEXT NOT NULL,"
        " dispid INTEGER NOT NULL, hresult INTEGER NOT NULL, text TEXT NOT NULL, status INTEGER,"
        " remaining INTEGER)");
    // Key checks, indexes and triggers run only after every table and column exists, and only for
    // tracked entities.
    for (const ErpEntity& entity : ErpEntities())
    {
        if (entity.tracked)
        {
            CheckAndIndexKey(db, entity);
            CreateTriggers(db, entity);
        }
    }
    transaction.Commit();
}
