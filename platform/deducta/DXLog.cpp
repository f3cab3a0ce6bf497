/*
 * Formats engine errors into one line and hands them to a process-wide sink, or to standard error
 * when no sink is set. Both DXLogError overloads fill an entry and pass it through Write; the
 * transaction argument is not used.
 */
#include "deducta/DXLog.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DXLogSink& Sink()
{
    static DXLogSink sink;
    return sink;
}

void Write(DXLogEntry& prmEntry)
{
    prmEntry.line = HCString::Formatted(L"DX error %d (severity %d): %ls", prmEntry.code, prmEntry.severity,
                                        prmEntry.text.c_str());
    if (!prmEntry.fileName.empty())
        prmEntry.line +=
            HCString::Formatted(L" at %ls line %d", prmEntry.fileName.c_str(), prmEntry.lineNumber);
    // The same mutex guards DXSetLogSink, so the sink is not replaced while it runs. Since
    // std::mutex is not recursive, a sink must not log through DXLogError.
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink())
        Sink()(prmEntry);
    else
        std::fprintf(stderr, "%s\n", prmEntry.line.ToUtf8().c_str());
}
} // namespace

void DXSetLogSink(DXLogSink prmSink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(prmSink);
}

// Without a place, fileName stays empty and Write adds no " at" part.
void DXLogError(DXTransaction*, int prmCode, int prmSeverity, const HCString& prmText)
{
    DXLogEntry entry;
    entry.code = prmCode;
    entry.severity = prmSeverity;
    entry.text = prmText;
    Write(entry);
}

void DXLogError(DXTransaction*, int prmCode, int prmSeverity, const HCString& prmText, int prmLineNumber,
                const HCString& prmFileName)
{
    DXLogEntry entry;
    entry.code = prmCode;
    entry.severity = prmSeverity;
    entry.text = prmText;
    entry.fileName = prmFileName;
    entry.lineNumber = prmLineNumber;
    Write(entry);
}
