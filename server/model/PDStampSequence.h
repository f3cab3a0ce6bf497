#pragma once
// Every stamp the server hands out, of accepted changes and of board documents, in one sequence, so
// that a board's stamp is at or after every change the board shows and before every change it does
// not show. A board carries whole seconds ("%Y/%m/%d %H:%M:%S", what the client reads and sends
// back); a change carries milliseconds.
// - A board is stamped with the current second, raised to the first whole second at or after every
//   stamp handed out before it: a board built in the second of a change it shows is not older than
//   that change.
// - A change is stamped with the start of the current second, raised to a millisecond past every
//   stamp handed out before it, boards included: a change made after a board, in the same second
//   too, is later than that board.
// A board and a change never run at once (a board holds the database lock while it reads the
// model, a change the update lock), so a board shows exactly the changes stamped before it. The
// stamps only grow. They run ahead of the clock only where, within one second, a board follows a
// change it shows more than once: each such board needs a second of its own; the clock catches up
// once the boards and changes slow down.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>
#include <mutex>

class PDStampSequence
{
public:
    // The start of the current second, in milliseconds since 1970 UTC: the least stamp of a change
    // made now.
    static int64_t CurrentSecondMillis();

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
};
