#pragma once
// The server's log file "PDLog.txt": one stream for every log writer of the process, made at
// start and opened by the first connection set-up that asks for a log.

#include "halcyn/HCFileStream.h"
#include "halcyn/HCString.h"

class OstrelLog
{
public:
    // Sets the process-wide log level. With a level above 0 the first call opens
    // <prmFolder>PDLog.txt as the log (Open), an existing one moved aside under its name, a point
    // and the local time "%Y.%m.%d.%H.%M.%S". A later set-up keeps writing to the log the first one
    // opened.
    static void SetUp(int prmLevel, const HCString& prmFolder);

    // Opens the log file: an existing one is first moved to prmAside; when it cannot be moved it
    // is kept and the stream writes at its end, so no earlier log is ever lost.
    static bool Open(HCFileStream& prmStream, const HCString& prmPath, const HCString& prmAside);

    // prmPath + "." + prmTime, with ".1", ".2"... added while that name is taken.
    static HCString MovedAsideName(const HCString& prmPath, const HCString& prmTime);
};
