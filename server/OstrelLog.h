#pragma once
// The server's log file "PDLog.txt": one stream for every log writer of the process, made at
// start and opened by the first connection set-up that asks for a log.

#include "halcyn/HCString.h"

class OstrelLog
{
public:
    // Sets the process-wide log level. With a level above 0 the first call opens
    // <prmFolder>PDLog.txt as the log: an existing one is first moved aside under its name, a
    // point and the local time "%Y.%m.%d.%H.%M.%S" (with ".1", ".2"... when that name is taken);
    // when it cannot be moved it is kept and the log goes on at its end, so no earlier log is ever
    // lost. A later set-up keeps writing to the log the first one opened.
    static void SetUp(int prmLevel, const HCString& prmFolder);

    // The free name an existing log is moved to.
    static HCString MovedAsideName(const HCString& prmPath);
};
