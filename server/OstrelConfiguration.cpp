/*
 * Finds Ostrel.ini and applies its settings. Find tries the places from Places in order: a
 * development folder under the DEVDRIVE variable, then the bare file name, then the program
 * folder. It returns the first file that loads, along with that file's folder, and throws
 * PD_E_NO_CONFIGURATION when none loads. ApplySettings, ApplyBoardDate and LogLevel then read
 * values from that file.
 */
#include "OstrelConfiguration.h"

#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDTimer.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCPath.h"

#include <cstdlib>

namespace
{

constexpr wchar_t kFileName[] = L"Ostrel.ini";
constexpr wchar_t kDevelopmentFolder[] = L"/products/PD_Server_200/PD_Server/Sources/Ostrel/";

HCString WithSeparator(HCString prmFolder)
{
    // An empty folder stays empty, so the bare file name keeps meaning the current folder.
    if (!prmFolder.empty() && prmFolder[prmFolder.length() - 1] != HCPath::separator)
    {
        prmFolder += HCPath::separator;
    }
    return prmFolder;
}

int Number(const HCConfigFile& prmConfig, const wchar_t* prmSection, const wchar_t* prmKey,
           const wchar_t* prmDefault)
{
    return static_cast<int>(prmConfig.Get(prmSection, prmKey, prmDefault).AsLong());
}

} // namespace

std::vector<OstrelConfigurationPlace> OstrelConfiguration::Places()
{
    HCString drive;
    if (const char* value = std::getenv("DEVDRIVE"))
    {
        drive = HCString::FromUtf8(value);
        // kDevelopmentFolder starts with a separator, so trailing ones are stripped; e.g. with '/'
        // as separator, "D:/" becomes "D:/products/...".
        while (!drive.empty() && drive[drive.length() - 1] == HCPath::separator)
        {
            drive.Remove(drive.length() - 1);
        }
    }
    const HCString development = drive + kDevelopmentFolder;
    const HCString program = WithSeparator(HCPath::GetProgramDirectory());
    return {
        {development + kFileName, development},
        {kFileName, HCString()},
        {program + kFileName, program},
    };
}

std::shared_ptr<HCConfigFile> OstrelConfiguration::Find(HCString& prmFolder)
{
    for (const OstrelConfigurationPlace& place : Places())
    {
        auto config = std::make_shared<HCConfigFile>();
        if (config->Load(place.file))
        {
            prmFolder = place.folder;
            return config;
        }
    }
    PDTimer().LogElapsed(L"File Not Found error from InitDBConnection Function in OstrelManager", 2, true);
    throw PDException(PD_E_NO_CONFIGURATION, kFileName);
}

void OstrelConfiguration::ApplySettings(const HCConfigFile& prmConfig, PDDatabase& prmDatabase)
{
    const int clientRate = Number(prmConfig, L"PDClient", L"RefreshRate", L"2");
    // A zero rate falls back to the default; e.g. RefreshRate=0 gives 2. Negative values are
    // passed through unchanged.
    prmDatabase.SetClientRefreshRate(clientRate == 0 ? 2 : clientRate);
    const int netListRate = Number(prmConfig, L"DatabaseConnection", L"NetListRefreshRate", L"300");
    prmDatabase.SetNetListRefreshRate(netListRate == 0 ? 300 : netListRate);
    // Unlike the two rates, a zero timeout is kept as it stands.
    prmDatabase.SetNetListTimeOut(Number(prmConfig, L"DatabaseConnection", L"NetListTimeOut", L"0"));
}

void OstrelConfiguration::ApplyBoardDate(const HCConfigFile& prmConfig)
{
    const HCString text = prmConfig.Get(L"TimeHorizon", L"PDDefaultDate");
    HCDateEx date;
    // An empty or unreadable date leaves the current date as it was.
    if (!text.empty() && date.FromString(text))
    {
        SetCurrentDate(date);
    }
}

int OstrelConfiguration::LogLevel(const HCConfigFile& prmConfig)
{
    return Number(prmConfig, L"ErrorLogging", L"Level", L"0");
}
