#pragma once
// The server's log file "PDLog.txt": one stream for every log writer of the process, made at
// start and opened by the first connection set-up that asks for a log. It turns over at a size,
// so that a server that runs for months keeps no more than two files of it.

#include "halcyn/HCFileStream.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <string>

class OstrelLog
{
public:
    // The size at which the log turns over by default ([ErrorLogging] MaxSizeKB).
    static constexpr uint64_t theDefaultLimitBytes = uint64_t{10} * 1024 * 1024;

    // Sets the process-wide log level. With a level above 0 the first call opens
    // <prmFolder>PDLog.txt as the log (Open), an existing one moved aside under its name, a point
    // and the local time "%Y.%m.%d.%H.%M.%S". A later set-up keeps writing to the log the first one
    // opened. Once the file has reached prmLimitBytes, the next entry starts a new one: the full one
    // is moved aside under the same kind of name, and the one this server moved aside so before is
    // removed.
    static void SetUp(int prmLevel, const HCString& prmFolder, uint64_t prmLimitBytes = theDefaultLimitBytes);

    // Opens the log file: an existing one is first moved to prmAside; when it cannot be moved it
    // is kept and the stream writes at its end, so no earlier log is ever lost. The file is opened
    // through its folder, checked as OpenOwnFolder checks it, and never through a link; a log that
    // is not a regular file of this user or root is refused (false, errno EACCES, the reason in
    // prmReason), and SetUp then fails with E_ACCESSDENIED naming it.
    static bool Open(HCFileStream& prmStream, const HCString& prmPath, const HCString& prmAside,
                     std::string* prmReason = nullptr);

    // prmPath + "." + prmTime, with ".1", ".2"... added while that name is taken.
    static HCString MovedAsideName(const HCString& prmPath, const HCString& prmTime);

private:
    // Under the log lock, before an entry: a full log moved aside and a new one begun; true then.
    static bool TurnOver();
};
