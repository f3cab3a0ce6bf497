#pragma once
// The runtime's entries into native code: the calls of registered routines, the evaluations of
// external predicates, and the creation of external predicates for their uses while a knowledge
// base loads. Each is an error boundary: a C++ exception becomes the rules' dx_goal_error/1.
class DXRoutineCall
{
public:
    static void RegisterForeignPredicates();
};
