/*
 * Keeps the faults tests inject: a set of refused ProgIDs held in memory and merged with a comma
 * list from the environment, call faults stored as erp_fault rows that TakeCallFault finds and
 * counts down, a call log appended to a file, one process-wide call hook, and a SQLite heap limit.
 * The in-memory set and the hook each sit under a mutex of their own. The database pieces work
 * through the ErpDatabase they are given.
 */
#include "erp/ErpFaults.h"

#include "com/AsciiCase.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace
{

std::mutex refusedMutex;
std::set<std::wstring>& Refused()
{
    // Allocated and never deleted, so the set still exists while other static objects are being
    // destroyed.
    static std::set<std::wstring>* refused = new std::set<std::wstring>();
    return *refused;
}

std::mutex hookMutex;
// Mirrors whether a hook is set, so BeforeCall can skip the mutex when none is.
std::atomic<bool> hooked{false};
std::shared_ptr<const ErpFaults::CallHook>& Hook()
{
    static auto* hook = new std::shared_ptr<const ErpFaults::CallHook>();
    return *hook;
}

// Only ASCII letters are folded, so ProgIDs compare without regard to their ASCII case.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
    {
        if (c >= L'A' && c <= L'Z')
        {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return text;
}

} // namespace

void ErpFaults::RefuseCreation(const std::wstring& progId, bool refuse)
{
    const std::lock_guard<std::mutex> guard(refusedMutex);
    if (refuse)
    {
        Refused().insert(Lower(progId));
    }
    else
    {
        Refused().erase(Lower(progId));
    }
}

bool ErpFaults::CreationRefused(const std::wstring& progId)
{
    const std::wstring wanted = Lower(progId);
    {
        const std::lock_guard<std::mutex> guard(refusedMutex);
        if (Refused().count(wanted) != 0)
        {
            return true;
        }
    }
    const char* variable = std::getenv("ERPSIM_REFUSE_CREATE");
    if (variable == nullptr)
    {
        return false;
    }
    const std::wstring list = Lower(Utf8ToWide(variable));
    // Each comma-separated item is compared whole. For a list "a.x,b.y" the items "a.x" and "b.y"
    // are tried, so a wanted "a" matches neither.
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos)
        {
            end = list.size();
        }
        if (list.compare(start, end - start, wanted) == 0)
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void ErpFaults::AddCallFault(ErpDatabase& db, const std::string& object, int32_t dispid,
                             const ErpCallFault& fault, std::optional<int64_t> count)
{
    // A null status makes the row a failure with its HRESULT and text, and a null remaining makes
    // it apply to every call.
    ErpStatement statement = db.Prepare(
        "INSERT INTO erp_fault (object, dispid, hresult, text, status, remaining) VALUES (?, ?, ?, ?, ?, ?)");
    statement.Bind(1, object)
        .Bind(2, static_cast<int64_t>(dispid))
        .Bind(3, static_cast<int64_t>(fault.hresult));
    statement.Bind(4, fault.text);
    if (fault.status)
    {
        statement.Bind(5, static_cast<int64_t>(*fault.status));
    }
    else
    {
        statement.BindNull(5);
    }
    if (count)
    {
        statement.Bind(6, *count);
    }
    else
    {
        statement.BindNull(6);
    }
    statement.Run();
}

void ErpFaults::ClearCallFaults(ErpDatabase& db)
{
    db.Exec("DELETE FROM erp_fault");
}

std::optional<ErpCallFault> ErpFaults::TakeCallFault(ErpDatabase& db, const std::string& object,
                                                     int32_t dispid)
{
    // The usual case, no fault at all, costs one indexed read and no write lock.
    const auto find = [&]
    {
        ErpStatement statement =
            db.Prepare("SELECT id, hresult, text, status, remaining FROM erp_fault"
                       " WHERE object = ? AND dispid = ? AND (remaining IS NULL OR remaining > 0)"
                       " ORDER BY id LIMIT 1");
        statement.Bind(1, object).Bind(2, static_cast<int64_t>(dispid));
        std::optional<std::pair<int64_t, ErpCallFault>> found;
        if (statement.Step())
        {
            ErpCallFault fault{static_cast<int32_t>(statement.Int(1)), statement.Text(2), std::nullopt};
            if (!statement.IsNull(3))
            {
                fault.status = static_cast<int32_t>(statement.Int(3));
            }
            // An unlimited row comes back with id -1, so nothing is counted down for it. A counted
            // row keeps its real id.
            found.emplace(statement.IsNull(4) ? -1 : statement.Int(0), fault);
        }
        return found;
    };
    if (!find())
    {
        return std::nullopt;
    }
    // The row is looked for again inside the transaction, since the first read ran outside it. A
    // row with remaining 2 answers two calls, dropping to 1 and then 0. After that the query no
    // longer finds it and no fault is returned.
    ErpTransaction transaction(db);
    auto found = find();
    if (found && found->first >= 0)
    {
        db.Prepare("UPDATE erp_fault SET remaining = remaining - 1 WHERE id = ?").Bind(1, found->first).Run();
    }
    transaction.Commit();
    if (!found)
    {
        return std::nullopt;
    }
    return found->second;
}

void ErpFaults::NoteCall(const std::string& object, int32_t dispid)
{
    const char* log = std::getenv("ERPSIM_CALL_LOG");
    if (log == nullptr || *log == '\0')
    {
        return;
    }
    // One mutex for the process keeps lines from several threads whole. The file is opened and
    // closed on each call, and the variable is read afresh each time.
    static std::mutex logMutex;
    const std::lock_guard<std::mutex> guard(logMutex);
    if (FILE* file = std::fopen(log, "a"))
    {
        std::fprintf(file, "%s %d\n", object.c_str(), static_cast<int>(dispid));
        std::fclose(file);
    }
}

void ErpFaults::SetCallHook(CallHook hook)
{
    const std::lock_guard<std::mutex> guard(hookMutex);
    hooked = static_cast<bool>(hook);
    // Held by a shared pointer so BeforeCall can run its own copy outside the mutex while
    // SetCallHook replaces or ends the hook.
    Hook() = hook ? std::make_shared<const CallHook>(std::move(hook)) : nullptr;
}

void ErpFaults::BeforeCall(const std::wstring& source, int32_t dispid)
{
    // The usual case, no hook, takes no lock.
    if (!hooked)
    {
        return;
    }
    std::shared_ptr<const CallHook> hook;
    {
        const std::lock_guard<std::mutex> guard(hookMutex);
        hook = Hook();
    }
    if (hook)
    {
        (*hook)(source, dispid);
    }
}

void ErpFaults::ApplyHeapLimit()
{
    const char* variable = std::getenv("ERPSIM_HEAP_LIMIT");
    if (variable == nullptr)
    {
        return;
    }
    // The text is read as a decimal byte count, and text that is not a number reads as 0.
    sqlite3_hard_heap_limit64(std::strtoll(variable, nullptr, 10));
}
