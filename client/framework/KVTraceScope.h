#pragma once
// The entry and exit trace lines of a routine: "Begin - <name>" now, "End   - <name>" when the
// scope ends, also when it ends by an exception.
#include "framework/KVFctUtils_UNT.h"

class TKVTraceScope
{
public:
    explicit TKVTraceScope(String Name) : name_(std::move(Name)) { WriteTrace(String(L"Begin - ") + name_); }
    ~TKVTraceScope() { WriteTrace(String(L"End   - ") + name_); }
    TKVTraceScope(const TKVTraceScope&) = delete;
    TKVTraceScope& operator=(const TKVTraceScope&) = delete;

private:
    String name_;
};
