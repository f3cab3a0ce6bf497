#pragma once
// The entry and exit trace lines of a routine: "Begin - <name>" now, "End   - <name>" when the
// scope ends, also when it ends by an exception. Some units write other line heads ("End  - " in
// the status data modules); they pass both heads.
#include "framework/KVFctUtils_UNT.h"

class TKVTraceScope
{
public:
    explicit TKVTraceScope(const String& Name) : TKVTraceScope(L"Begin - ", L"End   - ", Name) {}
    TKVTraceScope(const String& Begin, const String& End, const String& Name) : end_(End + Name)
    {
        WriteTrace(Begin + Name);
    }
    ~TKVTraceScope()
    {
        if (!silent_)
        {
            WriteTrace(end_);
        }
    }
    TKVTraceScope(const TKVTraceScope&) = delete;
    TKVTraceScope& operator=(const TKVTraceScope&) = delete;

    // A scope that writes nothing: what a routine run thousands of times a load gives while the
    // trace is off, without making its lines first.
    static TKVTraceScope Silent() { return TKVTraceScope(); }

private:
    TKVTraceScope() : silent_(true) {}

    String end_;
    bool silent_ = false;
};
