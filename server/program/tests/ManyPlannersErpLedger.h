#pragma once
// What an ERP user changed of the rows of the leaders' cells while the leaders worked, and what
// became of each change: whether the server's document of the cell came to show it, whether a
// leader's board showed it, and whether a leader's change from a board that never showed it
// replaced it in the ERP. Shared by the ERP user's thread and the leaders' threads; every call is
// under one lock, so that a leader's look at the ERP's rows never falls between a write of the ERP
// user and its record. The ERP's rows are read straight from its database file; only the ERP user
// writes them (through the ERP tool's library, as another ERP user would).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ErpDatabase;

// What of a kanban an ERP user changes, each shown by the Cell Leader Board in one attribute:
// OnHold, ReasonCode, FlowLine, ScheduledDate (of its open schedule) and Quantity.
enum class ErpField
{
    Hold,
    Reason,
    Line,
    Day,
    Quantity,
};

// A kanban key and what a board shows of it, field by field, in the board's own form ("1", "ENG",
// "2", "2027/03/16", "41").
using ErpKanban = std::pair<std::wstring, int32_t>;
using ErpShown = std::map<ErpField, std::string>;
using ErpBoardView = std::map<ErpKanban, ErpShown>;

// A field's value as a board shows it, from the attribute's text or the ERP's column.
std::string ErpShownValue(ErpField prmField, const std::string& prmText);
// The board shows the kanban's field with the value: a held kanban stands on no line and no day of
// its schedule, so there it shows any flow line and day.
bool ErpShows(const ErpBoardView& prmBoard, const ErpKanban& prmKanban, ErpField prmField,
              const std::string& prmValue);

class ErpUserLedger
{
public:
    using Clock = std::chrono::steady_clock;
    // What the ERP holds of a kanban now, in the board's form; empty when it holds no such kanban.
    // Line and Day only when it has an open schedule.
    struct Row
    {
        ErpShown shown;
        double quantity = 0;
        double completed = 0;
        // The key of its open schedule; 0 when it has none.
        int64_t openSchedule = 0;
    };
    // A change that has reached the server, for the leader of its cell to look at.
    struct Reached
    {
        ErpKanban kanban;
        ErpField field;
        std::string value;
        Clock::time_point made;
        Clock::time_point reached;
    };

    explicit ErpUserLedger(const std::string& prmDatabase);
    ~ErpUserLedger();

    Row Read(const ErpKanban& prmKanban);

    // ---- The ERP user. Its write of a kanban's fields, under the lock: a change for each field (a
    // hold or release writes the reason too), which replaces the earlier ones of that field. The
    // changes' numbers; none when the write answered false (the ERP refused it).
    using Values = std::vector<std::pair<ErpField, std::string>>;
    std::vector<int> Write(std::size_t prmCell, const ErpKanban& prmKanban, const Values& prmValues,
                           const std::function<bool()>& prmWrite);
    // The server's document of the cell shows the change: the cell's leader is told.
    void MarkReached(int prmChange);
    // Whether the change is still the ERP's value of its field and waits to reach the server.
    bool Waits(int prmChange);
    // The change did not reach the server within the wait.
    void MarkUnreached(int prmChange);

    // ---- The leaders. What the leader's board shows now (a document just read, or the leader's
    // own accepted change on it): the changes of its cell it shows count as shown to the leader.
    void Shown(std::size_t prmCell, const ErpBoardView& prmBoard);
    // A change of the cell (of that kanban) the server may have learned of at or after the instant:
    // one neither reached nor replaced nor given up before it. A board read from then on may miss
    // it, and its stamp may be refused or its poll answer 1 for it.
    bool Unsettled(std::size_t prmCell, Clock::time_point prmSince,
                   const std::optional<ErpKanban>& prmKanban = std::nullopt);
    // After an accepted change of the leader's own kanban: each change of it the ERP no longer holds
    // was replaced by the leader's change; one the leader's board never showed counts lost.
    void CheckReplaced(std::size_t prmCell, const ErpKanban& prmKanban);
    // The changes of the cell that reached the server since the last call, still the ERP's.
    std::vector<Reached> TakeReached(std::size_t prmCell);

    // The counts: changes the ERP took, those that reached the server, those that did not within the
    // wait, and the values lost.
    long Changes();
    long ReachedCount();
    long Unreached();
    long Lost();

private:
    struct Change
    {
        std::size_t cell;
        ErpKanban kanban;
        ErpField field;
        std::string value;
        Clock::time_point made;
        Clock::time_point reached{};
        // When it reached the server, was replaced or was given up, whichever came first.
        Clock::time_point settled{};
        bool shown = false;
        // No longer the ERP's value: a later change of the field, or a leader's change, replaced it.
        bool replaced = false;
        bool told = false;
    };
    Row ReadLocked(const ErpKanban& prmKanban);
    static void Settle(Change& prmChange);
    static void Replace(Change& prmChange);

    std::mutex mutex_;
    std::unique_ptr<ErpDatabase> database_;
    std::vector<Change> changes_;
    long reached_ = 0;
    long unreached_ = 0;
    long lost_ = 0;
};
