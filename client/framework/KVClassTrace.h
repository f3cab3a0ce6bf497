#pragma once
// The trace lines of one class's routines, each named "<class>.<routine>": a scope for a routine
// (its "Begin - " and end lines) and the steps written between them. The kanban data modules have
// always written their end lines "End  - "; they ask for that head with ShortEndHead.
#include "framework/KVTraceScope.h"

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

    // While the trace is off a scope makes no lines: some routines run thousands of times a load.
    TKVTraceScope Scope(const String& Routine) const
    {
        if (!IsTraceEnabled())
        {
            return TKVTraceScope::Silent();
        }
        return TKVTraceScope(L"Begin - " + prefix_, endHead_ + prefix_, Routine);
    }
    void Step(const String& Step) const
    {
        if (IsTraceEnabled())
        {
            WriteTrace(prefix_ + Step);
        }
    }

private:
    String prefix_;
    String endHead_;
};
