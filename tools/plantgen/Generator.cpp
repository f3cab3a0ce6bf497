/*
 * Generates a synthetic kanban plant from Options. Generate checks the sizes, then a Builder fixes
 * the working days, holidays and a board date, and makes cells in groups of three (brake assembly,
 * caliper assembly, machining) with their calendars, staffing, adjustments, items, cell
 * assignments and line balances. Each group's share of the kanbans goes first to sales-order trees
 * and standalone one-time kanbans, and what is left goes to replenishment loops; supplier loops
 * then bring the group's supplier cards up to about 30% of its share. Every production kanban gets
 * a stage relative to the board date, and that stage sets its status, its schedules and its dates.
 * Schedules take their flow line, line balance and duration from the staffing, balances and
 * assignments in force on their day.
 */
#include "Generator.h"

#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numeric>
#include <stdexcept>

namespace plantgen
{

namespace
{

// The three cells of a group, in the demo's order.
enum Role
{
    // These values index kRoleKinds, kItemsPer80, roleCell_ and groupItems_. kBought has no cell,
    // so kLoopShare and roleCell_ cover only the first three roles.
    kBrakeAssembly = 0,
    kCaliperAssembly = 1,
    kMachining = 2,
    kBought = 3
};

// One kind of item, as the demo plant has it.
struct Kind
{
    const char* prefix;
    int base; // the number of the first item of this prefix: BRK-100, BRK-110, ...
    const char* description;
    const char* warehouse;
    int leadTime;
    int leadTimeUnit;
    // Before MakeItem scales it by a drawn size factor and rounds it to a multiple of five.
    int loopQuantity;
    double extraTime; // of its cell assignment
    int extraUnit;
    double takt; // of its line balance M1 (machining only), minutes
    double cycle;
    double fasterTakt; // of M2, for two operators per line; 0: none
    double fasterCycle;
    const char* supplier; // bought items
};

// clang-format off
const Kind kBrakeKinds[] = {
    {"BRK", 100, "Front brake assembly",      "FG1", 16, kHours, 40, 10.0, kMinutes, 0, 0, 0, 0, nullptr},
    {"BRK", 100, "Rear brake assembly",       "FG1", 16, kHours, 30, 10.0, kMinutes, 0, 0, 0, 0, nullptr},
    {"BRK", 100, "Heavy-duty brake assembly", "FG1", 24, kHours, 20, 0.25, kHours,   0, 0, 0, 0, nullptr},
};
const Kind kCaliperKinds[] = {
    {"CAL", 200, "Front caliper",      "WIP", 8, kHours, 25, 0.1, kHours,   0, 0, 0, 0, nullptr},
    {"CAL", 200, "Rear caliper",       "WIP", 8, kHours, 25, 0.1, kHours,   0, 0, 0, 0, nullptr},
    {"CAL", 200, "Caliper repair kit", "FG1", 8, kHours, 50, 5.0, kMinutes, 0, 0, 0, 0, nullptr},
};
const Kind kMachiningKinds[] = {
    {"HSG", 300, "Caliper housing, front", "WIP", 240, kMinutes, 30, 5.0, kMinutes, 10.0, 25.0, 7.0, 20.0, nullptr},
    {"HSG", 300, "Caliper housing, rear",  "WIP", 240, kMinutes, 30, 5.0, kMinutes, 11.0, 25.0, 8.0, 20.0, nullptr},
    {"PIS", 320, "Piston 54 mm, chromed",  "WIP", 180, kMinutes, 60, 3.0, kMinutes, 5.0,  20.0, 0,   0,    nullptr},
    {"PIS", 320, "Piston 42 mm, chromed",  "WIP", 180, kMinutes, 60, 3.0, kMinutes, 4.0,  20.0, 0,   0,    nullptr},
    {"BRC", 340, "Mounting bracket",       "WIP", 120, kMinutes, 50, 0.0, kMinutes, 3.0,  15.0, 0,   0,    nullptr},
};
const Kind kBoughtKinds[] = {
    {"PAD", 400, "Brake pad set",          "RAW", 72,  kHours, 100, 0, kMinutes, 0, 0, 0, 0, "PELLAM"},
    {"SEA", 410, "Seal kit",               "RAW", 48,  kHours, 200, 0, kMinutes, 0, 0, 0, 0, "QUILLON"},
    {"BLT", 420, "Nuts & bolts kit",       "RAW", 48,  kHours, 150, 0, kMinutes, 0, 0, 0, 0, "HARWICK"},
    {"CST", 430, "Housing casting, front", "RAW", 120, kHours, 30,  0, kMinutes, 0, 0, 0, 0, "DUNMORE"},
    {"CST", 430, "Housing casting, rear",  "RAW", 120, kHours, 30,  0, kMinutes, 0, 0, 0, 0, "DUNMORE"},
    {"BAR", 450, "Steel bar 60 mm",        "RAW", 96,  kHours, 40,  0, kMinutes, 0, 0, 0, 0, "BRAMFLD"},
    {"SPR", 460, "Retaining spring",       "RAW", 48,  kHours, 500, 0, kMinutes, 0, 0, 0, 0, "HARWICK"},
    {"BLD", 470, "Bleeder screw",          "RAW", 48,  kHours, 500, 0, kMinutes, 0, 0, 0, 0, "HARWICK"},
    {"BOX", 480, "Shipping carton",        "RAW", 24,  kHours, 250, 0, kMinutes, 0, 0, 0, 0, "TOMSETT"},
};
// clang-format on

struct RoleKinds
{
    const Kind* kinds;
    int count;
};
// The counts must match the arrays above, because MakeItem cycles kind indexes modulo count.
const RoleKinds kRoleKinds[] = {
    {kBrakeKinds, 3}, {kCaliperKinds, 3}, {kMachiningKinds, 5}, {kBoughtKinds, 9}};

// Kind indexes the trees look for.
constexpr int kFrontCaliper = 0, kRearCaliper = 1, kRepairKit = 2;
// Indexes into kCaliperKinds, kMachiningKinds and kBoughtKinds, which ItemOfKind matches against
// ItemInfo::kind.
constexpr int kFrontHousing = 0, kRearHousing = 1, kPiston54 = 2, kPiston42 = 3, kBracket = 4;
constexpr int kPads = 0, kBolts = 2, kFrontCasting = 3, kRearCasting = 4;

// Items per 80 production kanbans, by role, and the replenishment cards each cell's loops get.
constexpr double kItemsPer80[] = {3, 3, 5, 9};
// Weights for Apportion in MakeLoops. A group with all three cells and 54 loop cards splits them
// 17, 15 and 22.
constexpr double kLoopShare[] = {17, 15, 22};

// The demo's reason codes; the generated kanbans hold for the first six, suppliers are late with SUP.
const ReasonCode kReasons[] = {
    {"MAT", "Material shortage"},
    {"QLT", "Quality hold, awaiting inspection"},
    {"TOL", "Tooling not ready"},
    {"MNT", "Maintenance & repair"},
    {"ENG", "Engineering change pending"},
    {"CUS", "Held at customer's request"},
    {"SUP", "Supplier delay"},
};
// Indexes into kReasons. MaybeLateOrHeld draws 0 to 5 when no reason is given, so SUP is set only
// on supplier kanbans.
constexpr int kMaterial = 0, kQuality = 1, kEngineering = 4, kSupplierDelay = 6;

// The order matters: AddProduction maps a stage's value into {40, 30, 20, 10}, so Completed has
// status 40 and Empty has 10.
enum class Stage
{
    Completed,
    InProcess, // part done the working day before the board date, the rest on it
    Released,
    Empty
};

struct Plan
{
    Stage stage = Stage::Empty;
    int day = 0; // working-day index of the (first) schedule
};

// Generator-only data for each item, kept at the same index as plant_.items. Bought items keep
// role kBought, cell -1 and no assignments.
struct ItemInfo
{
    int role = kBought;
    int kind = 0;
    int cell = -1; // index into Builder::cells_ for made items
    // A multiple of 5 and at least 5; loop cards use it, and no-fill cards use two fifths of it.
    int loopQuantity = 0;
    std::vector<int> assignments;  // on its cell
    std::vector<int> lineBalances; // its own, on a multi-model cell
};

struct CellState
{
    int cell = -1; // index into Plant::cells
    int role = kBrakeAssembly;
    std::vector<int> items;        // made here
    std::vector<int> lineBalances; // in the cell's list order
    std::vector<int> resources;
    std::vector<int> assignments;
    // Indexed as workday * kMostFlowLines + flowLine - 1. AddSchedule pre-increments the entry to
    // number a schedule's place on its line.
    std::vector<int> lastOnLine; // per working day and flow line: the last place taken
};

// A production kanban to be added, with the plan its schedules follow.
struct Draft
{
    std::string id;
    // Position within a loop; AddLoop renumbers it by plan day.
    int sequence = 1;
    int item = -1;
    int quantity = 1;
    int cell = -1; // index into Builder::cells_; -1: none (category 30)
    // OneTime sets 20; loop cards keep 10.
    int policy = 10;
    int category = 10;
    Plan plan;
    bool late = false; // released, scheduled before the board date
    bool hold = false;
    int reason = -1;
    bool unscheduled = false; // on hold without a schedule
    bool twoDays = false;     // released and spread over two working days
    // Index into plant_.productionKanbans of the kanban this one feeds. AddProduction caps the due
    // date at that kanban's start.
    int parent = -1;
    int salesOrderLine = -1;
};

// Bounds the flow lines of any schedule: lastOnLine is sized for it, and FlowLines caps the
// staffed line count to it.
constexpr int kMostFlowLines = 3;

int Rounded(double value)
{
    // Halves round away from zero, so 2.5 gives 3.
    return static_cast<int>(std::lround(value));
}

double RoundTo(double value, double step)
{
    // Nearest multiple of step: RoundTo(9.24, 0.1) is 9.2.
    return std::round(value / step) * step;
}

double ToMinutes(double value, int unit)
{
    // Any unit other than kMinutes is taken as hours.
    return unit == kMinutes ? value : value * 60;
}

std::string WithoutDash(const std::string& code)
{
    // Kanban ids embed the item code without dashes, so BRK-100 gives L-BRK100.
    std::string text;
    for (const char c : code)
    {
        if (c != '-')
        {
            text += c;
        }
    }
    return text;
}

// Shares `total` out in proportion to the weights, each share at least `minimum` when the total allows;
// the remainders go to the largest fractions, the first of equal ones first.
std::vector<int> Apportion(int total, const std::vector<double>& weights, int minimum)
{
    const int n = static_cast<int>(weights.size());
    std::vector<int> shares(weights.size(), 0);
    if (n == 0 || total <= 0)
    {
        return shares;
    }
    // The floor cannot exceed an even split: total 5 over 3 weights with minimum 2 lowers it to 1.
    minimum = std::min(minimum, total / n);
    const int rest = total - minimum * n;
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<std::pair<double, int>> fractions;
    int given = 0;
    for (int i = 0; i < n; ++i)
    {
        // All-zero weights share the rest evenly.
        const double exact = sum > 0 ? rest * weights[i] / sum : static_cast<double>(rest) / n;
        const int whole = static_cast<int>(std::floor(exact));
        shares[i] = minimum + whole;
        given += whole;
        fractions.emplace_back(exact - whole, i);
    }
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Each floor loses less than one, so fewer than n units are left over, and they go one each in
    // fraction order. For total 10, weights 1, 1, 1 and minimum 0, each exact share is 3.33, the
    // floors give 3, 3, 3, and the last unit goes to the first weight.
    for (int k = 0; k < rest - given; ++k)
    {
        ++shares[fractions[static_cast<size_t>(k % n)].second];
    }
    return shares;
}

// Holds all state of one generation, from days through cells, items and kanbans. Build returns
// plant_ by move.
class Builder
{
public:
    // The master generator is seeded from options.seed; fork 0 drives MakeDays, before Build
    // switches to one fork per group.
    explicit Builder(const Options& options)
        : options_(options), master_(options.seed), random_(master_.Fork(0))
    {
    }

    Plant Build()
    {
        // Capacity estimates only: about 5% more schedules than kanbans, since in-process and
        // two-day cards get two, and about a third as many supplier kanbans.
        plant_.productionKanbans.reserve(static_cast<size_t>(options_.kanbans));
        plant_.schedules.reserve(static_cast<size_t>(options_.kanbans) * 21 / 20);
        plant_.supplierKanbans.reserve(static_cast<size_t>(options_.kanbans) * 8 / 25);
        MakeDays();
        plant_.reasonCodes.assign(std::begin(kReasons), std::end(kReasons));
        // Cells come in groups of three. For example, 7 cells give 3 groups, and the last group
        // has one cell, the brake assembly line.
        const int groups = (options_.cells + 2) / 3;
        for (int group = 0; group < groups; ++group)
        {
            const int first = group * 3;
            const int count = std::min(3, options_.cells - first);
            // The kanbans follow the cells: each group gets its cells' share.
            const auto upTo = [&](int cells)
            { return static_cast<int>(static_cast<int64_t>(options_.kanbans) * cells / options_.cells); };
            // Differences of cumulative shares add up to options_.kanbans exactly: 100 kanbans
            // over 7 cells give 42, 43 and 15. The 64-bit product keeps kanbans * cells from
            // overflowing int.
            const int quota = upTo(first + count) - upTo(first);
            // Each group draws from its own fork of master_, numbered from 1, because fork 0
            // already served the days.
            random_ = master_.Fork(static_cast<uint64_t>(group) + 1);
            MakeGroup(group + 1, count, quota);
        }
        // Runs after every group, because codes and order numbers grow with the group count and
        // the counters.
        CheckKeyLengths();
        return std::move(plant_);
    }

private:
    // --- Days -------------------------------------------------------------------------------

    void MakeDays()
    {
        const Day first = options_.start;
        const Day last = first + options_.days - 1;
        // Places the board date about 16/42 of the way into the range, then moves it off a
        // weekend; 84 days put it at day 32.
        Day board = first + options_.days * 16 / 42;
        while (Weekday(board) == 0 || Weekday(board) == 6)
        {
            ++board;
        }
        // Plant holidays: one weekday in every six weeks, not next to the board date.
        std::vector<Day> candidates;
        for (Day day = first; day <= last; ++day)
        {
            // Candidates are weekdays more than three calendar days from the board date.
            if (Weekday(day) != 0 && Weekday(day) != 6 && std::abs(day - board) > 3)
            {
                candidates.push_back(day);
            }
        }
        // One holiday per 42 days, with at least one: 84 days give 2.
        const int holidays = std::max(1, options_.days / 42);
        random_.Shuffle(candidates);
        holidays_.assign(candidates.begin(),
                         candidates.begin() + std::min<size_t>(holidays, candidates.size()));
        // IsWorkday binary-searches holidays_, so they must be sorted before the working-day pass
        // below.
        std::sort(holidays_.begin(), holidays_.end());
        for (Day day = first; day <= last; ++day)
        {
            if (IsWorkday(day))
            {
                workdays_.push_back(day);
            }
        }
        board_ =
            static_cast<int>(std::lower_bound(workdays_.begin(), workdays_.end(), board) - workdays_.begin());
        // Later code needs working days at board_ - 2 and board_ - 1 (late and in-process cards)
        // and at board_ + 1 (empty cards and the staffing change).
        if (board_ < 2 || board_ + 2 > static_cast<int>(workdays_.size()) || workdays_[board_] != board)
        {
            throw std::invalid_argument("the date range is too short for a board date with working days "
                                        "before and after it");
        }
        plant_.boardDate = board;
    }

    bool IsWorkday(Day day) const
    {
        return Weekday(day) != 0 && Weekday(day) != 6 &&
               !std::binary_search(holidays_.begin(), holidays_.end(), day);
    }

    int LastWorkday() const { return static_cast<int>(workdays_.size()) - 1; }
    // Pulls draws such as board_ + 4 near the end of the range back onto the last working day.
    int ClampWorkday(int index) const { return std::clamp(index, 0, LastWorkday()); }

    // The working day a kanban starts on, as an index.
    int StartOf(int kanban) const
    {
        const Day start = plant_.productionKanbans[kanban].start;
        // AddProduction always sets start to a working day, so this finds that day's exact index;
        // the kanban must already be added.
        return static_cast<int>(std::lower_bound(workdays_.begin(), workdays_.end(), start) -
                                workdays_.begin());
    }

    // --- Groups of cells -----------------------------------------------------------------------

    void MakeGroup(int group, int cellCount, int quota)
    {
        // The caliper cell works one shift, the others two.
        const std::string suffix = group == 1 ? "" : "-" + std::to_string(group);
        // Group 1 codes have no suffix (TWO, ONE), later groups add one (TWO-2). The one-shift
        // calendar is made only when the group has a caliper cell.
        const int twoShifts = MakeCalendar("TWO" + suffix, true);
        const int oneShift = cellCount > kCaliperAssembly ? MakeCalendar("ONE" + suffix, false) : -1;

        // Roles missing from a short last group stay -1, which CellOf callers test.
        roleCell_.fill(-1);
        for (int role = 0; role < cellCount; ++role)
        {
            roleCell_[role] = MakeCell(group, role, role == kCaliperAssembly ? oneShift : twoShifts);
        }
        // One demo plant's worth of items per 80 kanbans, for the roles this group has.
        for (int role = 0; role <= kBought; ++role)
        {
            groupItems_[role].clear();
            if (role != kBought && roleCell_[role] < 0)
            {
                continue;
            }
            // A quota of 80 gives 3 brake, 3 caliper, 5 machining and 9 bought items, one per
            // kind, and every role gets at least one.
            const int count = std::max(1, Rounded(quota * kItemsPer80[role] / 80));
            for (int i = 0; i < count; ++i)
            {
                // Past one per kind, the kinds repeat with new numbers; a sixth machining item is
                // another front housing, HSG-320 in the first group.
                MakeItem(role, i % kRoleKinds[role].count);
            }
        }
        for (int role = 0; role < cellCount; ++role)
        {
            // This runs after the items because machining balances are per item, and after
            // MakeCell because it reads the second resource's date.
            MakeLineBalances(cells_[roleCell_[role]]);
        }

        const size_t firstProduction = plant_.productionKanbans.size();
        const size_t firstSupplier = plant_.supplierKanbans.size();
        // About one sales order per 20 kanbans, and at least one.
        const int orders = std::max(1, Rounded(quota / 20.0));
        for (int order = 0; order < orders; ++order)
        {
            MakeOrder();
        }
        MakeStandalone(quota);
        const int made = static_cast<int>(plant_.productionKanbans.size() - firstProduction);
        if (made > quota)
        {
            throw std::logic_error("a group's one-time kanbans exceed its share of kanbans");
        }
        // Replenishment loops take whatever the one-time kanbans left of the quota.
        MakeLoops(quota - made);
        // The supplier cards already made under order trees count toward the 30%.
        const int suppliers = Rounded(quota * 0.3);
        const int treeSuppliers = static_cast<int>(plant_.supplierKanbans.size() - firstSupplier);
        MakeSupplierLoops(std::max(0, suppliers - treeSuppliers));
    }

    int MakeCalendar(const std::string& code, bool twoShifts)
    {
        const int calendar = static_cast<int>(plant_.calendars.size());
        plant_.calendars.push_back({code});
        const double day = twoShifts ? random_.Pick({15.5, 15.5, 16.0, 15.0}) : 8.0;
        const double friday = twoShifts ? day : random_.Pick({7.5, 7.5, 6.5, 8.0});
        for (Day date = options_.start; date < options_.start + options_.days; ++date)
        {
            // One line for each calendar day of the range: 0 hours on days off, the Friday hours
            // on weekday 5.
            const double hours = !IsWorkday(date) ? 0.0 : Weekday(date) == 5 ? friday : day;
            plant_.calendarLines.push_back({calendar, date, hours});
        }
        return calendar;
    }

    int MakeCell(int group, int role, int calendar)
    {
        static const char* const descriptions[] = {"Brake assembly line", "Caliper assembly & test",
                                                   "CNC machining cell"};
        static const double extraMinutes[] = {5.0, 0.0, 10.0};
        Cell cell;
        // Assembly codes run two per group, so group 2 has ASM-3 and ASM-4 and machining cell
        // MCH-2.
        cell.code = role == kMachining ? "MCH-" + std::to_string(group)
                                       : "ASM-" + std::to_string(2 * (group - 1) + role + 1);
        cell.description = descriptions[role];
        cell.calendar = calendar;
        cell.type = role == kMachining ? kMultiModel : kMixedModel;
        cell.extraMinutes = extraMinutes[role];
        cell.allowDueDateChange = role != kCaliperAssembly;
        CellState state;
        state.cell = static_cast<int>(plant_.cells.size());
        state.role = role;
        // One counter per working day and flow line, for AddSchedule.
        state.lastOnLine.assign(workdays_.size() * kMostFlowLines, 0);
        plant_.cells.push_back(std::move(cell));

        // Staffing: more operators from a Monday after the board date on; the caliper cell opens its
        // second line then.
        std::vector<int> mondays;
        for (int i = board_ + 1; i <= LastWorkday(); ++i)
        {
            if (Weekday(workdays_[i]) == 1)
            {
                mondays.push_back(i);
            }
        }
        // Without a Monday after the board date, the change falls on the next working day, which
        // MakeDays guarantees.
        const Day staffChange = workdays_[mondays.empty() ? board_ + 1 : random_.Pick(mondays)];
        struct Staffing
        {
            int lines, operators;
        };
        // Operators per line pick the balance in LineBalanceOn. Brake assembly goes from 4
        // operators on 2 lines (A2) to 6 on 2 (3 each, A3). Machining goes from 3 on 3 (M1) to 5
        // on 3, where ceil(1.67) = 2 selects M2 where an item has one.
        static const Staffing before[] = {{2, 4}, {1, 2}, {3, 3}};
        static const Staffing after[] = {{2, 6}, {2, 3}, {3, 5}};
        const double percent = random_.Pick({60.0, 65.0, 70.0, 75.0, 80.0});
        const int c = state.cell;
        state.resources.push_back(static_cast<int>(plant_.resources.size()));
        // Back-to-back records: the first ends the day before the change, and the second is
        // open-ended; MakeLineBalances reads resources[1].effective.
        plant_.resources.push_back(
            {c, 1, options_.start, staffChange - 1, before[role].lines, before[role].operators, percent});
        state.resources.push_back(static_cast<int>(plant_.resources.size()));
        plant_.resources.push_back(
            {c, 2, staffChange, kNoDay, after[role].lines, after[role].operators, percent});

        // Capacity adjustments: maintenance off one day; the assembly line works a Saturday and the
        // machining cell some overtime.
        static const Adjustment off[] = {
            {0, 20, 2.0, kHours, 0}, {0, 20, 90.0, kMinutes, 0}, {0, 20, 4.0, kHours, 0}};
        const int offDay = random_.Between(0, LastWorkday());
        plant_.adjustments.push_back(
            {workdays_[offDay], off[role].type, off[role].duration, off[role].unit, c});
        if (role == kBrakeAssembly)
        {
            std::vector<Day> saturdays;
            for (Day date = options_.start; date < options_.start + options_.days; ++date)
            {
                if (Weekday(date) == 6)
                {
                    saturdays.push_back(date);
                }
            }
            if (!saturdays.empty())
            {
                plant_.adjustments.push_back({random_.Pick(saturdays), 10, 6.0, kHours, c});
            }
        }
        else if (role == kMachining)
        {
            int overtime = random_.Between(0, LastWorkday() - 1);
            // The draw covers one index fewer and skips over offDay, so overtime never lands on
            // the maintenance day: with offDay 4, a draw of 4 becomes 5.
            overtime += overtime >= offDay ? 1 : 0;
            plant_.adjustments.push_back({workdays_[overtime], 10, 120.0, kMinutes, c});
        }
        cells_.push_back(std::move(state));
        return static_cast<int>(cells_.size()) - 1;
    }

    void MakeItem(int role, int kindIndex)
    {
        const Kind& kind = kRoleKinds[role].kinds[kindIndex];
        // Numbers are shared by every kind with the same prefix across all groups, which keeps
        // codes unique.
        int& taken = itemNumbers_[kind.prefix];
        Item item;
        item.code = std::string(kind.prefix) + "-" + std::to_string(kind.base + 10 * taken++);
        item.description = kind.description;
        // Type 20 is bought and 10 is made, as the two branches below treat them.
        item.type = role == kBought ? 20 : 10;
        item.warehouse = kind.warehouse;
        item.leadTime = kind.leadTime;
        item.leadTimeUnit = kind.leadTimeUnit;
        const int index = static_cast<int>(plant_.items.size());
        plant_.items.push_back(std::move(item));
        ItemInfo info;
        info.role = role;
        info.kind = kindIndex;
        const double size = random_.Pick({0.5, 1.0, 1.0, 1.0, 1.5});
        // For example, 25 * 0.5 / 5 = 2.5 rounds to 3, giving 15; 40 * 1.5 gives 60.
        info.loopQuantity = std::max(5, Rounded(kind.loopQuantity * size / 5) * 5);
        groupItems_[role].push_back(index);
        if (role != kBought)
        {
            info.cell = roleCell_[role];
            CellState& cell = cells_[info.cell];
            cell.items.push_back(index);
            // The item's set-up time on its cell; now and then it changes within the range.
            const auto assign = [&](Day from, Day to, double extra)
            {
                info.assignments.push_back(static_cast<int>(plant_.cellAssignments.size()));
                cell.assignments.push_back(static_cast<int>(plant_.cellAssignments.size()));
                // The record's number is its position among the cell's assignments.
                plant_.cellAssignments.push_back({cell.cell, static_cast<int>(cell.assignments.size()), index,
                                                  from, to, extra, kind.extraUnit});
            };
            // About one item in eleven gets a set-up change on a working day after the board date,
            // split into two back-to-back assignments.
            if (random_.Chance(1.0 / 11))
            {
                const Day change = workdays_[random_.Between(board_ + 1, LastWorkday())];
                assign(options_.start, change - 1, kind.extraTime);
                // The later set-up time is 1.6 times the old one plus 1 minute or 0.05 hours: 10
                // minutes becomes 17, and 0.25 hours becomes 0.45.
                assign(change, kNoDay,
                       RoundTo(kind.extraTime * 1.6 + (kind.extraUnit == kHours ? 0.05 : 1), 0.01));
            }
            else
            {
                assign(options_.start, kNoDay, kind.extraTime);
            }
        }
        itemInfo_.push_back(info);
    }

    void MakeLineBalances(CellState& cell)
    {
        // One pace per cell scales every takt and cycle on it. At 1.1, a front housing's M1 takt
        // of 10 minutes becomes 11.0.
        const double pace = random_.Pick({0.8, 0.9, 1.0, 1.0, 1.1, 1.2});
        const auto add = [&](int item, const char* id, Day from, bool isDefault, double takt, double cycle,
                             int unit, int operators)
        {
            // Rounds to 0.1 minute or 0.001 hour.
            const double step = unit == kMinutes ? 0.1 : 0.001;
            cell.lineBalances.push_back(static_cast<int>(plant_.lineBalances.size()));
            if (item >= 0)
            {
                itemInfo_[item].lineBalances.push_back(cell.lineBalances.back());
            }
            plant_.lineBalances.push_back({item, id, from, kNoDay, isDefault, RoundTo(takt * pace, step),
                                           RoundTo(cycle * pace, step), unit, operators, cell.cell});
        };
        const Day start = options_.start;
        // A3 starts on the staffing change day, when the brake line reaches 3 operators per line.
        const Day change = plant_.resources[cell.resources[1]].effective;
        switch (cell.role)
        {
        case kBrakeAssembly:
            add(-1, "A1", start, false, 15.0, 30.0, kMinutes, 1);
            add(-1, "A2", start, true, 10.0, 20.0, kMinutes, 2);
            add(-1, "A3", change, false, 7.0, 15.0, kMinutes, 3);
            break;
        case kCaliperAssembly:
            add(-1, "C1", start, false, 0.15, 0.5, kHours, 1);
            add(-1, "C2", start, true, 0.1, 0.25, kHours, 2);
            break;
        // Machining is multi-model, so each item gets its own M1 default. Only items with a faster
        // takt (the housings) get M2.
        default:
            for (const int item : cell.items)
            {
                const Kind& kind = kMachiningKinds[itemInfo_[item].kind];
                add(item, "M1", start, true, kind.takt, kind.cycle, kMinutes, 1);
                if (kind.fasterTakt > 0)
                {
                    add(item, "M2", start, false, kind.fasterTakt, kind.fasterCycle, kMinutes, 2);
                }
            }
            break;
        }
    }

    // --- Staffing, line balances and durations, as the board server works them out ----------------

    const Resource* ResourcesOn(const CellState& cell, Day day) const
    {
        // Returns the first record whose date range covers the day, or null when none does.
        for (const int r : cell.resources)
        {
            const Resource& resource = plant_.resources[r];
            if (resource.effective <= day && (resource.expiry == kNoDay || day <= resource.expiry))
            {
                return &resource;
            }
        }
        return nullptr;
    }

    int FlowLines(const CellState& cell, int workday) const
    {
        const Resource* resource = ResourcesOn(cell, workdays_[workday]);
        // With no staffing record the cell counts as one line; otherwise the count is capped at
        // kMostFlowLines.
        return resource == nullptr ? 1 : std::min(resource->flowLines, kMostFlowLines);
    }

    // The line balance the staffing chooses for the day (operators per flow line), else the default.
    int LineBalanceOn(const CellState& cell, Day day, int item) const
    {
        const bool multiModel = cell.role == kMachining;
        const std::vector<int>& balances = multiModel ? itemInfo_[item].lineBalances : cell.lineBalances;
        const Resource* resource = ResourcesOn(cell, day);
        if (resource != nullptr && resource->flowLines > 0)
        {
            // Operators are spread over the lines and rounded up: 3 on 2 lines gives 2. A balance
            // must match that number exactly, or the default is used.
            const int perLine = std::max(
                1,
                static_cast<int>(std::ceil(static_cast<double>(resource->operators) / resource->flowLines)));
            for (const int b : balances)
            {
                const LineBalance& balance = plant_.lineBalances[b];
                if (balance.effective <= day && (balance.expiry == kNoDay || day <= balance.expiry) &&
                    balance.operators == perLine)
                {
                    return b;
                }
            }
        }
        for (const int b : balances)
        {
            const LineBalance& balance = plant_.lineBalances[b];
            if (balance.isDefault)
            {
                return b;
            }
        }
        // Every role's balances include a default, so reaching here means the item's balances are
        // missing.
        throw std::logic_error("a cell without a default line balance for an item it makes");
    }

    const CellAssignment& AssignmentOn(Day day, int item) const
    {
        for (const int a : itemInfo_[item].assignments)
        {
            const CellAssignment& assignment = plant_.cellAssignments[a];
            if (assignment.effective <= day && (assignment.expiry == kNoDay || day <= assignment.expiry))
            {
                return assignment;
            }
        }
        throw std::logic_error("an item scheduled on a cell without its cell assignment");
    }

    // Minutes of (quantity - 1) takts, one cycle and the item's set-up time on the cell, in hours.
    double DurationHours(Day day, int item, int balanceIndex, double quantity) const
    {
        const LineBalance& balance = plant_.lineBalances[balanceIndex];
        const CellAssignment& assignment = AssignmentOn(day, item);
        // For example, quantity 40, takt 10 minutes, cycle 20 minutes and 10 minutes of set-up
        // give 39 * 10 + 20 + 10 = 420 minutes, or 7 hours.
        const double minutes = std::max(0.0, quantity - 1) * ToMinutes(balance.takt, balance.unit) +
                               ToMinutes(balance.cycle, balance.unit) +
                               ToMinutes(assignment.extraTime, assignment.unit);
        return RoundTo(minutes / 60, 0.0001);
    }

    void AddSchedule(CellState& cell, int kanban, int workday, int quantity, int completed, int flowLine)
    {
        const Day day = workdays_[workday];
        const int item = plant_.productionKanbans[kanban].item;
        Schedule schedule;
        schedule.cell = cell.cell;
        schedule.date = day;
        schedule.kanban = kanban;
        // The line is drawn from the first day's line count, so a later schedule can fall on a day
        // with fewer lines and is capped to it.
        schedule.flowLine = std::min(flowLine, FlowLines(cell, workday));
        if (schedule.flowLine > 0)
        {
            schedule.order =
                ++cell.lastOnLine[static_cast<size_t>(workday) * kMostFlowLines + schedule.flowLine - 1];
        }
        schedule.lineBalance = LineBalanceOn(cell, day, item);
        schedule.scheduled = quantity;
        schedule.completed = completed;
        schedule.duration = DurationHours(day, item, schedule.lineBalance, quantity);
        schedule.sequence = 1;
        // A kanban's schedules are numbered 1, 2, ... This relies on them being pushed back to
        // back, as AddProduction does.
        if (!plant_.schedules.empty() && plant_.schedules.back().kanban == kanban)
        {
            schedule.sequence = plant_.schedules.back().sequence + 1;
        }
        plant_.schedules.push_back(schedule);
    }

    // --- Kanbans ----------------------------------------------------------------------------------

    // A day for a stage: completed work before the board date, released work on it and the next days,
    // empty cards after it.
    Plan PlanFor(Stage stage)
    {
        const int b = board_;
        switch (stage)
        {
        case Stage::Completed:
            // Completed work falls on any working day before the board date.
            return {stage, random_.Between(0, b - 1)};
        case Stage::InProcess:
            // In-process work starts the day before the board date, and AddProduction places the
            // rest on the board date.
            return {stage, b - 1};
        case Stage::Released:
            return {stage, ClampWorkday(random_.Between(b, b + 4))};
        case Stage::Empty:
            break;
        }
        // Empty cards fall on a working day after the board date.
        return {stage, random_.Between(b + 1, LastWorkday())};
    }

    // The stage of work that is due on a given day.
    Plan PlanOn(int day)
    {
        const int b = board_;
        day = ClampWorkday(day);
        // Maps a wanted day to a stage: before b - 1 it is done, b - 1 is done or in process with
        // even odds, b to b + 4 is released, and later days are empty. Out-of-range days are
        // clamped first.
        if (day < b - 1)
        {
            return {Stage::Completed, day};
        }
        if (day == b - 1)
        {
            return {random_.Chance(0.5) ? Stage::InProcess : Stage::Completed, day};
        }
        return {day <= b + 4 ? Stage::Released : Stage::Empty, day};
    }

    // The demo's mix of replenishment cards: a third completed, a few in process, the rest open.
    Plan DrawPlan()
    {
        const double u = random_.Unit();
        // Cuts of the unit draw give 33% completed, 6% in process, 31% released and 30% empty.
        return PlanFor(u < 0.33   ? Stage::Completed
                       : u < 0.39 ? Stage::InProcess
                       : u < 0.70 ? Stage::Released
                                  : Stage::Empty);
    }

    // Open work may be late (released, scheduled before the board date) or on hold.
    void MaybeLateOrHeld(Draft& draft, double late, double hold, int reason)
    {
        if (draft.plan.stage == Stage::Released && random_.Chance(late))
        {
            draft.late = true;
            // A late card stays released but moves to one of the two working days before the board
            // date.
            draft.plan.day = random_.Between(std::max(0, board_ - 2), board_ - 1);
        }
        else if ((draft.plan.stage == Stage::Released || draft.plan.stage == Stage::Empty) &&
                 random_.Chance(hold))
        {
            // With no reason given, one of the first six codes is drawn.
            Hold(draft, reason >= 0 ? reason : random_.Between(0, 5));
        }
    }

    void Hold(Draft& draft, int reason)
    {
        draft.hold = true;
        draft.reason = reason;
        // A card without a cell has nowhere to be scheduled, so it is always unscheduled; others
        // are unscheduled one time in three.
        draft.unscheduled = draft.cell < 0 || random_.Chance(1.0 / 3);
    }

    int AddProduction(const Draft& draft)
    {
        static const int statuses[] = {40, 30, 20, 10};
        const int index = static_cast<int>(plant_.productionKanbans.size());
        ProductionKanban kanban;
        kanban.id = draft.id;
        kanban.sequence = draft.sequence;
        kanban.status = statuses[static_cast<int>(draft.plan.stage)];
        kanban.item = draft.item;
        kanban.quantity = draft.quantity;
        // Maps the Builder's cell index to the plant's cell index.
        kanban.cell = draft.cell < 0 ? -1 : cells_[draft.cell].cell;
        kanban.reason = draft.reason;
        kanban.parent = draft.parent;
        kanban.policy = draft.policy;
        kanban.hold = draft.hold;
        kanban.salesOrderLine = draft.salesOrderLine;
        kanban.category = draft.category;
        plant_.productionKanbans.push_back(kanban);

        int first = draft.plan.day;
        int last = first;
        if (draft.cell >= 0 && !draft.unscheduled)
        {
            CellState& cell = cells_[draft.cell];
            const int q = draft.quantity;
            const int line =
                draft.plan.stage == Stage::Empty ? 0 : random_.Between(1, FlowLines(cell, first));
            switch (draft.plan.stage)
            {
            case Stage::Completed:
                AddSchedule(cell, index, first, q, q, line);
                break;
            case Stage::InProcess:
            {
                // About 30 to 70% is done the day before, kept within 1 and q - 1. For q = 40 and
                // a draw of 0.5, 20 are done and 20 remain. For q = 1, the remainder is 0.
                const int done = std::clamp(Rounded(q * (0.3 + 0.4 * random_.Unit())), 1, std::max(1, q - 1));
                AddSchedule(cell, index, first, done, done, line);
                last = board_;
                AddSchedule(cell, index, last, q - done, 0, line);
                break;
            }
            case Stage::Released:
            case Stage::Empty:
                // Splits a released card over two days, 12 then 13 for q = 25, when there is a
                // next working day.
                if (draft.twoDays && q >= 2 && first < LastWorkday())
                {
                    AddSchedule(cell, index, first, q / 2, 0, line);
                    last = first + 1;
                    AddSchedule(cell, index, last, q - q / 2, 0, line);
                }
                else
                {
                    AddSchedule(cell, index, first, q, 0, line);
                }
                break;
            }
        }
        ProductionKanban& added = plant_.productionKanbans.back();
        // Unscheduled held cards still get start and due dates from their plan day.
        added.start = workdays_[first];
        if (draft.plan.stage == Stage::InProcess)
        {
            // In-process work is due the working day after the board date.
            last = board_ + 1;
        }
        else if (!draft.late && last < LastWorkday() && random_.Chance(0.5))
        {
            ++last;
        }
        added.due = workdays_[ClampWorkday(last)];
        // A part is due by the time its parent starts.
        if (draft.parent >= 0)
        {
            // A part is due no later than its parent's start, but never before its own start.
            added.due =
                std::max(added.start, std::min(added.due, plant_.productionKanbans[draft.parent].start));
        }
        return index;
    }

    int CellOf(int role) const { return roleCell_[role]; }

    int ItemOfKind(int role, std::initializer_list<int> kinds)
    {
        std::vector<int> matching;
        for (const int item : groupItems_[role])
        {
            if (std::find(kinds.begin(), kinds.end(), itemInfo_[item].kind) != kinds.end())
            {
                matching.push_back(item);
            }
        }
        // An empty list, or one matching nothing, draws from all of the role's items; every role
        // has at least one item in the group.
        return random_.Pick(matching.empty() ? groupItems_[role] : matching);
    }

    int NextOrderNumber() { return orderNumber_++; }

    // A one-time kanban of any item the role's cell makes.
    Draft OneTime(int role, std::string id, int quantity, int category)
    {
        Draft draft;
        draft.id = std::move(id);
        draft.item = ItemOfKind(role, {});
        draft.quantity = quantity;
        draft.cell = CellOf(role);
        // Policy 20 marks one-time kanbans; replenishment cards keep the default 10.
        draft.policy = 20;
        draft.category = category;
        return draft;
    }

    // One sales order: its first line a tree of one-time kanbans over the group's cells (brake
    // assembly over caliper over housing, a piston or bracket beside, a casting or pads bought for it),
    // now and then a second line of a single caliper or repair kit.
    void MakeOrder()
    {
        const int number = NextOrderNumber();
        const std::string order = "SO-" + std::to_string(number);
        // Tree kanbans are named OT-<order number> plus a letter A, B, ... in order of creation.
        const std::string prefix = "OT-" + std::to_string(number);
        char letter = 'A';
        const int quantity = random_.Pick({20, 40, 50, 80});
        const int line1 = static_cast<int>(plant_.salesOrderLines.size());
        plant_.salesOrderLines.push_back({order, 1, 0});

        const auto node = [&](int role, int item, int parent, int parentStart, bool top)
        {
            Draft draft;
            draft.id = prefix + letter++;
            draft.item = item;
            draft.quantity = quantity;
            draft.cell = CellOf(role);
            draft.policy = 20;
            draft.parent = parent;
            // The top kanban starts from the day before the board date onward. Each part starts 1
            // or 2 working days before its parent, and PlanOn turns that day into a stage.
            draft.plan = top ? PlanOn(random_.Between(board_ - 1, LastWorkday()))
                             : PlanOn(std::max(0, parentStart - random_.Between(1, 2)));
            draft.twoDays = draft.plan.stage == Stage::Released && random_.Chance(0.1);
            return draft;
        };

        Draft top = node(kBrakeAssembly, ItemOfKind(kBrakeAssembly, {}), -1, 0, true);
        top.salesOrderLine = line1;
        // A quarter of open orders are held for material. The hold applies to the caliper and
        // housing below, and the tree's supplier card is marked late; the top kanban itself is not
        // held.
        const bool held =
            top.plan.stage != Stage::Completed && top.plan.stage != Stage::InProcess && random_.Chance(0.25);
        const int a = AddProduction(top);
        SetDelivery(a);
        const auto holdIfOpen = [&](Draft& draft)
        {
            if (held && (draft.plan.stage == Stage::Released || draft.plan.stage == Stage::Empty))
            {
                Hold(draft, kMaterial);
            }
        };

        int caliper = -1;
        if (CellOf(kCaliperAssembly) >= 0)
        {
            Draft draft = node(kCaliperAssembly, ItemOfKind(kCaliperAssembly, {kFrontCaliper, kRearCaliper}),
                               a, StartOf(a), false);
            holdIfOpen(draft);
            caliper = AddProduction(draft);
        }
        int housing = -1;
        if (CellOf(kMachining) >= 0)
        {
            // The housing feeds the caliper, or the brake assembly when the group has no caliper
            // cell.
            const int over = caliper >= 0 ? caliper : a;
            const int item = ItemOfKind(kMachining, {kFrontHousing, kRearHousing});
            Draft draft = node(kMachining, item, over, StartOf(over), false);
            holdIfOpen(draft);
            housing = AddProduction(draft);
            // The piston or bracket feeds the caliper or the assembly with even odds, and is never
            // held.
            const int beside = caliper >= 0 && random_.Chance(0.5) ? caliper : a;
            Draft part = node(kMachining, ItemOfKind(kMachining, {kPiston54, kPiston42, kBracket}), beside,
                              StartOf(beside), false);
            AddProduction(part);
        }
        // What is bought for the order: the housing's casting, else pads or bolts for the assembly.
        const int under = housing >= 0 ? housing : a;
        int bought = -1;
        if (housing >= 0)
        {
            // A rear housing is bought as a rear casting, and any other as a front casting.
            const bool rear = itemInfo_[plant_.productionKanbans[housing].item].kind == kRearHousing;
            bought = ItemOfKind(kBought, {rear ? kRearCasting : kFrontCasting});
        }
        else
        {
            bought = ItemOfKind(kBought, {kPads, kBolts});
        }
        // The bought card feeds the housing, or the top kanban when the group has no machining
        // cell.
        AddTreeSupplier(prefix + "S", bought, quantity, under, StartOf(under), held);

        if (random_.Chance(0.5))
        {
            const int role = CellOf(kCaliperAssembly) >= 0 ? kCaliperAssembly : kBrakeAssembly;
            Draft single = OneTime(role, prefix + letter++, random_.Pick({30, 40, 60}), 10);
            // The second line's single kanban is planned from two working days before the top's
            // start to one after it.
            single.plan = PlanOn(StartOf(a) + random_.Between(-2, 1));
            MaybeLateOrHeld(single, 0.3, 0.1, -1);
            single.salesOrderLine = static_cast<int>(plant_.salesOrderLines.size());
            plant_.salesOrderLines.push_back({order, 2, 0});
            SetDelivery(AddProduction(single));
        }
    }

    // The customer wants the line a little after its kanban is due.
    void SetDelivery(int kanban)
    {
        const ProductionKanban& k = plant_.productionKanbans[kanban];
        // Delivery is 0 to 2 calendar days after due, moved off a weekend. The kanban must already
        // have its sales order line.
        Day delivery = k.due + random_.Between(0, 2);
        while (Weekday(delivery) == 0 || Weekday(delivery) == 6)
        {
            ++delivery;
        }
        plant_.salesOrderLines[k.salesOrderLine].delivery = delivery;
    }

    // The demo's other one-time kanbans: work for orders already delivered, engineering samples
    // (category 20) and service parts (category 40); and no-fill repair-kit cards without a cell.
    void MakeStandalone(int quota)
    {
        // One already-delivered order per 80 kanbans, all completed.
        for (int i = Rounded(quota / 80.0); i > 0; --i)
        {
            Draft draft = OneTime(kBrakeAssembly, "OT-" + std::to_string(NextOrderNumber()) + "A",
                                  random_.Pick({20, 30, 40}), 10);
            draft.plan = PlanFor(Stage::Completed);
            AddProduction(draft);
        }
        std::vector<int> roles;
        // This order, brake, machining, caliper, is the rotation the engineering samples follow.
        for (const int role : {kBrakeAssembly, kMachining, kCaliperAssembly})
        {
            if (CellOf(role) >= 0)
            {
                roles.push_back(role);
            }
        }
        const auto numbered = [](const char* prefix, int number)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%s%02d", prefix, number);
            return std::string(text);
        };
        // Three engineering samples per 80 kanbans, open or empty, and a third of them held for
        // engineering.
        for (int i = 0; i < Rounded(quota * 3 / 80.0); ++i)
        {
            const int role = roles[static_cast<size_t>(i) % roles.size()];
            Draft draft = OneTime(role, numbered("OT-ENG", ++engineering_), random_.Pick({5, 10}), 20);
            draft.plan = PlanFor(random_.Chance(0.5) ? Stage::Released : Stage::Empty);
            MaybeLateOrHeld(draft, 0, 1.0 / 3, kEngineering);
            AddProduction(draft);
        }
        // Service parts come only from the caliper and machining cells.
        roles.erase(std::remove(roles.begin(), roles.end(), kBrakeAssembly), roles.end());
        for (int i = 0; !roles.empty() && i < Rounded(quota * 2 / 80.0); ++i)
        {
            const int role = roles[static_cast<size_t>(i) % roles.size()];
            Draft draft = OneTime(role, numbered("OT-SRV", ++service_), random_.Pick({40, 60}), 40);
            draft.plan = PlanFor(Stage::Empty);
            AddProduction(draft);
        }
        if (CellOf(kCaliperAssembly) < 0)
        {
            return;
        }
        // No-fill cards have no cell and so no schedule: done, or held.
        const int cards = Rounded(quota * 3 / 80.0);
        std::vector<int> kits;
        for (const int item : groupItems_[kCaliperAssembly])
        {
            if (itemInfo_[item].kind == kRepairKit)
            {
                kits.push_back(item);
            }
        }
        if (kits.empty())
        {
            kits = groupItems_[kCaliperAssembly];
        }
        // About one loop per three cards, capped at the number of kit items. A quota of 160 gives
        // 6 cards; with two kits that makes 2 loops of 3 cards each.
        const int loops = std::clamp(Rounded(cards / 3.0), 1, static_cast<int>(kits.size()));
        const std::vector<int> perLoop =
            Apportion(cards, std::vector<double>(static_cast<size_t>(loops), 1.0), 1);
        for (int loop = 0; loop < loops; ++loop)
        {
            const int item = kits[static_cast<size_t>(loop)];
            std::vector<Draft> drafts;
            for (int card = 0; card < perLoop[static_cast<size_t>(loop)]; ++card)
            {
                Draft draft;
                draft.id = "NF-" + WithoutDash(plant_.items[item].code);
                draft.item = item;
                // Two fifths of the loop quantity, at least 5: 50 gives 20.
                draft.quantity = std::max(5, itemInfo_[item].loopQuantity * 2 / 5);
                draft.category = 30;
                if (random_.Chance(2.0 / 3))
                {
                    draft.plan = PlanFor(Stage::Completed);
                }
                else
                {
                    draft.plan = PlanFor(Stage::Empty);
                    Hold(draft, random_.Chance(0.5) ? kEngineering : kQuality);
                }
                drafts.push_back(std::move(draft));
            }
            AddLoop(drafts);
        }
    }

    // Adds a loop's cards numbered in the order of their days.
    void AddLoop(std::vector<Draft>& cards)
    {
        // The stable sort keeps the draw order among cards on the same day, so sequence numbers
        // follow the plan days.
        std::stable_sort(cards.begin(), cards.end(),
                         [](const Draft& x, const Draft& y) { return x.plan.day < y.plan.day; });
        for (size_t i = 0; i < cards.size(); ++i)
        {
            cards[i].sequence = static_cast<int>(i) + 1;
            AddProduction(cards[i]);
        }
    }

    // Replenishment loops: the cards left after the one-time work, shared over the cells and their items.
    void MakeLoops(int cards)
    {
        std::vector<int> roles;
        std::vector<double> shares;
        for (const int role : {kBrakeAssembly, kCaliperAssembly, kMachining})
        {
            if (CellOf(role) >= 0)
            {
                roles.push_back(role);
                shares.push_back(kLoopShare[role]);
            }
        }
        // The minimum is 0 here, so a cell can get no loop cards when the cards run short.
        const std::vector<int> perCell = Apportion(cards, shares, 0);
        for (size_t r = 0; r < roles.size(); ++r)
        {
            const CellState& cell = cells_[CellOf(roles[r])];
            std::vector<double> weights;
            for (size_t i = 0; i < cell.items.size(); ++i)
            {
                weights.push_back(0.5 + random_.Unit());
            }
            // Each item gets at least one card when the cell's cards allow, weighted by a random
            // draw per item.
            const std::vector<int> perItem = Apportion(perCell[r], weights, 1);
            for (size_t i = 0; i < cell.items.size(); ++i)
            {
                MakeLoop(CellOf(roles[r]), cell.items[i], perItem[i]);
            }
        }
    }

    void MakeLoop(int cell, int item, int cards)
    {
        // Apportion can give an item no cards; such an item gets no loop.
        if (cards == 0)
        {
            return;
        }
        const ItemInfo& info = itemInfo_[item];
        std::vector<Draft> drafts;
        for (int card = 0; card < cards; ++card)
        {
            Draft draft;
            draft.id = "L-" + WithoutDash(plant_.items[item].code);
            draft.item = item;
            draft.quantity = info.loopQuantity;
            draft.cell = cell;
            draft.plan = DrawPlan();
            MaybeLateOrHeld(draft, 0.15, 0.09, -1);
            drafts.push_back(std::move(draft));
        }
        std::stable_sort(drafts.begin(), drafts.end(),
                         [](const Draft& x, const Draft& y) { return x.plan.day < y.plan.day; });
        // Brackets run on cards of category 40; some loops end in temporary cards (20) or a no-fill card
        // (30).
        if (info.role == kMachining && info.kind == kBracket)
        {
            for (Draft& draft : drafts)
            {
                draft.category = 40;
            }
        }
        else if (random_.Chance(0.1))
        {
            // Marks the last two cards of the loop as temporary, or every card when the loop has
            // fewer than two.
            for (size_t i = drafts.size() > 2 ? drafts.size() - 2 : 0; i < drafts.size(); ++i)
            {
                drafts[i].category = 20;
            }
        }
        else if (random_.Chance(0.1))
        {
            // Otherwise, one loop in ten ends in a no-fill card.
            drafts.back().category = 30;
        }
        AddLoop(drafts);
    }

    // --- Supplier kanbans -----------------------------------------------------------------------

    int LeadDays(int item) const
    {
        const Item& bought = plant_.items[item];
        const double hours = bought.leadTimeUnit == kMinutes ? bought.leadTime / 60.0 : bought.leadTime;
        // Lead time in whole days less one, at least 1: 72 hours gives 2, 24 hours gives 1, and
        // 120 hours gives 4.
        return std::max(1, Rounded(hours / 24) - 1);
    }

    // A supplier kanban ordered on a working day and due its lead time later, in the state its dates
    // give it on the board date.
    SupplierKanban SupplierCard(int item, int quantity, int orderDay, int status)
    {
        SupplierKanban card;
        card.item = item;
        card.quantity = quantity;
        card.supplier = kBoughtKinds[itemInfo_[item].kind].supplier;
        card.status = status;
        card.start = workdays_[ClampWorkday(orderDay)];
        card.due = workdays_[ClampWorkday(orderDay + LeadDays(item))];
        // Status 10 cards are not yet ordered and carry only their dates.
        if (status == 10)
        {
            return card;
        }
        card.released = card.start;
        // Released between 07:00 and 12:55 in 5-minute steps.
        card.releasedMinute = 7 * 60 + 5 * random_.Between(0, 71);
        // Released cards (20) are acknowledged three times in four; shipped and received cards
        // always are.
        if (status != 20 || random_.Chance(0.75))
        {
            card.acknowledged = card.start;
        }
        if (status == 40 || status == 50)
        {
            // Shipped the working day before due, but not before the order day.
            card.shipped = std::max(card.start, workdays_[ClampWorkday(orderDay + LeadDays(item) - 1)]);
        }
        if (status == 50)
        {
            card.received = card.due;
            // Received between 08:00 and 15:55 in 5-minute steps.
            card.receivedMinute = 8 * 60 + 5 * random_.Between(0, 95);
        }
        // About 15% of cards join the previous purchase order as its next position; lastOrder_
        // carries over across loops and groups.
        if (random_.Chance(0.15) && !lastOrder_.empty())
        {
            card.purchaseOrder = lastOrder_;
            card.purchaseOrderPosition = ++lastPosition_;
        }
        else
        {
            lastOrder_ = card.purchaseOrder = "PO-" + std::to_string(purchaseOrder_++);
            lastPosition_ = card.purchaseOrderPosition = 1;
        }
        return card;
    }

    void AddTreeSupplier(const std::string& id, int item, int quantity, int parent, int parentStart,
                         bool late)
    {
        // The card is ordered its lead time before the working day ahead of the parent's start,
        // and is due that day.
        const int orderDay = parentStart - 1 - LeadDays(item);
        const int dueDay = parentStart - 1;
        // With the board date at 30 and lead 2: a parent start of 35 gives order 32 and due 34,
        // status 10; a start of 33 gives order 30 and due 32, status 20.
        int status = dueDay < board_ ? 50 : orderDay <= board_ ? (dueDay <= board_ + 1 ? 40 : 20) : 10;
        if (late)
        {
            status = 20;
        }
        SupplierKanban card = SupplierCard(item, quantity, orderDay, status);
        card.id = id;
        card.sequence = 1;
        card.parent = parent;
        card.policy = 20;
        card.reason = late ? kSupplierDelay : -1;
        plant_.supplierKanbans.push_back(std::move(card));
    }

    void MakeSupplierLoops(int cards)
    {
        const std::vector<int>& items = groupItems_[kBought];
        std::vector<double> weights;
        for (size_t i = 0; i < items.size(); ++i)
        {
            weights.push_back(0.5 + random_.Unit());
        }
        const std::vector<int> perItem = Apportion(cards, weights, 1);
        for (size_t i = 0; i < items.size(); ++i)
        {
            const int item = items[i];
            const int lead = LeadDays(item);
            std::vector<SupplierKanban> loop;
            for (int card = 0; card < perItem[i]; ++card)
            {
                // Received 40%, shipped 10%, released 20%, not yet ordered 30%, as the demo's loops.
                const double u = random_.Unit();
                // The last order day whose due date falls before the board date.
                const int lastReceived = board_ - 1 - lead;
                int status = u < 0.4 ? 50 : u < 0.5 ? 40 : u < 0.7 ? 20 : 10;
                // A range too short for any received card turns it into a shipped card.
                if (status == 50 && lastReceived < 0)
                {
                    status = 40;
                }
                // Received cards are ordered early enough to be due before the board date, and
                // unordered cards after it. Released and shipped cards are ordered between the
                // two, up to the board date.
                const int orderDay = status == 50   ? random_.Between(0, lastReceived)
                                     : status == 10 ? random_.Between(board_ + 1, LastWorkday())
                                                    : random_.Between(std::max(0, lastReceived + 1), board_);
                SupplierKanban kanban = SupplierCard(item, itemInfo_[item].loopQuantity, orderDay, status);
                kanban.id = "S-" + WithoutDash(plant_.items[item].code);
                if (status == 20 && random_.Chance(0.15))
                {
                    kanban.reason = kSupplierDelay;
                }
                const double c = random_.Unit();
                // About 4% each of categories 20, 30 and 40, and the rest are 10.
                kanban.category = c < 0.04 ? 20 : c < 0.08 ? 30 : c < 0.12 ? 40 : 10;
                loop.push_back(std::move(kanban));
            }
            // Sequence numbers follow the order days.
            std::stable_sort(loop.begin(), loop.end(),
                             [](const SupplierKanban& x, const SupplierKanban& y)
                             { return x.start < y.start; });
            for (size_t k = 0; k < loop.size(); ++k)
            {
                loop[k].sequence = static_cast<int>(k) + 1;
                plant_.supplierKanbans.push_back(std::move(loop[k]));
            }
        }
    }

    // --- Keys -------------------------------------------------------------------------------------

    void CheckKeyLengths() const
    {
        CheckLengths(plant_.items, &Item::code, KeyLength::item, "item code");
        CheckLengths(plant_.calendars, &Calendar::code, KeyLength::calendar, "calendar code");
        CheckLengths(plant_.cells, &Cell::code, KeyLength::cell, "cell code");
        CheckLengths(plant_.salesOrderLines, &SalesOrderLine::order, KeyLength::order, "sales order number");
        CheckLengths(plant_.productionKanbans, &ProductionKanban::id, KeyLength::kanbanId, "kanban id");
        CheckLengths(plant_.supplierKanbans, &SupplierKanban::id, KeyLength::kanbanId, "kanban id");
        CheckLengths(plant_.supplierKanbans, &SupplierKanban::purchaseOrder, KeyLength::order,
                     "purchase order number");
    }

    template <typename Row>
    static void CheckLengths(const std::vector<Row>& rows, std::string Row::*key, size_t most,
                             const char* what)
    {
        for (const Row& row : rows)
        {
            // Throws on the first key longer than its column allows.
            if ((row.*key).size() > most)
            {
                throw std::invalid_argument(std::string("the plant is too large: the ") + what + " \"" +
                                            row.*key + "\" is longer than " + std::to_string(most) +
                                            " characters");
            }
        }
    }

    const Options options_;
    Random master_; // forks one generator for the days and one for each group
    Random random_;
    Plant plant_;
    std::vector<Day> holidays_;
    std::vector<Day> workdays_;
    int board_ = 0; // index of the board date in workdays_
    std::vector<CellState> cells_;
    std::vector<ItemInfo> itemInfo_; // parallel to plant_.items
    std::map<std::string, int> itemNumbers_;
    // Order numbers continue across groups, so sales orders and OT ids stay unique.
    int orderNumber_ = 5101;
    int purchaseOrder_ = 7701;
    std::string lastOrder_;
    int lastPosition_ = 0;
    int engineering_ = 0;
    int service_ = 0;

    // The group being made.
    std::array<int, 3> roleCell_{};
    // Items per role for the group being made, cleared at the start of each group.
    std::array<std::vector<int>, 4> groupItems_;
};

} // namespace

Plant Generate(const Options& options)
{
    if (options.cells < kMinimumCells)
    {
        throw std::invalid_argument("a plant has at least " + std::to_string(kMinimumCells) +
                                    " cells (one of each kind)");
    }
    // Written as a division so that cells * kKanbansPerCellAtLeast is never computed in int.
    if (options.kanbans / kKanbansPerCellAtLeast < options.cells)
    {
        throw std::invalid_argument(
            "a plant of " + std::to_string(options.cells) + " cells has at least " +
            std::to_string(static_cast<int64_t>(options.cells) * kKanbansPerCellAtLeast) + " kanbans");
    }
    if (options.days < kMinimumDays || options.days > kMaximumDays)
    {
        throw std::invalid_argument("the date range is from " + std::to_string(kMinimumDays) + " to " +
                                    std::to_string(kMaximumDays) + " days");
    }
    return Builder(options).Build();
}

} // namespace plantgen
