/*
 * Implements the erpsim command line. RunErpSim takes --db and --company out of the arguments,
 * passes the rest to a Session, and maps each kind of exception to an exit code and a message on
 * the error stream. Session::Run answers init, register and tables directly. Every other command
 * runs inside one ErpTransaction, which is committed only when the command returns without
 * throwing. The database is opened once per session, on first need, from --db or else from the
 * path registered for the company. Small helpers parse numbers, times, keys and COLUMN=VALUE
 * pairs, and throw Usage for malformed input.
 */
#include "ErpSim.h"

#include "base/Utf.h"
#include "com/ComError.h"
#include "erp/ErpClock.h"
#include "erp/ErpCompany.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpFaults.h"
#include "erp/ErpSchema.h"
#include "erp/ErpTableWriter.h"
#include "erp/ErpTime.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace
{

// Printed after every Usage error, and never after a Refused one.
const char* const usage =
    "usage: erpsim [--db FILE] [--company ID] COMMAND ...\n"
    "  init                              create or complete the schema (--company: register it too)\n"
    "  register ID                       register the --db database as company ID\n"
    "  tables                            the tables: name, code, key\n"
    "  get TABLE KEY...                  one row\n"
    "  list TABLE                        every row, in key order\n"
    "  set TABLE KEY... COLUMN=VALUE...  change one row\n"
    "  insert TABLE COLUMN=VALUE...      add a row\n"
    "  delete TABLE KEY...               delete a row\n"
    "  changes [TABLE]                   the change list, oldest first\n"
    "  clock [set \"YYYY/MM/DD HH:MM:SS\" | step SECONDS | system [OFFSET]]\n"
    "  history add CELL KBID KBSQ SSEQ FLLN HOURS [\"YYYY/MM/DD HH:MM:SS\"]\n"
    "                                    a completion reported on the shop floor\n"
    "  fault add OBJECT DISPID (HRESULT [TEXT] | --status N) [--count N] | fault clear\n"
    "                                    OBJECT: a manager's ProgID, or it with \":record\" for its records\n"
    "  company [number=N] [help=TEXT] [language=TEXT] [pvrc=TEXT]\n";

// Malformed command lines: RunErpSim reports them with the usage text and exits with 2.
struct Usage : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Well-formed requests that the data cannot satisfy, such as an unknown table or a missing row:
// exit code 1, without the usage text.
struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Reads decimal, or hex after a 0x or 0X prefix, and the whole text must parse. For example,
// "0x10" is read from offset 2 in base 16 and gives 16. A lone "0x" is not taken as hex because
// its size is 2, so the x left after the 0 is refused. Empty text, trailing characters and values
// beyond int64 are refused as well.
int64_t Number(const std::string& text, const char* what)
{
    int64_t value = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(begin, end, value, hex ? 16 : 10);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
    {
        throw Usage(std::string(what) + " must be a number: " + text);
    }
    return value;
}

int64_t Instant(const std::string& text)
{
    // Turns a slashed time into the stored instant; an empty result from ParseSlashed becomes a
    // Usage error.
    const auto at = ErpTime::ParseSlashed(text);
    if (!at)
    {
        throw Usage("not a time \"YYYY/MM/DD HH:MM:SS\": " + text);
    }
    return *at;
}

// Takes "--name VALUE" out of the arguments.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == name)
        {
            // A name given as the last argument has no value, and it is refused instead of being
            // read past the end.
            if (i + 1 >= args.size())
            {
                throw Usage(name + " needs a value");
            }
            std::string value = args[i + 1];
            // The name and its value are both erased, so positional indexes later in the code
            // count as if the option had never been given. Only the first occurrence is taken; a
            // repeated option stays in args.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return value;
        }
    }
    return std::nullopt;
}

const ErpEntity& Table(const std::string& name)
{
    // An unknown name is a Refused error, so the usage text is not printed for it.
    const ErpEntity* entity = FindErpEntity(name);
    if (entity == nullptr)
    {
        throw Refused("no table \"" + name + "\" (erpsim tables lists them)");
    }
    return *entity;
}

// Splits each argument from index from onward at its first '=': "a=b=c" gives column a and value
// "b=c". An empty value is kept, while an empty column name or a missing '=' is refused.
ErpAssignments Assignments(const std::vector<std::string>& args, size_t from)
{
    ErpAssignments values;
    for (size_t i = from; i < args.size(); ++i)
    {
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0)
        {
            throw Usage("expected COLUMN=VALUE, not " + args[i]);
        }
        values.push_back({args[i].substr(0, eq), args[i].substr(eq + 1)});
    }
    return values;
}

// Takes exactly as many arguments as the table has key columns, starting at from. Extra arguments
// are left alone: set reads them as assignments, while get and delete ignore them. When there are
// too few, the message lists the key column names.
std::vector<std::string> Key(const ErpEntity& entity, const std::vector<std::string>& args, size_t from)
{
    if (args.size() < from + entity.keys.size())
    {
        std::string names;
        for (const std::string& key : entity.keys)
        {
            names += " " + key;
        }
        throw Usage("table " + entity.alias + " is keyed by" + names);
    }
    return std::vector<std::string>(args.begin() + static_cast<long>(from),
                                    args.begin() + static_cast<long>(from + entity.keys.size()));
}

// Holds the output stream, the two options, and a database opened on first use; RunErpSim creates
// one Session for each command line.
class Session
{
public:
    Session(std::ostream& out, std::optional<std::string> dbPath, std::optional<std::string> company)
        : out_(out), dbPath_(std::move(dbPath)), company_(std::move(company))
    {
    }

    void Run(const std::vector<std::string>& args)
    {
        // args is never empty here because RunErpSim rejects an empty command first. The name is
        // checked against the full list, so a typo fails before any database is opened.
        const std::string& command = args[0];
        static const char* const commands[] = {"init",    "register", "tables", "get",     "list",
                                               "set",     "insert",   "delete", "changes", "clock",
                                               "history", "fault",    "company"};
        if (std::find(std::begin(commands), std::end(commands), command) == std::end(commands))
        {
            throw Usage("unknown command " + command);
        }
        if (command == "init")
        {
            Init(args);
            return;
        }
        if (command == "register")
        {
            if (args.size() != 2 || !dbPath_)
            {
                throw Usage("register ID needs --db FILE");
            }
            Open();
            // The absolute path is registered, so a later --company lookup reaches the same file
            // from any working directory.
            ErpCompany::Register(args[1], std::filesystem::absolute(*dbPath_).string());
            return;
        }
        if (command == "tables")
        {
            // The list comes from the schema alone, so no database is opened for it.
            for (const ErpEntity& entity : ErpEntities())
            {
                std::string keys;
                for (const std::string& key : entity.keys)
                {
                    keys += (keys.empty() ? "" : ",") + key;
                }
                out_ << entity.alias << " " << entity.table << " " << keys << "\n";
            }
            return;
        }
        // Commit is reached only when Command returns normally; a thrown error skips it.
        ErpDatabase& db = Open();
        ErpTransaction transaction(db);
        Command(db, args);
        transaction.Commit();
    }

private:
    ErpDatabase& Open(ErpDatabase::Open mode = ErpDatabase::Open::Existing)
    {
        // Opens only once and keeps the result in db_, so later calls get the same database
        // whatever mode they pass. --db takes precedence over --company when both are given.
        if (!db_)
        {
            std::string path;
            if (dbPath_)
            {
                path = *dbPath_;
            }
            else if (company_)
            {
                path = ErpCompany::DatabaseOf(*company_);
            }
            else
            {
                throw Usage("name the database with --db FILE or --company ID");
            }
            db_ = std::make_unique<ErpDatabase>(path, mode);
        }
        return *db_;
    }

    void Init(const std::vector<std::string>& args)
    {
        if (args.size() != 1)
        {
            throw Usage("init takes no arguments");
        }
        // With --db the database is opened in Create mode; with only --company, the registered
        // database is opened as an existing one.
        ErpDatabase& db = Open(dbPath_ ? ErpDatabase::Open::Create : ErpDatabase::Open::Existing);
        ErpSchema::Init(db);
        // The company's stored number is set from the ID only when it is still 0 and the ID is
        // entirely a decimal int32. For example, "100" sets 100, an ID like "A1" leaves the number
        // alone, and a number set earlier is kept.
        if (company_ && dbPath_)
        {
            ErpCompany::Register(*company_, std::filesystem::absolute(*dbPath_).string());
            ErpCompanyRow row = ErpCompany::Read(db);
            int32_t number = 0;
            const auto result =
                std::from_chars(company_->data(), company_->data() + company_->size(), number);
            if (row.number == 0 && result.ec == std::errc() &&
                result.ptr == company_->data() + company_->size())
            {
                row.number = number;
                ErpCompany::Write(db, row);
            }
        }
    }

    void Command(ErpDatabase& db, const std::vector<std::string>& args)
    {
        const std::string& command = args[0];
        if (command == "get" || command == "set" || command == "delete" || command == "list" ||
            command == "insert")
        {
            if (args.size() < 2)
            {
                throw Usage(command + " needs a table");
            }
            const ErpEntity& entity = Table(args[1]);
            if (command == "list")
            {
                for (const ErpRow& row : ErpTableWriter::List(db, entity))
                {
                    out_ << ErpTableWriter::Describe(entity, row) << "\n";
                }
            }
            else if (command == "insert")
            {
                out_ << ErpTableWriter::Describe(entity,
                                                 ErpTableWriter::Insert(db, entity, Assignments(args, 2)))
                     << "\n";
            }
            else
            {
                // Key values come straight after the table. For a table with two key columns, "set
                // T a b x=1" reads the key {a, b} and the single assignment x=1.
                const std::vector<std::string> key = Key(entity, args, 2);
                if (command == "get")
                {
                    const auto row = ErpTableWriter::Get(db, entity, key);
                    if (!row)
                    {
                        // A get for a missing row is Refused, not a usage error.
                        throw Refused("no such row in " + entity.table);
                    }
                    out_ << ErpTableWriter::Describe(entity, *row) << "\n";
                }
                else if (command == "set")
                {
                    const ErpAssignments values = Assignments(args, 2 + entity.keys.size());
                    out_ << ErpTableWriter::Describe(entity, ErpTableWriter::Update(db, entity, key, values))
                         << "\n";
                }
                else
                {
                    ErpTableWriter::Delete(db, entity, key);
                }
            }
            return;
        }
        if (command == "changes")
        {
            Changes(db, args);
            return;
        }
        if (command == "clock")
        {
            Clock(db, args);
            return;
        }
        if (command == "history")
        {
            // Exactly six values follow add, plus an optional time. Without a time, the completion
            // is stamped with ErpClock::Now for this database.
            if (args.size() < 8 || args.size() > 9 || args[1] != "add")
            {
                throw Usage("history add CELL KBID KBSQ SSEQ FLLN HOURS [TIME]");
            }
            const int64_t at = args.size() == 9 ? Instant(args[8]) : ErpClock::Now(db);
            // HOURS is stored in the dutn column, and the time goes into cdat in the stored
            // format; the inserted row is then echoed.
            const ErpRow row = ErpTableWriter::Insert(db, *FindErpEntity("erp_schedule_history"),
                                                      {{"cell", args[2]},
                                                       {"kbid", args[3]},
                                                       {"kbsq", args[4]},
                                                       {"sseq", args[5]},
                                                       {"flln", args[6]},
                                                       {"dutn", args[7]},
                                                       {"cdat", ErpTime::FormatStored(at)}});
            out_ << ErpTableWriter::Describe(*FindErpEntity("erp_schedule_history"), row) << "\n";
            return;
        }
        if (command == "fault")
        {
            Fault(db, args);
            return;
        }
        if (command == "company")
        {
            // Only the named fields of the current row change, so "company help=X" keeps the
            // number, language and pvrc. With no assignments, the row is written back unchanged
            // and printed.
            ErpCompanyRow row = ErpCompany::Read(db);
            for (const auto& [name, value] : Assignments(args, 1))
            {
                if (name == "number")
                {
                    row.number = static_cast<int32_t>(Number(value, "number"));
                }
                else if (name == "help")
                {
                    row.helpServer = value;
                }
                else if (name == "language")
                {
                    row.language = value;
                }
                else if (name == "pvrc")
                {
                    row.pvrc = value;
                }
                else
                {
                    throw Usage("company has number, help, language and pvrc, not " + name);
                }
            }
            ErpCompany::Write(db, row);
            out_ << "number=" << row.number << " help=" << row.helpServer << " language=" << row.language
                 << " pvrc=" << row.pvrc << "\n";
            return;
        }
        throw Usage("unknown command " + command);
    }

    // Prints the change log in id order, optionally for a single table. The table argument goes
    // through Table, so it must be a known name, and the entity's table name is the value
    // compared. Each snapshot is expanded through SQLite's json_each into key=value pairs.
    void Changes(ErpDatabase& db, const std::vector<std::string>& args)
    {
        if (args.size() > 2)
        {
            throw Usage("changes [TABLE]");
        }
        std::string sql = "SELECT stamp, action, tbl, keyv, snapshot FROM erp_change";
        if (args.size() == 2)
        {
            sql += " WHERE tbl = ?";
        }
        ErpStatement changes = db.Prepare(sql + " ORDER BY id");
        if (args.size() == 2)
        {
            // The parameter is bound only when the WHERE clause was added, so the placeholder
            // count always matches.
            changes.Bind(1, Table(args[1]).table);
        }
        while (changes.Step())
        {
            out_ << ErpTime::FormatSlashed(changes.Int(0)) << " " << changes.Text(1) << " " << changes.Text(2)
                 << " " << changes.Text(3);
            ErpStatement values = db.Prepare("SELECT key, value FROM json_each(?)");
            values.Bind(1, changes.Text(4));
            while (values.Step())
            {
                out_ << " " << values.Text(0) << "=" << ErpValueText(ReadErpValue(values, 1));
            }
            out_ << "\n";
        }
    }

    void Clock(ErpDatabase& db, const std::vector<std::string>& args)
    {
        // set, step and system change the clock. Every accepted form, including a bare "clock",
        // then prints the current time and mode. Any other shape, such as "clock set" without a
        // time, is refused before anything is printed.
        if (args.size() == 3 && args[1] == "set")
        {
            ErpClock::SetFixed(db, Instant(args[2]));
        }
        else if (args.size() == 3 && args[1] == "step")
        {
            ErpClock::SetStep(db, Number(args[2], "the step"));
        }
        else if ((args.size() == 2 || args.size() == 3) && args[1] == "system")
        {
            ErpClock::SetSystem(db, args.size() == 3 ? Number(args[2], "the offset") : 0);
        }
        else if (args.size() != 1)
        {
            throw Usage("clock [set TIME | step SECONDS | system [OFFSET]]");
        }
        const ErpClockState state = ErpClock::Read(db);
        out_ << ErpTime::FormatSlashed(ErpClock::Now(db))
             << (state.fixed ? " fixed, step " + std::to_string(state.step)
                             : " system, offset " + std::to_string(state.offset))
             << "\n";
    }

    // args is taken by value so that TakeOption can remove options from this copy.
    void Fault(ErpDatabase& db, std::vector<std::string> args)
    {
        if (args.size() == 2 && args[1] == "clear")
        {
            ErpFaults::ClearCallFaults(db);
            return;
        }
        // Options are removed first, so they may appear anywhere after fault, and the positional
        // counts below ignore them.
        const auto status = TakeOption(args, "--status");
        const auto count = TakeOption(args, "--count");
        // A status answers instead of the call; the HRESULT and text then mean nothing.
        const size_t least = status ? 4 : 5;
        // With --status the HRESULT may be left out: "fault add OBJ 7 --status 1" leaves four
        // words. Otherwise at least five are needed (fault add OBJECT DISPID HRESULT), and an
        // optional TEXT as the sixth is the maximum.
        if (args.size() < least || args.size() > 6 || args[1] != "add")
        {
            throw Usage("fault add OBJECT DISPID (HRESULT [TEXT] | --status N) [--count N]");
        }
        ErpCallFault fault;
        if (args.size() > 4)
        {
            // The value is parsed as 64 bits and its low 32 bits are kept, so 0x80000000 becomes
            // the int32 -2147483648.
            fault.hresult = static_cast<int32_t>(static_cast<uint32_t>(Number(args[4], "the HRESULT")));
        }
        fault.text = args.size() == 6 ? args[5] : "";
        if (status)
        {
            const int64_t value = Number(*status, "the status");
            // A status must fit a non-negative int32, so -1 and 0x80000000 are both refused.
            if (value < 0 || value > 0x7FFFFFFF)
            {
                throw Usage("a status is a success code, 0 or more: " + *status);
            }
            fault.status = static_cast<int32_t>(value);
        }
        // Without --count, times stays empty and is passed to AddCallFault that way.
        std::optional<int64_t> times;
        if (count)
        {
            times = Number(*count, "the count");
        }
        ErpFaults::AddCallFault(db, args[2], static_cast<int32_t>(Number(args[3], "the dispid")), fault,
                                times);
    }

    std::ostream& out_;
    std::optional<std::string> dbPath_;
    std::optional<std::string> company_;
    // Empty until Open first runs; after that it owns the database for the rest of the session.
    std::unique_ptr<ErpDatabase> db_;
};

} // namespace

int RunErpSim(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err)
{
    // Works on a copy so that option removal never changes the caller's vector; because TakeOption
    // scans every argument, --db and --company may come even after the command.
    std::vector<std::string> args = argsIn;
    try
    {
        const auto db = TakeOption(args, "--db");
        const auto company = TakeOption(args, "--company");
        // "--help" is treated as a missing command, so it prints the usage and returns 2.
        if (args.empty() || args[0] == "--help")
        {
            throw Usage("no command");
        }
        Session(out, db, company).Run(args);
        return 0;
    }
    catch (const Usage& error)
    {
        err << "erpsim: " << error.what() << "\n" << usage;
        return 2;
    }
    catch (const Refused& error)
    {
        err << "erpsim: " << error.what() << "\n";
        return 1;
    }
    catch (const ComError& error)
    {
        // The ComError's own description is preferred, and its error message is used only when
        // there is none.
        err << "erpsim: " << WideToUtf8(error.HasDescription() ? error.Description() : error.ErrorMessage())
            << "\n";
        return 1;
    }
    catch (const std::exception& error)
    {
        err << "erpsim: " << error.what() << "\n";
        return 1;
    }
}
