#pragma once
// The entry and exit lines an operation writes to the trace; the exit line also when the
// operation fails.
#include "framework/KVFctUtils_UNT.h"

class TKVTraceScope
{
public:
    // Begin and End are the line heads ("End  - " of the data modules, "End   - " of the windows).
    TKVTraceScope(const String& Begin, const String& End, const String& Name) : end_(End + Name)
    {
        WriteTrace(Begin + Name);
    }
    ~TKVTraceScope() { WriteTrace(end_); }
    TKVTraceScope(const TKVTraceScope&) = delete;
    TKVTraceScope& operator=(const TKVTraceScope&) = delete;

private:
    String end_;
};
