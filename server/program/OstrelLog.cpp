#include "program/OstrelLog.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"

#include "halcyn/HCOwnFile.h"
#include "halcyn/HCTimeZone.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

HCFileStream& Stream()
{
    static HCFileStream stream;
    return stream;
}

// The log's folder as it was checked, the log's name in it, and the part this server last moved
// aside there.
struct LogFile
{
    HCCheckedFile folder;
    std::string name;
    std::string previous;
    uint64_t limit = OstrelLog::theDefaultLimitBytes;
    // The size at which the next turn-over is tried: the limit, or further on after one failed.
    uint64_t turnAt = OstrelLog::theDefaultLimitBytes;
};

// Set up and used under the log lock only.
LogFile theLogFile;

// The name a full log is moved aside to: its own, a point and the local time.
std::string AsideName(const HCCheckedFile& prmFolder, const std::string& prmName)
{
    HCString time;
    FormatCurrentTime(time, L"%Y.%m.%d.%H.%M.%S", HCTimeZone::GetLocal());
    return OstrelLog::MovedAsideName(prmFolder, prmName, time);
}

bool Look(const HCCheckedFile& prmFolder, const std::string& prmName, struct stat* prmInfo)
{
    return fstatat(prmFolder.fd.Get(), prmName.c_str(), prmInfo, AT_SYMLINK_NOFOLLOW) == 0;
}

// The log's file begun or gone on with, to append to, through its checked folder.
bool Begin(HCFileStream& prmStream, const HCCheckedFile& prmFolder, const std::string& prmName,
           HCCheckedFile* prmRefusal)
{
    HCCheckedFile file = HCOwnFile::OpenAt(prmFolder, prmName, O_APPEND, "the log");
    if (!file)
    {
        if (prmRefusal != nullptr)
        {
            *prmRefusal = std::move(file);
        }
        return false;
    }
    return prmStream.Adopt(file.fd.Release());
}

} // namespace

std::string OstrelLog::MovedAsideName(const HCCheckedFile& prmFolder, const std::string& prmName,
                                      const HCString& prmTime)
{
    const std::string base = prmName + "." + prmTime.ToUtf8();
    std::string name = base;
    struct stat info
    {
    };
    // Anything at the name, a folder or a link among them: the name is taken.
    for (int counter = 1; Look(prmFolder, name, &info); ++counter)
    {
        name = base + "." + std::to_string(counter);
    }
    return name;
}

bool OstrelLog::Open(HCFileStream& prmStream, const HCCheckedFile& prmFolder, const std::string& prmName,
                     const std::string& prmAside, HCCheckedFile* prmRefusal)
{
    // A name that is no regular file (a link among them) is not moved: the open below refuses it.
    struct stat info
    {
    };
    if (Look(prmFolder, prmName, &info) && S_ISREG(info.st_mode))
    {
        renameat(prmFolder.fd.Get(), prmName.c_str(), prmFolder.fd.Get(), prmAside.c_str());
    }
    return Begin(prmStream, prmFolder, prmName, prmRefusal);
}

bool OstrelLog::TurnOver()
{
    LogFile& file = theLogFile;
    HCFileStream& stream = Stream();
    // A log that could not be begun again is tried again at every entry.
    if (!stream.IsOpen())
    {
        return Begin(stream, file.folder, file.name, nullptr);
    }
    struct stat info
    {
    };
    if (!Look(file.folder, file.name, &info) || static_cast<uint64_t>(info.st_size) < file.turnAt)
    {
        return false;
    }
    stream.flush();
    const std::string aside = AsideName(file.folder, file.name);
    // A file that cannot be moved aside is written on, and tried again a limit further on.
    const int folder = file.folder.fd.Get();
    if (renameat(folder, file.name.c_str(), folder, aside.c_str()) != 0)
    {
        file.turnAt = static_cast<uint64_t>(info.st_size) + file.limit;
        return false;
    }
    // Only the part this server moved aside is removed, and only while it is still its own file.
    if (!file.previous.empty() && Look(file.folder, file.previous, &info) && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid())
    {
        unlinkat(folder, file.previous.c_str(), 0);
    }
    file.previous = aside;
    file.turnAt = file.limit;
    return Begin(stream, file.folder, file.name, nullptr);
}

void OstrelLog::SetUp(int prmLevel, const HCString& prmFolder, uint64_t prmLimitBytes)
{
    PDSetLogLevel(prmLevel);
    HCFileStream& stream = Stream();
    if (prmLevel == 0 || stream.IsOpen())
    {
        return;
    }
    const std::string name = "PDLog.txt";
    // The empty folder is the working folder itself.
    const std::string folderPath = prmFolder.empty() ? std::string(".") : prmFolder.ToUtf8();
    HCCriticalSection::Lock lock(PDGetLogLock());
    HCCheckedFile refusal;
    HCCheckedFile folder = HCOwnFile::OpenFolder(folderPath, "the folder of the log", false);
    bool opened = false;
    if (!folder)
    {
        refusal = std::move(folder);
    }
    else
    {
        opened = Open(stream, folder, name, AsideName(folder, name), &refusal);
    }
    if (refusal.failure == HCCheckedFile::Failure::Refused ||
        refusal.failure == HCCheckedFile::Failure::OthersPlace)
    {
        // A log that another user put in place or points elsewhere, or anything that is no log file:
        // the set-up fails and names it.
        throw PDException(E_ACCESSDENIED, HCString::FromUtf8(refusal.reason));
    }
    if (opened)
    {
        LogFile& file = theLogFile;
        file.folder = std::move(folder);
        file.name = name;
        file.limit = prmLimitBytes;
        file.turnAt = prmLimitBytes;
        PDSetLogStream(&stream);
        PDSetLogTurnOver(&OstrelLog::TurnOver);
    }
}
