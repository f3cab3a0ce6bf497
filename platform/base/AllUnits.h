#pragma once

#include <cstddef>
#include <string_view>

// Whether every unit of a text passes `test`. Unlike std::all_of it counts to the end without
// stopping early, so that the loop vectorises: texts of megabytes are checked so before they are
// converted or copied whole.
template <class Unit, class Test> bool AllUnits(std::basic_string_view<Unit> text, Test test)
{
    std::size_t others = 0;
    for (Unit u : text)
    {
        others += test(u) ? 0u : 1u;
    }
    return others == 0;
}
