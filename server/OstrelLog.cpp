/*
 * Opens the process's log file and picks the name an existing log is moved to. The file stream is
 * one function-local static, so every set-up shares it and only the first that asks for a log
 * opens it.
 */
#include "OstrelLog.h"

#include "PDFunctions.h"
#include "PDLog.h"

#include "halcyn/HCFile.h"
#include "halcyn/HCFileStream.h"
#include "halcyn/HCTimeZone.h"

namespace
{

HCFileStream& Stream()
{
    static HCFileStream stream;
    return stream;
}

} // namespace

HCString OstrelLog::MovedAsideName(const HCString& prmPath)
{
    HCString time;
    FormatCurrentTime(time, L"%Y.%m.%d.%H.%M.%S", HCTimeZone::GetLocal());
    const HCString base = prmPath + L"." + time;
    HCString name = base;
    // Tries the base name, then .1, .2 and so on; after .999 the loop stops and returns that name
    // even when it exists, and the rename in SetUp then fails.
    for (int counter = 1; HCFile::Exists(name) && counter < 1000; ++counter)
    {
        name = base + HCString::Formatted(L".%d", counter);
    }
    return name;
}

void OstrelLog::SetUp(int prmLevel, const HCString& prmFolder)
{
    PDSetLogLevel(prmLevel);
    HCFileStream& stream = Stream();
    if (prmLevel == 0 || stream.IsOpen())
    {
        return;
    }
    const HCString path = prmFolder + L"PDLog.txt";
    bool append = false;
    if (HCFile::Exists(path))
    {
        // Append only when the rename failed, so the old content stays in front.
        append = !HCFile::Rename(path, MovedAsideName(path));
    }
    // The log lock is held while the stream is opened and handed to the log writers.
    HCCriticalSection::Lock lock(PDGetLogLock());
    if (stream.Open(path, append))
    {
        PDSetLogStream(&stream);
    }
}
