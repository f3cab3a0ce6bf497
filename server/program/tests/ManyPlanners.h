#pragma once
// Many planners at once through the real server, each on a connection and thread of its own, as
// the clients of a plant would be: cell leaders, each on a cell nobody else touches, load their
// Cell Leader Board once and, as the client does, change their own kanban again and again with the
// stamp each change hands back (hold, release, release onto a line, a move on the board's day, a
// completed quantity where the back end books them), polling the board after each change and
// reloading it only after a refusal, when a change hands the board's own stamp back, or when the
// poll answers 1; planners show the whole plant's status board and reload it whenever its poll
// answers 1. Nobody else changes a leader's cell or kanban, so every change of theirs is valid and
// every board of theirs fresh. What the program's tests and the benchmarks share.
#include "interface/IOstrelManager.h"

#include "com/ComPtr.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ManyPlannersRun
{
    // One cell leader on each cell; a cell whose board shows no released kanban with a schedule
    // of that day is left out (ManyPlannersFigures::leaders says how many took part).
    std::vector<std::wstring> cells;
    int planners = 0;
    // The board's day, and the reason code of a hold.
    int year = 2027, month = 3, day = 17;
    std::wstring reasonCode;
    // A leader's thinking time between its board and its change, drawn evenly from the range.
    std::chrono::milliseconds thinkLeast{0};
    std::chrono::milliseconds thinkMost{0};
    // A planner's poll period.
    std::chrono::milliseconds poll{2000};
    // Leaders also book a completed quantity of one piece (the business-object back end only).
    bool completions = false;
    std::chrono::milliseconds length{10000};
    // Called on the caller's thread once every client has started, while they run; the clients
    // run on to the end of the run, and past it until this has returned.
    std::function<void()> alongside;
};

struct KanbanKey
{
    std::wstring id;
    int32_t seqNo = 0;
};

struct ManyPlannersFigures
{
    int leaders = 0;
    long changes = 0;
    long accepted = 0;
    // Changes refused as made on a stale board (0x800C010D), which none of them was.
    long validRefused = 0;
    // A leader's board whose poll, right after it was built, answered 1.
    long staleAtBirth = 0;
    // A leader's accepted change after which its board counted as stale: the change handed the
    // board's own stamp back, or the board's poll with the stamp handed back answered 1.
    long staleAfterOwnChange = 0;
    // A leader's board that did not show what the leader's last accepted change made of its kanban.
    long lostUpdates = 0;
    long boards = 0;
    long statusBoards = 0;
    long polls = 0;
    // The most a stamp (a board's, or one a change handed back) lay ahead of the clock when its
    // answer came, in milliseconds.
    long long mostLeadMillis = -1'000'000;
    // Every other failure: its code and the description of its first.
    std::map<HRESULT, long> failures;
    std::map<HRESULT, std::wstring> firstDescription;
    // Faults that are no count: a board that could not be read, a leader without a kanban.
    std::vector<std::string> faults;
};

// Connects every client (user "leader-N" or "planner-N" on host "desk-N"), starts them together,
// runs them for the length of the run, and has each leader read its board once more at the end.
// The server must be registered and connected to its plant already.
ManyPlannersFigures RunManyPlanners(const ManyPlannersRun& prmRun);

// The kanban a leader of the cell would change: a released kanban on a flow line of the run's day
// with something left to make, its whole quantity on that day's schedule, one that can be held,
// released and moved; none when the cell's board shows none or cannot be read.
std::optional<KanbanKey> ChangeableKanban(const ComPtr<IOstrelManager>& prmManager,
                                          const std::wstring& prmCell, const ManyPlannersRun& prmRun);
// The ids of the plant's production cells, through a connected manager.
std::vector<std::wstring> AllCells(const ComPtr<IOstrelManager>& prmManager);
// The first reason code of the plant; empty when it has none.
std::wstring FirstReasonCode(const ComPtr<IOstrelManager>& prmManager);
