/*
 * Holds the log's process-wide state: the level, the shared stream, a stream per thread, the
 * turn-over hook and the repeat counts of failed checks. Message lines and assertion blocks are
 * written through this state. Writers read the level without a lock, then take the log lock and
 * get their stream from PDBeginLogEntry. There a thread's own stream wins only while a shared
 * stream is set; otherwise the hook may start a new file, which clears the counts. LogAssertion
 * writes a full block with date, user and stack the first time a place fails, and after that only
 * count lines.
 */
#include "model/PDLog.h"

#include "model/PDCurrentTime.h"

#include "base/LogText.h"
#include "halcyn/HCClock.h"
#include "halcyn/HCDateTime.h"
#include "halcyn/HCStack.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <ostream>

namespace
{
// Relaxed order is enough: the level is a flag read before the lock, and no other data is
// published through it.
std::atomic<int> logLevel{0};
// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// stream it points to fully built.
std::atomic<std::wostream*> logStream{nullptr};

// Read once per process and remembered, set or not.
const HCString* UserName()
{
    // The local static is built once, even when threads race. The HCString is never deleted, so
    // the pointer stays valid for the whole process; it is null when USERNAME is unset.
    static const HCString* name = []
    {
        const char* value = std::getenv("USERNAME");
        return value ? new HCString(HCString::FromUtf8(value)) : nullptr;
    }();
    return name;
}
} // namespace

int PDGetLogLevel()
{
    return logLevel.load(std::memory_order_relaxed);
}

void PDSetLogLevel(int prmLevel)
{
    logLevel.store(prmLevel, std::memory_order_relaxed);
}

namespace
{
thread_local std::wostream* threadLogStream = nullptr;
} // namespace

std::wostream* PDGetLogStream()
{
    std::wostream* stream = logStream.load(std::memory_order_acquire);
    // A thread's own stream counts only while a shared stream is set. With no shared stream the
    // answer is null, so turning the log off also silences threads that have their own stream.
    return stream != nullptr && threadLogStream != nullptr ? threadLogStream : stream;
}

void PDSetThreadLogStream(std::wostream* prmStream)
{
    threadLogStream = prmStream;
}

namespace
{
std::atomic<PDLogTurnOver> turnOver{nullptr};

// How often a check failed at one place since its last line, and when that line was written (tick
// counter). Keyed by place and expression: a set the code bounds, not the input.
struct Repeats
{
    uint32_t writtenAt = 0;
    uint64_t since = 0;
};
// Read and changed only under the log lock: PDSetLogStream takes it, and the callers of
// PDBeginLogEntry hold it.
std::map<std::wstring, Repeats>& RepeatsOfThisLog()
{
    static std::map<std::wstring, Repeats> repeats;
    return repeats;
}
} // namespace

void PDSetLogStream(std::wostream* prmStream)
{
    HCCriticalSection::Lock lock(PDGetLogLock());
    logStream.store(prmStream, std::memory_order_release);
    // A new stream starts with no counts, so every place writes its full block into it once.
    RepeatsOfThisLog().clear();
}

void PDSetLogTurnOver(PDLogTurnOver prmTurnOver)
{
    turnOver.store(prmTurnOver, std::memory_order_release);
}

std::wostream* PDBeginLogEntry()
{
    std::wostream* stream = logStream.load(std::memory_order_acquire);
    if (stream == nullptr)
        return nullptr;
    // Returned before the turn-over hook runs, so lines kept for a thread never start a new file
    // or clear the counts.
    if (threadLogStream != nullptr)
        return threadLogStream;
    if (const PDLogTurnOver turn = turnOver.load(std::memory_order_acquire); turn != nullptr && turn())
        RepeatsOfThisLog().clear();
    return stream;
}

HCCriticalSection& PDGetLogLock()
{
    static HCCriticalSection lock;
    return lock;
}

HCString PDLogTimeStamp()
{
    HCString text;
    FormatCurrentTime(text, L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal());
    return text;
}

void LogMessage(const HCString& prmText, int prmLevel)
{
    const int level = PDGetLogLevel();
    // Level 0 writes nothing. At level 1 a message of level 2 is skipped because 1 < 2; at level 2
    // it is written.
    if (level == 0 || level < prmLevel)
        return;
    HCCriticalSection::Lock lock(PDGetLogLock());
    if (std::wostream* stream = PDBeginLogEntry())
        *stream << PDLogTimeStamp() << L"  " << EscapeControls(prmText.str()) << L"  " << std::endl;
}

int LogAssertion(const wchar_t* prmExpression, const wchar_t* prmFile, int prmLine)
{
    // Checked before UserName and the lock, so a disabled log costs only this read.
    if (PDGetLogLevel() == 0)
        return 0;
    const HCString* user = UserName();
    HCCriticalSection::Lock lock(PDGetLogLock());
    std::wostream* stream = PDBeginLogEntry();
    if (!stream)
        return 0;
    const wchar_t* expression = prmExpression != nullptr ? prmExpression : L"";
    const wchar_t* file = prmFile != nullptr ? prmFile : L"";
    std::wstring place = std::wstring(file) + L'\x1f' + std::to_wstring(prmLine) + L'\x1f' + expression;
    const uint32_t tick = HCClock::GetTickCount();
    // Inserts only on the first failure at a place, with the current tick and a count of 0; first
    // is false on every later failure.
    const auto [repeat, first] = RepeatsOfThisLog().try_emplace(std::move(place), Repeats{tick, 0});
    if (!first)
    {
        Repeats& counted = repeat->second;
        // Counted even when no line is written.
        ++counted.since;
        // Unsigned 32-bit difference, as the timer's: a wrap of the tick counter is harmless.
        if (tick - counted.writtenAt < theAssertionRepeatMillis)
            return 0;
        *stream << PDLogTimeStamp() << L"  ERROR: " << expression << L" (FILE: " << file << L", LINE: "
                << prmLine << L") failed " << counted.since << L" more times since it was last written  "
                << std::endl;
        // Example: a full block at 0 s, then ten failures within the minute, then one at 61 s.
        // That last one brings since to 11 and writes "failed 11 more times". The reset then
        // counts from that line.
        counted = Repeats{tick, 0};
        return 0;
    }
    // The stack is taken before any output.
    HCStack stack = GetCurrentStack();
    HCDateTime now(std::time(nullptr));
    *stream << L"\nDATE: " << now;
    if (user)
        *stream << L", " << L"USER : " << *user;
    *stream << std::endl;
    // The raw arguments are tested here because either may be null; a null part is left out of the
    // block.
    if (prmExpression)
    {
        *stream << L"ERROR: " << prmExpression;
        if (prmFile)
            *stream << L"\nFILE: " << prmFile << L"\nLINE: " << prmLine;
        *stream << std::endl;
    }
    *stream << L"STACK : ";
    HCDumpStackToStream(*stream, stack, L"\n\t", false, false, gblDefaultSymbolsToHideV);
    *stream << std::endl;
    // Always 0, so PD_ASSERT yields 0 on failure and callers can write if (!PD_ASSERT(...))
    // return.
    return 0;
}
