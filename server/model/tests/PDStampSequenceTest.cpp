#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <gtest/gtest.h>

namespace
{

// One sequence of changes and boards, each at a clock time: a board is not older than any change
// before it, a change is later than every board before it, and neither goes back.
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
        {"a board with nothing changed carries the clock", 300, 'b', 300},
        {"a change after it is later: the clock", 400, 'c', 400, none},
        {"a board at the clock", 450, 'b', 450},
        {"a change in that board's millisecond is later", 450, 'c', 451, 400},
        {"a board in the millisecond of a change is not older than it", 451, 'b', 451},
        {"nor is a second board of that millisecond", 451, 'b', 451},
        {"the clock once it is past the stamps", 600, 'b', 600},
        {"a change at an exact second lies past it, after a whole-second stamp", 3000, 'c', 3001, 451},
        {"a board right after it", 3001, 'b', 3001},
        {"a clock that goes back orders no change before the last stamp", 100, 'c', 3002, 3001},
        {"nor a board", 100, 'b', 3002},
        {"a board long after carries the clock", 9200, 'b', 9200},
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

// Boards that follow changes many times within a second cover each change before them and stay
// before each one after them. Boards take no millisecond of their own: however many there are, the
// stamps lead the clock only by the changes made faster than one a millisecond.
TEST(PDStampSequence, BoardsThatFollowChangesFastStayOnTheClock)
{
    const int64_t start = int64_t{1'805'000'000} * 1000 + 100;
    HCClock::FixWallClock(start);
    PDStampSequence sequence;
    int64_t board = sequence.IssueBoard().GetUnixMillis();
    for (int pair = 0; pair < 300; ++pair)
    {
        SCOPED_TRACE(pair);
        HCClock::AdvanceWallClock(2);
        const int64_t change = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
        EXPECT_GT(change, board) << "a change is later than every board before it";
        board = sequence.IssueBoard().GetUnixMillis();
        EXPECT_EQ(change, HCClock::NowUnixMillis()) << "the clock";
        EXPECT_EQ(board, change) << "a board shares the millisecond of the change it shows";
    }
    for (int boards = 0; boards < 1000; ++boards)
    {
        ASSERT_EQ(sequence.IssueBoard().GetUnixMillis(), HCClock::NowUnixMillis()) << boards;
    }
    // Three hundred changes while the clock stands take the three hundred milliseconds after the
    // last stamp, the boards between them none, and the clock catches up with them.
    const int64_t last = board;
    for (int pair = 0; pair < 300; ++pair)
    {
        const int64_t change = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
        board = sequence.IssueBoard().GetUnixMillis();
        EXPECT_EQ(board, change);
    }
    EXPECT_EQ(board, last + 300);
    HCClock::AdvanceWallClock(board - HCClock::NowUnixMillis() + 1);
    EXPECT_EQ(sequence.IssueBoard().GetUnixMillis(), HCClock::NowUnixMillis());

    HCClock::AdvanceWallClock(-3'600'000);
    const int64_t afterSetBack = sequence.IssueChange(PDStampSequence::LeastChangeMillis());
    EXPECT_GE(sequence.IssueBoard().GetUnixMillis(), afterSetBack) << "a clock set back an hour";
    EXPECT_GT(sequence.IssueChange(PDStampSequence::LeastChangeMillis()), afterSetBack);
    HCClock::ReleaseWallClock();
}

} // namespace
