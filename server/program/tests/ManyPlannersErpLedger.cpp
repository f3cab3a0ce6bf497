/*
 * Keeps a record, under one mutex, of each field an ERP user wrote to a kanban of a leaders' cell,
 * and follows each record until it settles. Current rows are read straight from the ERP database
 * with two queries. The ERP user's thread calls Write around its own ERP write, then calls Waits
 * for each returned index until it can call MarkReached or MarkUnreached. Leader threads call
 * Shown after each board, Unsettled to tell whether a board may have missed a change,
 * CheckReplaced after an accepted change of their own kanban, and TakeReached at each step.
 * Nothing is ever erased from changes_, so indices handed out by Write stay valid for the ledger's
 * life.
 */
#include "program/tests/ManyPlannersErpLedger.h"

#include "com/Utf.h"
#include "erp/ErpDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// The %.10g format drops a trailing fraction of zeros, so 41.0 becomes "41" and 2.5 stays "2.5".
// Board text and ERP columns both pass through this function, so equal quantities compare equal as
// strings.
std::string Number(double prmValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", prmValue);
    return text;
}
} // namespace

// Brings a value into the board's form. For Hold and Line, "02" becomes "2" and text that is not a
// number becomes "0". For Quantity, "41.000" becomes "41". Reason and Day pass through unchanged.
std::string ErpShownValue(ErpField prmField, const std::string& prmText)
{
    switch (prmField)
    {
    case ErpField::Hold:
    case ErpField::Line:
        return std::to_string(std::atol(prmText.c_str()));
    case ErpField::Quantity:
        return Number(std::strtod(prmText.c_str(), nullptr));
    case ErpField::Reason:
    case ErpField::Day:
        break;
    }
    return prmText;
}

// False when the board lacks the kanban. Otherwise true on an exact text match. A Line or Day
// change also counts as shown when the board shows the kanban held ("1"): for example, a board
// with Hold "1" and Line "2" shows a change to line "3".
bool ErpShows(const ErpBoardView& prmBoard, const ErpKanban& prmKanban, ErpField prmField,
              const std::string& prmValue)
{
    const auto kanban = prmBoard.find(prmKanban);
    if (kanban == prmBoard.end())
        return false;
    const auto shown = [&](ErpField prmShown, const std::string& prmText)
    {
        const auto field = kanban->second.find(prmShown);
        return field != kanban->second.end() && field->second == prmText;
    };
    return shown(prmField, prmValue) ||
           ((prmField == ErpField::Line || prmField == ErpField::Day) && shown(ErpField::Hold, "1"));
}

ErpUserLedger::ErpUserLedger(const std::string& prmDatabase)
    : database_(std::make_unique<ErpDatabase>(prmDatabase, ErpDatabase::Open::Existing))
{
}

ErpUserLedger::~ErpUserLedger() = default;

// ReadLocked exists because std::mutex is not recursive: the locked methods below read rows
// through it without taking the lock a second time.
ErpUserLedger::Row ErpUserLedger::Read(const ErpKanban& prmKanban)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return ReadLocked(prmKanban);
}

// Leaves the Row empty when the ERP has no such kanban.
ErpUserLedger::Row ErpUserLedger::ReadLocked(const ErpKanban& prmKanban)
{
    Row row;
    const std::string id = WideToUtf8(prmKanban.first);
    ErpStatement kanban = database_->Prepare(
        "SELECT hold, ifnull(reco, ''), kbqt, qtcp FROM kvkan120 WHERE kbid = ? AND seqn = ?");
    kanban.Bind(1, id).Bind(2, int64_t{prmKanban.second});
    if (!kanban.Step())
        return row;
    // Only the hold value 10 gives "1"; any other value gives "0", the two forms a board shows.
    row.shown[ErpField::Hold] = std::to_string(kanban.Int(0) == 10 ? 1 : 0);
    row.shown[ErpField::Reason] = kanban.Text(1);
    row.quantity = kanban.Real(2);
    row.completed = kanban.Real(3);
    row.shown[ErpField::Quantity] = Number(row.quantity);
    // The open schedule is the one with the highest sseq whose cqua is still below squa. Without
    // such a schedule, Line and Day stay absent and openSchedule stays 0.
    ErpStatement open =
        database_->Prepare("SELECT sseq, flln, sdat FROM kvpcd006 WHERE kbid = ? AND kbsq = ? "
                           "AND cqua < squa ORDER BY sseq DESC LIMIT 1");
    open.Bind(1, id).Bind(2, int64_t{prmKanban.second});
    if (open.Step())
    {
        row.openSchedule = open.Int(0);
        row.shown[ErpField::Line] = std::to_string(open.Int(1));
        std::string day = open.Text(2);
        // The date text's dashes become slashes, so "2027-03-16" becomes "2027/03/16", as the
        // board shows it.
        std::replace(day.begin(), day.end(), '-', '/');
        row.shown[ErpField::Day] = day;
    }
    return row;
}

// A default time_point means "not yet settled". Later calls leave the first time in place, so
// settled records whichever of reached, replaced or given up came first.
void ErpUserLedger::Settle(Change& prmChange)
{
    if (prmChange.settled == Clock::time_point{})
        prmChange.settled = Clock::now();
}

void ErpUserLedger::Replace(Change& prmChange)
{
    prmChange.replaced = true;
    Settle(prmChange);
}

// The lock is held across prmWrite, so no leader reads the ERP between the write and its record.
// When prmWrite fails, nothing is recorded. For example, writing Hold and Reason while change 4
// (Hold of the same kanban) is pending replaces change 4 and appends indices n and n+1.
std::vector<int> ErpUserLedger::Write(std::size_t prmCell, const ErpKanban& prmKanban,
                                      const Values& prmValues, const std::function<bool()>& prmWrite)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> written;
    if (!prmWrite())
        return written;
    for (const auto& [field, value] : prmValues)
    {
        for (Change& change : changes_)
        {
            if (change.kanban == prmKanban && change.field == field)
                Replace(change);
        }
        // The index is the size before push_back, so it addresses the element appended next.
        written.push_back(static_cast<int>(changes_.size()));
        changes_.push_back({prmCell, prmKanban, field, value, Clock::now()});
    }
    return written;
}

// prmChange must be an index Write returned, because operator[] checks nothing.
void ErpUserLedger::MarkReached(int prmChange)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Change& change = changes_[static_cast<std::size_t>(prmChange)];
    change.reached = Clock::now();
    Settle(change);
    ++reached_;
}

bool ErpUserLedger::Waits(int prmChange)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Change& change = changes_[static_cast<std::size_t>(prmChange)];
    // A leader's change may have replaced it before the server showed it.
    if (!change.replaced && ReadLocked(change.kanban).shown[change.field] != change.value)
        Replace(change);
    return !change.replaced;
}

// reached stays unset here, so TakeReached never hands this change to a leader.
void ErpUserLedger::MarkUnreached(int prmChange)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Settle(changes_[static_cast<std::size_t>(prmChange)]);
    ++unreached_;
}

void ErpUserLedger::Shown(std::size_t prmCell, const ErpBoardView& prmBoard)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Change& change : changes_)
    {
        // Once a board has shown a change, shown stays true; later boards are not checked against
        // it.
        if (change.cell == prmCell && !change.replaced && !change.shown)
            change.shown = ErpShows(prmBoard, change.kanban, change.field, change.value);
    }
}

// Example: a change settled at t=5 does not count for a read begun at t=7, while one settled at
// t=9 or not at all does. Replaced changes count too, by their settled time.
bool ErpUserLedger::Unsettled(std::size_t prmCell, Clock::time_point prmSince,
                              const std::optional<ErpKanban>& prmKanban)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(changes_.begin(), changes_.end(),
                       [&](const Change& prmChange)
                       {
                           return prmChange.cell == prmCell &&
                                  (!prmKanban || prmChange.kanban == *prmKanban) &&
                                  (prmChange.settled == Clock::time_point{} || prmChange.settled >= prmSince);
                       });
}

void ErpUserLedger::CheckReplaced(std::size_t prmCell, const ErpKanban& prmKanban)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Row> row;
    for (Change& change : changes_)
    {
        // The server writes no kanban's quantity.
        if (change.cell != prmCell || change.kanban != prmKanban || change.replaced ||
            change.field == ErpField::Quantity)
            continue;
        // The ERP row is read lazily, and once, only when some change of this kanban is still a
        // candidate.
        if (!row)
            row = ReadLocked(prmKanban);
        if (row->shown[change.field] == change.value)
            continue;
        Replace(change);
        // Only a value that no board of this leader ever showed counts as lost.
        lost_ += change.shown ? 0 : 1;
    }
}

std::vector<ErpUserLedger::Reached> ErpUserLedger::TakeReached(std::size_t prmCell)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Reached> reached;
    for (Change& change : changes_)
    {
        if (change.cell != prmCell || change.told || change.reached == Clock::time_point{})
            continue;
        // A change is marked told even when replaced, so each reached change is handed out at most
        // once.
        change.told = true;
        if (!change.replaced)
            reached.push_back({change.kanban, change.field, change.value, change.made, change.reached});
    }
    return reached;
}

// Each count takes the lock, so it can be read while the threads still run. Changes counts one per
// field written, refused writes excluded.
long ErpUserLedger::Changes()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<long>(changes_.size());
}

long ErpUserLedger::ReachedCount()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
}

long ErpUserLedger::Unreached()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return unreached_;
}

long ErpUserLedger::Lost()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lost_;
}
