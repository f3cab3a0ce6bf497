#include "model/tests/support/TestDatabase.h"

#include "model/PDKanbanChange.h"
#include "model/PDMixedModelCell.h"
#include "model/PDProductionKanban.h"

#include "halcyn/HCClock.h"

#include <gtest/gtest.h>

namespace
{
HCDateTimeEx At(int64_t prmMillis)
{
    return HCDateTimeEx::FromUnixMillis(prmMillis);
}
} // namespace

TEST(PDKanbanChange, StampsWhatWasNotedPastEveryStampItReplaces)
{
    const int64_t ms = int64_t{1'805'000'000} * 1000 + 200;
    HCClock::FixWallClock(ms);
    TestDatabase database;
    const HCDateEx day = TestDate(L"2027/03/17");
    const HCDateEx otherDay = TestDate(L"2027/03/18");
    PDMixedModelCell cell;
    PDMixedModelCell other;
    PDProductionKanban kanban;
    PDProductionKanban untouched;
    // Set outside the database's sequence, ahead of the clock: the stamp still lies past each.
    kanban.SetLastUpdate(At(ms + 50));
    cell.SetDayTimeStamp(day, At(ms + 70));
    other.SetCellTimeStamp(At(ms + 60));
    untouched.SetLastUpdate(At(ms + 900));

    PDKanbanChange change(&database);
    change.Kanban(kanban);
    change.Day(&cell, day);
    change.Day(&cell, HCDateEx::minimum); // a schedule without date: no day
    change.Day(nullptr, day);             // a kanban without cell
    change.Cell(&other);
    change.Cell(nullptr);
    const HCDateTimeEx received = At(ms - 1000);
    const HCDateTimeEx handedBack = change.Stamp(received);

    const HCDateTimeEx stamp = At(ms + 71);
    EXPECT_EQ(handedBack, stamp) << "the database's first change: nothing was stamped before it";
    EXPECT_EQ(kanban.GetLastUpdate(), stamp);
    EXPECT_EQ(cell.GetDayTimeStamp(day), stamp);
    EXPECT_EQ(cell.GetDayTimeStamp(HCDateEx::minimum), HCDateTimeEx::minimum);
    EXPECT_EQ(cell.GetDayTimeStamp(otherDay), HCDateTimeEx::minimum);
    EXPECT_EQ(cell.GetCellTimeStamp(), HCDateTimeEx::minimum);
    EXPECT_EQ(other.GetCellTimeStamp(), stamp);
    EXPECT_EQ(untouched.GetLastUpdate(), At(ms + 900)) << "what was not noted counts nothing";

    // The next change follows the database's sequence; a board that never saw the first keeps what
    // it sent.
    PDKanbanChange next(&database);
    next.Cell(&cell);
    EXPECT_EQ(next.Stamp(received), received);
    EXPECT_EQ(cell.GetCellTimeStamp(), At(ms + 72));
    HCClock::ReleaseWallClock();
}
