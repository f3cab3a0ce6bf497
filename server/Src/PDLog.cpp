/*
 * Process-wide logging built from an atomic level, an atomic global stream, an optional per-thread
 * stream and one lock that serialises every write. LogMessage writes timestamped lines, and
 * LogAssertion writes a report with date, user name, expression, source position and a stack dump.
 * A level of 0 turns both off. Otherwise a message is written only when the level is at least the
 * message's level.
 */
#include "PDLog.h"

#include "PDFunctions.h"

#include "halcyn/HCDateTime.h"
#include "halcyn/HCStack.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <ostream>

namespace
{
std::atomic<int> logLevel{0};
std::atomic<std::wostream*> logStream{nullptr};

// Read once per process and remembered, set or not.
const HCString* UserName()
{
    // The name is allocated once and never freed; if the variable is unset, it stays null for the
    // life of the process.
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
    // The thread's stream is used only while a global stream is set, so clearing the global stream
    // silences every thread.
    return stream != nullptr && threadLogStream != nullptr ? threadLogStream : stream;
}

void PDSetThreadLogStream(std::wostream* prmStream)
{
    threadLogStream = prmStream;
}

void PDSetLogStream(std::wostream* prmStream)
{
    logStream.store(prmStream, std::memory_order_release);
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
    // For example, at level 2 messages of level 1 and 2 are written and level 3 is dropped.
    if (level == 0 || level < prmLevel)
        return;
    HCCriticalSection::Lock lock(PDGetLogLock());
    if (std::wostream* stream = PDGetLogStream())
        *stream << PDLogTimeStamp() << L"  " << prmText << L"  " << std::endl;
}

int LogAssertion(const wchar_t* prmExpression, const wchar_t* prmFile, int prmLine)
{
    // The level is checked before the user name is read or the lock is taken, so disabled logging
    // costs nothing more.
    if (PDGetLogLevel() == 0)
        return 0;
    const HCString* user = UserName();
    HCCriticalSection::Lock lock(PDGetLogLock());
    std::wostream* stream = PDGetLogStream();
    if (!stream)
        return 0;
    HCStack stack = GetCurrentStack();
    HCDateTime now(std::time(nullptr));
    *stream << L"\nDATE: " << now;
    if (user)
        *stream << L", " << L"USER : " << *user;
    *stream << std::endl;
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
    // Returns 0 on every path.
    return 0;
}
