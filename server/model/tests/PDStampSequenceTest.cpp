#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <gtest/gtest.h>

namespace
{

// One sequence of changes and boards, each at a clock time: a board is never older than a change
// before it, a change is always later than a board before it, and neither goes back.
TEST(PDStampSequence, ABoardCoversTheChangesBeforeItAndAChangeComesAfterTheBoardsBeforeIt)
{
    const int64_t second = int64_t{1'805'000'000} * 1000; // a whole second, in milliseconds
    struct Step
    {
        const char* what;
        int64_t clock;                      // milliseconds after `second`
        char kind;                          // 'c' a change, 'b' a board
        int64_t stamp;                      // milliseconds after `second`
        int64_t previousChange = INT64_MIN; // for a change: the change before it, after `second`
    };
    const int64_t none = INT64_MIN;
    const Step steps[] = {
        {"a board with nothing changed carries its second", 300, 'b', 0},
        {"a change after it in the same second is later: the clock", 400, 'c', 400, none},
        {"so is the next one", 450, 'c', 450, 400},
        {"a board after them in the same second is not older: the next second", 500, 'b', 1000},
        {"a change after that board follows it, ahead of the clock", 600, 'c', 1001, 450},
        {"a change at an exact second lies past it", 3000, 'c', 3001, 1001},
        {"once the clock is past the stamps, a change takes the clock", 3200, 'c', 3200, 3001},
        {"a board after it in that second carries the next", 3500, 'b', 4000},
        {"a second board of that second as well", 3600, 'b', 4000},
        {"a clock that goes back orders no change before the last stamp", 100, 'c', 4001, 3200},
        {"nor a board", 100, 'b', 5000},
        {"a board long after the last change carries its own second", 9200, 'b', 9000},
    };
    PDStampSequence sequence;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        HCClock::FixWallClock(second + s.clock);
        if (s.kind == 'b')
        {
            EXPECT_EQ(sequence.IssueBoard().GetUnixMillis(), second + s.stamp);
            continue;
        }
        EXPECT_EQ(sequence.LastChange(), s.previousChange == none ? none : second + s.previousChange)
            << "a board is no change";
        EXPECT_EQ(sequence.IssueChange(PDStampSequence::LeastChangeMillis()), second + s.stamp);
    }
    HCClock::ReleaseWallClock();
}

// Boards that follow changes many times within a second each need a second of their own. Past ten
// seconds ahead of the clock a board keeps the last board's stamp: stale at birth, never ahead of a
// change it does not show. Once the clock has caught up, boards cover their changes again; a clock
// set back by far more than that is let catch up.
TEST(PDStampSequence, BoardsThatFollowChangesFasterThanTheClockStayWithinTenSecondsOnTheSafeSide)
{
    const int64_t start = int64_t{1'805'000'000} * 1000 + 100;
    HCClock::FixWallClock(start);
    PDStampSequence sequence;
    int64_t board = sequence.IssueBoard().GetUnixMillis();
    int64_t coveringBoards = 0;
    for (int pair = 0; pair < 30; ++pair)
    {
        SCOPED_TRACE(pair);
        const int64_t change = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
        EXPECT_GT(change, board) << "a change is later than every board before it";
        const int64_t next = sequence.IssueBoard().GetUnixMillis();
        EXPECT_GE(next, board) << "boards never go back";
        EXPECT_LE(next - HCClock::NowUnixMillis(), 10'000);
        coveringBoards += next >= change ? 1 : 0;
        board = next;
    }
    EXPECT_EQ(coveringBoards, 10) << "ten boards cover their change before the bound is reached";

    HCClock::AdvanceWallClock(2'000);
    const int64_t change = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
    EXPECT_GE(sequence.IssueBoard().GetUnixMillis(), change) << "the clock has caught up";

    HCClock::AdvanceWallClock(-3'600'000);
    const int64_t afterSetBack = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
    EXPECT_GE(sequence.IssueBoard().GetUnixMillis(), afterSetBack) << "a clock set back an hour";
    HCClock::ReleaseWallClock();
}

} // namespace
