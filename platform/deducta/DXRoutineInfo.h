#pragma once
// One registered routine as the registry lists it.
#include "deducta/DXTypeTraits.h"
#include "halcyn/HCString.h"

#include <vector>

struct DXRoutineInfo
{
    enum Shape
    {
        Method,
        StaticMethod,
        Function
    };
    // The predicate the rules call: 'Class.Method' or the function's name.
    HCString predicateName;
    HCString className; // empty for a free function
    HCString routineName;
    Shape shape = Function;
    bool variableArgs = false;
    // Of the declared arguments and then the result (0 when there is none).
    std::vector<int> codes;
    std::vector<DXDirection> directions;
    // Arguments of the predicate: the object, the declared arguments, the list of further values,
    // the result.
    int arity = 0;
};
