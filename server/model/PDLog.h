#pragma once
// The server log "PDLog.txt": one level, one stream and one lock for the whole server.
// Every writer checks the level first, so a disabled log costs one comparison. The texts of lines,
// exception entries and timings are written with their control characters escaped
// (base/LogText.h): they carry callers' ids and names, and each entry stays the one line it is.
#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <iosfwd>

// 0 off, 1 errors, 2 also detail and timings.
int PDGetLogLevel();
void PDSetLogLevel(int prmLevel);
// The stream is set once by the server interface (tests set their own); null means nowhere.
std::wostream* PDGetLogStream();
void PDSetLogStream(std::wostream* prmStream);
// While set, this thread's lines go to that stream instead, where the log has a stream at all: a
// thread that loads rows ahead of their turn keeps their lines until the rows are handed over.
void PDSetThreadLogStream(std::wostream* prmStream);
HCCriticalSection& PDGetLogLock();
// The turn-over of the log, set by whoever owns the log's file: called under the log lock before an
// entry goes to the log's stream; true when it started a new file.
using PDLogTurnOver = bool (*)();
void PDSetLogTurnOver(PDLogTurnOver prmTurnOver);
// The stream one entry goes to; the caller holds the log lock. The thread's own while it has one,
// else the log's, turned over first when it is full. Null means nowhere.
std::wostream* PDBeginLogEntry();

// The current local time as "%Y/%m/%d %H:%M:%S".
HCString PDLogTimeStamp();

void LogMessage(const HCString& prmText, int prmLevel);
// Writes the assertion block and answers 0; the caller goes on. The same check failing again at the
// same place is not written whole again: it is counted, and a line with the count since the last
// one is written at most once per theAssertionRepeatMillis for it. A new log (a stream set, a file
// turned over) writes each whole again once.
int LogAssertion(const wchar_t* prmExpression, const wchar_t* prmFile, int prmLine);
constexpr uint32_t theAssertionRepeatMillis = 60000;

// A consistency check: logs when the condition fails and goes on. Each source defines PD_SOURCE,
// its path relative to the server's root without extension (L"Src/PDDatabase").
#define PD_ASSERT(prmCondition) ((prmCondition) ? 1 : LogAssertion(L## #prmCondition, PD_SOURCE, __LINE__))
#define PD_ASSERT_FAILED() LogAssertion(L"(\"Default assertion failed\", 0)", PD_SOURCE, __LINE__)
