#pragma once
// Every stamp the server hands out, of accepted changes and of board documents, in one sequence, so
// that a board's stamp is at or after every change the board shows and before every change it does
// not show. A board carries whole seconds ("%Y/%m/%d %H:%M:%S", what the client reads and sends
// back); a change carries milliseconds.
// - A board is stamped with the current second, raised to the first whole second at or after every
//   stamp handed out before it: a board built in the second of a change it shows is not older than
//   that change.
// - A change is stamped with the clock, to the millisecond, raised to a millisecond past every stamp
//   handed out before it, boards included: a change made after a board, in the same second too, is
//   later than that board.
// A board and a change never run at once (a board holds the database lock while it reads the
// model, a change the update lock), so a board shows exactly the changes stamped before it. The
// stamps only grow. A board built in the second of a change (of any cell or supplier: the sequence
// is one) carries the next second, up to a second ahead of the clock, and the changes after it
// follow it. Where, within one second, boards follow changes more than once, each such board needs
// a second of its own and the stamps run ahead of the clock. They lead it by ten seconds at most: a
// board that would lead it further keeps the stamp of the board before it, and is stale at birth
// if a change came since (its polls answer 1, its changes are refused, a reload once the clock has
// caught up gives it a stamp of its own). A lead of more than twelve seconds is a clock that was set
// back, which the stamps let catch up.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>
#include <mutex>

class PDStampSequence
{
public:
    // The least stamp of a change made now, in milliseconds since 1970 UTC: the clock, past the
    // start of its second, which a stamp the sequence did not hand out may carry (a board of the
    // server before it was started again, a stamp given by hand).
    static int64_t LeastChangeMillis();

    // A change's stamp in milliseconds: prmLeastMillis, or a millisecond past the last stamp handed
    // out when that is later.
    int64_t IssueChange(int64_t prmLeastMillis);
    // The newest change stamp handed out (INT64_MIN for none); boards are no changes.
    int64_t LastChange();
    // A board's stamp (UTC, whole seconds).
    HCDateTimeEx IssueBoard();

private:
    std::mutex mutex_;
    int64_t lastChange_ = INT64_MIN;
    int64_t lastIssued_ = INT64_MIN;
    int64_t lastBoard_ = INT64_MIN;
};
