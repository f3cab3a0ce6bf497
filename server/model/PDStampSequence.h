#pragma once
// Every stamp the server hands out, of accepted changes and of board documents, in one strictly
// growing sequence of milliseconds, so that a board's stamp is later than every change the board
// shows and earlier than every change it does not show.
// - A board is stamped with the clock, to the millisecond, raised to a millisecond past every stamp
//   handed out before it: it is later than each change it shows, in the same millisecond too.
// - A change is stamped with the clock, to the millisecond, raised to a millisecond past every stamp
//   handed out before it, boards included: a change made after a board is later than that board.
// A board and a change never run at once (a board holds the database lock while it reads the
// model, a change the update lock), so a board shows exactly the changes stamped before it. The
// stamps only grow, and lead the clock only by the milliseconds that more than one stamp a
// millisecond needs; a clock that was set back is let catch up.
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
    // The newest change stamp handed out (INT64_MIN for none); boards are no changes.
    int64_t LastChange();
    // A board's stamp (UTC, to the millisecond).
    HCDateTimeEx IssueBoard();

private:
    // The next stamp: at least prmLeastMillis and past the last one.
    int64_t Issue(int64_t prmLeastMillis);

    std::mutex mutex_;
    int64_t lastChange_ = INT64_MIN;
    int64_t lastIssued_ = INT64_MIN;
};
