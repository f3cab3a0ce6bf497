#pragma once
// The entry and exit lines of an operation in the trace file, the exit line written however the
// operation ends. Begin is "Begin - <class>.<name>", the exit prefix differs between classes
// ("End  - " or "End   - ").
#include "framework/KVFctUtils_UNT.h"

#include <utility>

class TKVTraceScope
{
public:
    TKVTraceScope(const String& ClassPrefix, const wchar_t* EndPrefix, const String& Name)
        : exitLine_(EndPrefix + ClassPrefix + Name)
    {
        WriteTrace(L"Begin - " + ClassPrefix + Name);
    }
    TKVTraceScope(const TKVTraceScope&) = delete;
    TKVTraceScope& operator=(const TKVTraceScope&) = delete;
    ~TKVTraceScope() { WriteTrace(exitLine_); }

private:
    String exitLine_;
};
