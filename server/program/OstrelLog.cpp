#include "program/OstrelLog.h"

#include "model/PDFunctions.h"
#include "model/PDLog.h"

#include "halcyn/HCFile.h"
#include "halcyn/HCTimeZone.h"

#include <filesystem>
#include <system_error>

namespace
{

HCFileStream& Stream()
{
    static HCFileStream stream;
    return stream;
}

// The log's file, what the stream began on, and the part this server last moved aside.
struct LogFile
{
    HCString path;
    HCString previous;
    uint64_t limit = OstrelLog::theDefaultLimitBytes;
    // The size at which the next turn-over is tried: the limit, or further on after one failed.
    uint64_t turnAt = OstrelLog::theDefaultLimitBytes;
};

// Set up and used under the log lock only.
LogFile theLogFile;

// The name a full log is moved aside to: its own, a point and the local time.
HCString AsideName(const HCString& prmPath)
{
    HCString time;
    FormatCurrentTime(time, L"%Y.%m.%d.%H.%M.%S", HCTimeZone::GetLocal());
    return OstrelLog::MovedAsideName(prmPath, time);
}

} // namespace

HCString OstrelLog::MovedAsideName(const HCString& prmPath, const HCString& prmTime)
{
    const HCString base = prmPath + L"." + prmTime;
    HCString name = base;
    for (int counter = 1; HCFile::Exists(name); ++counter)
    {
        name = base + HCString::Formatted(L".%d", counter);
    }
    return name;
}

bool OstrelLog::Open(HCFileStream& prmStream, const HCString& prmPath, const HCString& prmAside)
{
    const bool append = HCFile::Exists(prmPath) && !HCFile::Rename(prmPath, prmAside);
    return prmStream.Open(prmPath, append);
}

bool OstrelLog::TurnOver()
{
    LogFile& file = theLogFile;
    HCFileStream& stream = Stream();
    // A log that could not be begun again is tried again at every entry.
    if (!stream.IsOpen())
    {
        return stream.Open(file.path, true);
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file.path.ToUtf8(), error);
    if (error || size < file.turnAt)
    {
        return false;
    }
    stream.flush();
    const HCString aside = AsideName(file.path);
    // A file that cannot be moved aside is written on, and tried again a limit further on.
    if (!HCFile::Rename(file.path, aside))
    {
        file.turnAt = size + file.limit;
        return false;
    }
    if (!file.previous.empty())
    {
        HCFile::RemoveIfExists(file.previous);
    }
    file.previous = aside;
    file.turnAt = file.limit;
    return stream.Open(file.path, false);
}

void OstrelLog::SetUp(int prmLevel, const HCString& prmFolder, uint64_t prmLimitBytes)
{
    PDSetLogLevel(prmLevel);
    HCFileStream& stream = Stream();
    if (prmLevel == 0 || stream.IsOpen())
    {
        return;
    }
    const HCString path = prmFolder + L"PDLog.txt";
    HCCriticalSection::Lock lock(PDGetLogLock());
    if (Open(stream, path, AsideName(path)))
    {
        LogFile& file = theLogFile;
        file.path = path;
        file.limit = prmLimitBytes;
        file.turnAt = prmLimitBytes;
        PDSetLogStream(&stream);
        PDSetLogTurnOver(&OstrelLog::TurnOver);
    }
}
