// The daily capacity build: one cell with 5,000 open schedules over 30 days, from the board date
// (every earlier open schedule is charged to the first day with what it has left) and from the day
// after; the same cell over a horizon to the open end of its staffing; and a plant of 100 cells,
// every cell built over 30 days. The plants are generated here, in memory, through the test back end.
#include "model/tests/support/TestDatabase.h"

#include "model/PDFunctions.h"
#include "model/PDProductionCell.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
const HCDateEx boardDate = HCDateEx::FromYMD(2024, 3, 4);
constexpr int calendarDays = 120; // from 60 days before the board date
constexpr int itemCount = 10;

// Cells C000... on one calendar of working weekdays, each staffed with two lines of two operators,
// with two line balances and an assignment of every item; each cell's schedules are spread over the
// 30 days before and the 30 days from the board date, on both flow lines, a third of them one-time.
TestPlant GeneratePlant(int prmCells, int prmSchedulesPerCell)
{
    TestPlant plant;
    plant.Calendar(L"CAL");
    for (int i = 0; i < itemCount; ++i)
        plant.Item(HCString::Formatted(L"I%02d", i));
    const HCDateEx firstDay = boardDate - HCDurationEx(60);
    for (int d = 0; d < calendarDays; ++d)
    {
        const HCDateEx day = firstDay + HCDurationEx(d);
        const int weekDay = day.GetDayOfWeek();
        plant.calendarLines.push_back(
            {.calendar = L"CAL", .date = day, .workingHours = weekDay == 0 || weekDay == 6 ? 0.0 : 8.0});
    }
    for (int c = 0; c < prmCells; ++c)
    {
        const HCString cell = HCString::Formatted(L"C%03d", c);
        plant.MixedCell(cell, L"CAL").Resource(cell, 1, 2, 4);
        plant.resources.back().percentage = 60;
        plant.LineBalance(cell, L"LB1", 1, 3, 5).LineBalance(cell, L"LB2", 2, 2, 5);
        for (int i = 0; i < itemCount; ++i)
            plant.CellAssignment(cell, static_cast<uint32_t>(i), HCString::Formatted(L"I%02d", i));
        for (int k = 0; k < prmSchedulesPerCell; ++k)
        {
            const HCString kanbanId = HCString::Formatted(L"K%03d-%05d", c, k);
            plant.ProductionKanban(kanbanId, 1, HCString::Formatted(L"I%02d", k % itemCount), cell)
                .Quantity(1 + k % 7);
            if (k % 3 == 0)
                plant.OneTime();
            const HCDateEx day = boardDate + HCDurationEx(k % 60 - 30);
            plant.schedules.push_back({.kanbanId = kanbanId,
                                       .kanbanSeqNo = 1,
                                       .date = day,
                                       .scheduledQuantity = static_cast<double>(1 + k % 7),
                                       .lineBalance = L"LB2",
                                       .flowLine = 1 + k % 2,
                                       .duration = 5.0 + 2.0 * (k % 7)});
        }
    }
    return plant;
}

struct BoardDate
{
    BoardDate() { SetCurrentDate(boardDate); }
    ~BoardDate() { SetCurrentDate(HCDateEx::null); }
};

void BuildOneCell(benchmark::State& prmState, const HCDateEx& prmStart, const HCDateEx& prmEnd)
{
    BoardDate board;
    std::unique_ptr<TestDatabase> db = GeneratePlant(1, 5000).Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C000");
    for (auto _ : prmState)
    {
        cellP->GenerateDailyBucket(prmStart, prmEnd);
        benchmark::DoNotOptimize(cellP->GetDailyBuckets().data());
    }
    prmState.counters["buckets"] = static_cast<double>(cellP->GetDailyBuckets().size());
    prmState.counters["charged"] =
        static_cast<double>(cellP->GetDailyBuckets().front().GetSchedulePV().size());
}

void BM_Cell5000SchedulesFromBoardDate(benchmark::State& prmState)
{
    BuildOneCell(prmState, boardDate, boardDate + HCDurationEx(29));
}

void BM_Cell5000SchedulesFromNextDay(benchmark::State& prmState)
{
    BuildOneCell(prmState, boardDate + HCDurationEx(1), boardDate + HCDurationEx(30));
}

void BM_Cell5000SchedulesOpenHorizon(benchmark::State& prmState)
{
    BuildOneCell(prmState, boardDate, HCDateEx::maximum);
}

void BM_Plant100CellsFromBoardDate(benchmark::State& prmState)
{
    BoardDate board;
    std::unique_ptr<TestDatabase> db = GeneratePlant(100, 50).Load();
    PDIterator<PDProductionCell>* cellIndexP = db->GetProductionCellIndexP();
    for (auto _ : prmState)
    {
        for (PDProductionCell* cellP : *cellIndexP)
            cellP->GenerateDailyBucket(boardDate, boardDate + HCDurationEx(29));
    }
    prmState.counters["cells"] = static_cast<double>(cellIndexP->size());
}
} // namespace

BENCHMARK(BM_Cell5000SchedulesFromBoardDate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cell5000SchedulesFromNextDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cell5000SchedulesOpenHorizon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plant100CellsFromBoardDate)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
