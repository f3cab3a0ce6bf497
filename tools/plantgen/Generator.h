#pragma once

// The plant generator: a plant of any size in the demo schema, in the demo plant's proportions.
//
// Cells come in groups of three like the demo's: a brake assembly line and a caliper assembly cell
// (mixed-model) and a machining cell (multi-model), each group with its two calendars (one and two
// shifts), its items and its own kanban trees (sales-order line, brake assembly, caliper, housing
// and piston or bracket, supplier casting). The kanbans are shared out over the groups by their cells;
// a group makes one demo plant's worth of items and kanbans per 80 kanbans. The board date lies
// 16/42 of the way into the date range, on a working day, as the demo's does.
//
// The same options give the same plant, row for row.

#include "Plant.h"

#include <cstdint>
#include <string>

namespace plantgen
{

struct Options
{
    int cells = 0;
    int kanbans = 0; // production kanbans
    uint64_t seed = 1;
    Day start = 20878; // 2027-03-01, a Monday
    int days = 42;
};

// The longest key of each kind that the generator writes (the ERP's field lengths).
struct KeyLength
{
    static constexpr size_t kanbanId = 12;
    static constexpr size_t cell = 9;
    static constexpr size_t item = 16;
    static constexpr size_t calendar = 9;
    static constexpr size_t order = 9; // sales and purchase orders
};

constexpr int kMinimumCells = 3;
constexpr int kKanbansPerCellAtLeast = 25;
constexpr int kMinimumDays = 14;
constexpr int kMaximumDays = 3660;

// Throws std::invalid_argument with a message for the user when the options cannot make a plant.
Plant Generate(const Options& options);

} // namespace plantgen
