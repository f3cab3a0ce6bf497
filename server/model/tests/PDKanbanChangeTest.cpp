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

    // From a board of the cell that shows every stamp of it.
    PDKanbanChange change(&database, &cell, At(ms + 70));
    change.Kanban(kanban);
    change.Day(&cell, day);
    change.Day(&cell, HCDateEx::minimum); // a schedule without date: no day
    change.Day(nullptr, day);             // a kanban without cell
    change.Cell(&other);
    change.Cell(nullptr);
    const HCDateTimeEx handedBack = change.StampForBoard();

    const HCDateTimeEx stamp = At(ms + 71);
    EXPECT_EQ(handedBack, stamp);
    EXPECT_EQ(kanban.GetLastUpdate(), stamp);
    EXPECT_EQ(cell.GetDayTimeStamp(day), stamp);
    EXPECT_EQ(cell.GetDayTimeStamp(HCDateEx::minimum), HCDateTimeEx::minimum);
    EXPECT_EQ(cell.GetDayTimeStamp(otherDay), HCDateTimeEx::minimum);
    EXPECT_EQ(cell.GetCellTimeStamp(), HCDateTimeEx::minimum);
    EXPECT_EQ(other.GetCellTimeStamp(), stamp);
    EXPECT_EQ(untouched.GetLastUpdate(), At(ms + 900)) << "what was not noted counts nothing";

    // The next changes follow the database's sequence. A board that never saw the first change keeps
    // what it sent when the first changed its cell, and is handed the new stamp when it did not.
    const HCDateTimeEx before = At(ms - 1000);
    PDMixedModelCell quiet;
    struct Case
    {
        const char* what;
        const PDProductionCell* boardCellP;
        HCDateTimeEx received;
        bool missed;
    };
    const Case cases[] = {
        {"a day of its cell changed", &cell, before, true},
        {"its cell itself changed", &other, before, true},
        {"another cell changed", &quiet, before, false},
        {"it saw the change", &cell, stamp, false},
        {"a board of no cell", nullptr, before, true},
        {"no stamp at all", &quiet, HCDateTimeEx::null, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PDKanbanChange next(&database, c.boardCellP, c.received);
        next.Cell(&quiet);
        const HCDateTimeEx back = next.StampForBoard();
        EXPECT_EQ(quiet.GetCellTimeStamp().GetUnixMillis(), ms + 72 + (&c - cases));
        EXPECT_EQ(back, c.missed ? c.received : quiet.GetCellTimeStamp());
        quiet.SetCellTimeStamp(HCDateTimeEx::minimum);
    }
    HCClock::ReleaseWallClock();
}
