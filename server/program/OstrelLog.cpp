#include "OstrelLog.h"

#include "PDFunctions.h"
#include "PDLog.h"

#include "halcyn/HCFile.h"
#include "halcyn/HCTimeZone.h"

namespace
{

HCFileStream& Stream()
{
    static HCFileStream stream;
    return stream;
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

void OstrelLog::SetUp(int prmLevel, const HCString& prmFolder)
{
    PDSetLogLevel(prmLevel);
    HCFileStream& stream = Stream();
    if (prmLevel == 0 || stream.IsOpen())
    {
        return;
    }
    const HCString path = prmFolder + L"PDLog.txt";
    HCString time;
    FormatCurrentTime(time, L"%Y.%m.%d.%H.%M.%S", HCTimeZone::GetLocal());
    HCCriticalSection::Lock lock(PDGetLogLock());
    if (Open(stream, path, MovedAsideName(path, time)))
    {
        PDSetLogStream(&stream);
    }
}
