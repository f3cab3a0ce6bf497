#pragma once
// Every stamp the server hands out, of accepted changes and of board documents, in one growing
// sequence of milliseconds, so that a board's stamp is at or after every change the board shows and
// before every change it does not show (a change counts for a board when it is strictly later).
// - A board is stamped with the clock, to the millisecond, raised to the last stamp handed out
//   before it: it is not older than any change it shows, in the same millisecond too. Boards take
//   no millisecond of their own, so any number of them never moves the stamps ahead of the clock.
// - A change is stamped with the clock, to the millisecond, raised to a millisecond past every stamp
//   handed out before it, boards included: a change made after a board is later than that board,
//   and no two changes share a stamp.
// A board and a change never run at once (a board holds the database lock while it reads the
// model, a change the update lock), so a board shows exactly the changes stamped at or before it.
// The stamps never go back, and lead the clock only while more than one change a millisecond is
// made; a clock that was set back is let catch up.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>
#include <mutex>

class PDStampSequence
{
public:
    // The least stamp of a change made now, in milliseconds since 1970 UTC: the clock, past the
    // start of its second, which a whole-second stamp the sequence did not hand out may carry (a
    // board of an older server, a stamp given by hand).
    static int64_t LeastChangeMillis();

    // A change's stamp in milliseconds: prmLeastMillis, or a millisecond past the last stamp handed
    // out when that is later.
    int64_t IssueChange(int64_t prmLeastMillis);
    // The same for a change another user made in the back end that the server has just learned of
    // (the ERP's own users): it is noted as such, so that a board's change under way then knows its
    // board never showed it (PDChangeStamp::HandBack). The count is the process's, not the change's:
    // it tells only under the update lock, which runs one change at a time (PDChangeStamp).
    int64_t IssueLearned(int64_t prmLeastMillis);
    // The newest change stamp handed out (INT64_MIN for none); boards are no changes.
    int64_t LastChange();
    // How many learned changes were stamped so far.
    uint64_t LearnedCount();
    // A board's stamp (UTC, to the millisecond).
    HCDateTimeEx IssueBoard();

private:
    std::mutex mutex_;
    int64_t lastChange_ = INT64_MIN;
    int64_t lastIssued_ = INT64_MIN;
    uint64_t learned_ = 0;
};
