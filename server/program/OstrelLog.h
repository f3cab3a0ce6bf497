#pragma once
// The server's log file "PDLog.txt": one stream for every log writer of the process, made at
// start and opened by the first connection set-up that asks for a log. It turns over at a size,
// so that a server that runs for months keeps no more than two files of it.

#include "halcyn/HCCheckedFile.h"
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
    // and the local time "%Y.%m.%d.%H.%M.%S". The log's folder is checked as HCOwnFile checks a folder
    // to make files in, and kept open: the log is begun, moved aside and begun again in that very
    // folder, whatever its path names later. A refused folder or log (another user's, a link, anything
    // that is no regular file) fails with E_ACCESSDENIED naming it. A later set-up keeps writing to
    // the log the first one opened. Once the file has reached prmLimitBytes, the next entry starts a
    // new one: the full one is moved aside under the same kind of name, and the one this server moved
    // aside so before is removed.
    static void SetUp(int prmLevel, const HCString& prmFolder, uint64_t prmLimitBytes = theDefaultLimitBytes);

    // Opens prmName of the checked prmFolder as the log, to append to (made when missing): an
    // existing one is first moved to prmAside in the same folder; when it cannot be moved it is kept
    // and the stream writes at its end, so no earlier log is ever lost. False when it cannot be
    // opened, the failure and its reason in prmRefusal.
    static bool Open(HCFileStream& prmStream, const HCCheckedFile& prmFolder, const std::string& prmName,
                     const std::string& prmAside, HCCheckedFile* prmRefusal = nullptr);

    // prmName + "." + prmTime, with ".1", ".2"... added while that name is taken in prmFolder.
    static std::string MovedAsideName(const HCCheckedFile& prmFolder, const std::string& prmName,
                                      const HCString& prmTime);

private:
    // Under the log lock, before an entry: a full log moved aside and a new one begun; true then.
    static bool TurnOver();
};
