#pragma once
// The trace lines of one class's routines, each named "<class>.<routine>": a scope for a routine
// (its "Begin - " and end lines) and the steps written between them. The kanban data modules have
// always written their end lines "End  - "; they ask for that head with ShortEndHead.
#include "framework/KVTraceScope.h"

#include <string_view>

class TKVClassTrace
{
public:
    enum TEndHead
    {
        AlignedEndHead, // "End   - ", under "Begin - "
        ShortEndHead    // "End  - "
    };

    explicit TKVClassTrace(const String& ClassName, TEndHead EndHead = AlignedEndHead)
        : prefix_(ClassName + L"."), endHead_(EndHead == ShortEndHead ? L"End  - " : L"End   - ")
    {
    }

    // While the trace is off a scope makes no lines, nor the routine's name as a text: some
    // routines run thousands of times a load.
    TKVTraceScope Scope(std::wstring_view Routine) const
    {
        if (!IsTraceEnabled())
        {
            return TKVTraceScope::Silent();
        }
        return TKVTraceScope(L"Begin - " + prefix_, endHead_ + prefix_, String(Routine));
    }
    void Step(std::wstring_view Step) const
    {
        if (IsTraceEnabled())
        {
            WriteTrace(prefix_ + String(Step));
        }
    }

private:
    String prefix_;
    String endHead_;
};
