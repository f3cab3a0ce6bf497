#include "program/OstrelLog.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"

#include "com/OwnFile.h"
#include "halcyn/HCFile.h"
#include "halcyn/HCTimeZone.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// Anything at the name, a folder or a link among them: the name is taken.
bool IsTaken(const HCString& prmPath)
{
    struct stat info
    {
    };
    return lstat(prmPath.ToUtf8().c_str(), &info) == 0;
}

// A regular file itself, not a link to one.
bool IsRegularFile(const HCString& prmPath)
{
    struct stat info
    {
    };
    return lstat(prmPath.ToUtf8().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The log's file opened to append to (made when missing), through its folder checked (OpenOwnFolder)
// and never through a link: nothing is written where another user points.
bool OpenChecked(HCFileStream& prmStream, const HCString& prmPath, std::string* prmReason)
{
    const std::string path = prmPath.ToUtf8();
    const size_t slash = path.find_last_of('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string resolved;
    const int folder = OpenOwnFolder(folderPath, "the folder of the log", false, prmReason, &resolved);
    if (folder < 0)
    {
        return false;
    }
    const int fd = OpenOwnFileAt(folder, resolved, name, O_APPEND, "the log", prmReason);
    close(folder);
    return fd >= 0 && prmStream.Adopt(fd);
}

} // namespace

HCString OstrelLog::MovedAsideName(const HCString& prmPath, const HCString& prmTime)
{
    const HCString base = prmPath + L"." + prmTime;
    HCString name = base;
    for (int counter = 1; IsTaken(name); ++counter)
    {
        name = base + HCString::Formatted(L".%d", counter);
    }
    return name;
}

bool OstrelLog::Open(HCFileStream& prmStream, const HCString& prmPath, const HCString& prmAside,
                     std::string* prmReason)
{
    // A name that is no regular file (a link among them) is not moved: the open below refuses it.
    if (IsRegularFile(prmPath))
    {
        HCFile::Rename(prmPath, prmAside);
    }
    std::string reason;
    return OpenChecked(prmStream, prmPath, prmReason != nullptr ? prmReason : &reason);
}

bool OstrelLog::TurnOver()
{
    LogFile& file = theLogFile;
    HCFileStream& stream = Stream();
    // A log that could not be begun again is tried again at every entry.
    std::string reason;
    if (!stream.IsOpen())
    {
        return OpenChecked(stream, file.path, &reason);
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
    return OpenChecked(stream, file.path, &reason);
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
    std::string reason;
    const bool opened = Open(stream, path, AsideName(path), &reason);
    if (!opened && (errno == EACCES || errno == EPERM))
    {
        // A log that another user put in place or points elsewhere: the set-up fails and names it.
        throw PDException(E_ACCESSDENIED, HCString::FromUtf8(reason));
    }
    if (opened)
    {
        LogFile& file = theLogFile;
        file.path = path;
        file.limit = prmLimitBytes;
        file.turnAt = prmLimitBytes;
        PDSetLogStream(&stream);
        PDSetLogTurnOver(&OstrelLog::TurnOver);
    }
}
