#pragma once
// Many planners at once through the real server, each on a connection and thread of its own, as
// the clients of a plant would be: cell leaders, each on a cell nobody else touches, load their
// Cell Leader Board once and, as the client does, change their own kanban again and again with the
// stamp each change hands back (hold, release, release onto a line, a move on the board's day, a
// completed quantity where the back end books them), polling the board after each change and
// reloading it only after a refusal, when a change hands the board's own stamp back, or when the
// poll answers 1; planners show the whole plant's status board and reload it whenever its poll
// answers 1. No other client changes a leader's cell or kanban, so every change of theirs is valid
// and every board of theirs fresh; an ERP user beside them (ErpUserRun) does change the cells' rows,
// and the figures say what the leaders' boards and changes made of that. What the program's tests
// and the benchmarks share.
#include "interface/IOstrelManager.h"

#include "com/ComPtr.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// An ERP user beside the clients, on the business-object back end: it changes rows of the leaders'
// cells in the ERP, as another ERP user would with the ERP tool, round after round: in each round a
// row of a few of the cells, of the leader's own kanban or of another kanban its board showed at the
// start (a hold or release, the reason of a held kanban, the flow line or the day of a kanban's open
// schedule between the board's day and the day before, its quantity by one piece), then it waits
// until the server's document of each cell shows the change (the change "has reached the server")
// or a leader's change has replaced it.
struct ErpUserRun
{
    // The ERP's database file, the one the server's company reads.
    std::string database;
    // The plant's reason codes: it holds a kanban, or changes a held kanban's reason, with one other
    // than the leaders' code and the kanban's reason of the moment.
    std::vector<std::wstring> reasonCodes;
    int cellsPerRound = 5;
    // Its pause after a round, drawn evenly from the range.
    std::chrono::milliseconds pauseLeast{500};
    std::chrono::milliseconds pauseMost{1500};
    // How long it waits for a change to reach the server before counting it unreached.
    std::chrono::milliseconds reachWait{20000};
};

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
    // An ERP user beside the clients (the business-object back end only).
    std::optional<ErpUserRun> erpUser;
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

    // With an ERP user. A leader's board "may have missed" an ERP user's change of its cell when the
    // server may have learned of the change after the board was read: the change had neither reached
    // the server, nor been replaced, nor been given up before the read began. Such a board may rightly
    // be refused or polled stale, so there the figures above count only what they would without the
    // ERP user: a refusal (with an ERP user also 0x800C010E, 0x800C0120 and 0x800C0121, which name a
    // difference to the ERP) counts among the valid changes refused, a board at its birth or after
    // its own change counts stale, only while the board may have missed none of the cell's changes;
    // and a leader's board counts as a lost update only when the board before it may have missed no
    // change of the leader's own kanban.
    //
    // The ERP user's changes the ERP took, one for each field a write changed; those the cell's
    // document on the server came to show within the wait (each has "reached the server"); those it
    // did not show, nor a leader's change replace, within the wait.
    long erpChanges = 0;
    long erpReached = 0;
    long erpUnreached = 0;
    // An ERP user's value (a hold, a reason, a flow line, a day; the server writes no quantity) that
    // a leader's accepted change replaced in the ERP although none of the leader's boards since the
    // ERP user's change (as read, or with the leader's own changes on it) showed it.
    long erpLost = 0;
    // A board stale without its poll saying so. At each step a leader looks at the ERP user's changes
    // of its cell that reached the server since its last step and are still the ERP's values (neither
    // a later change nor a leader's replaced them); each that reached the server after the board
    // began to be read, while the board (the document read last, with the leader's own accepted
    // changes on it) shows that field of the kanban otherwise, counts once when the board's poll with
    // its stamp then answers 0. (A poll that answers 1 reloads the board, as the client's regular poll
    // does.)
    long staleUnflagged = 0;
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
// with something left to make, one that can be held, released and moved (its whole quantity on that
// day's schedule where the cell has one, else partly made); none when the cell's board shows none
// or cannot be read.
std::optional<KanbanKey> ChangeableKanban(const ComPtr<IOstrelManager>& prmManager,
                                          const std::wstring& prmCell, const ManyPlannersRun& prmRun);
// The ids of the plant's production cells, through a connected manager.
std::vector<std::wstring> AllCells(const ComPtr<IOstrelManager>& prmManager);
// The reason codes of the plant, in the order the server lists them.
std::vector<std::wstring> AllReasonCodes(const ComPtr<IOstrelManager>& prmManager);
// Sets the change-list pass's rate (seconds) in the configuration file, so that the ERP's own
// changes come in within a short run; false when the file names no rate.
bool SetPassRate(const std::string& prmConfiguration, int prmSeconds);
// The first reason code of the plant; empty when it has none.
std::wstring FirstReasonCode(const ComPtr<IOstrelManager>& prmManager);
