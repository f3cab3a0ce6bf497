/*
 * Reads the tick counter at construction and logs the time since then, in whole seconds or in
 * seconds and milliseconds.
 */
#include "model/PDTimer.h"

#include "model/PDLog.h"

#include "base/LogText.h"
#include "halcyn/HCClock.h"

#include <ostream>

PDTimer::PDTimer()
{
    // With logging off the start stays 0, and LogElapsed returns before using it.
    if (PDGetLogLevel() != 0)
        startTick_ = HCClock::GetTickCount();
}

void PDTimer::LogElapsed(const HCString& prmLabel, int prmLevel, bool prmMilliseconds) const
{
    const int level = PDGetLogLevel();
    // Nothing is written when logging is off or when its level is below prmLevel.
    if (level == 0 || level < prmLevel)
        return;
    // Unsigned 32-bit difference: a wrap of the tick counter is harmless.
    const uint32_t elapsed = HCClock::GetTickCount() - startTick_;
    HCString text;
    if (prmMilliseconds)
        text.Format(L"Elapsed Time: %d seconds %d milliseconds", static_cast<int>(elapsed / 1000),
                    static_cast<int>(elapsed % 1000));
    else
        text.Format(L"Elapsed Time: %d seconds", static_cast<int>(elapsed / 1000));
    // The log lock is held through the whole entry.
    HCCriticalSection::Lock lock(PDGetLogLock());
    // A null stream means no entry can be begun, and the timing is dropped.
    if (std::wostream* stream = PDBeginLogEntry())
        *stream << PDLogTimeStamp() << L"  " << EscapeControls(prmLabel.str()) << L"  " << text << std::endl;
}
