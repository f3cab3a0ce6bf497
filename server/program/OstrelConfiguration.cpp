/*
 * Finds, checks and applies the server's configuration file. Find tries the places that Places
 * lists, in order, and loads the first readable one, refusing a file that another user could have
 * written. CheckSettings has to run on the loaded file before the readers below. Those readers
 * only parse numbers and dates and fall back to defaults without reporting anything. They then
 * pass the values on to the database, the scheduler assistant bounds, the refresh limit, the board
 * date and the log.
 */
#include "program/OstrelConfiguration.h"

#include "program/OstrelArguments.h"
#include "program/OstrelLog.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDTimer.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCOwnFile.h"
#include "halcyn/HCPath.h"

#include <cstdlib>
#include <type_traits>

namespace
{

constexpr wchar_t kFileName[] = L"Ostrel.ini";
constexpr wchar_t kDevelopmentFolder[] = L"/products/PD_Server_200/PD_Server/Sources/Ostrel/";

HCString WithSeparator(HCString prmFolder)
{
    // An empty folder, the working folder, stays empty, so a file name joined to it stays
    // relative.
    if (!prmFolder.empty() && prmFolder[prmFolder.length() - 1] != HCPath::separator)
    {
        prmFolder += HCPath::separator;
    }
    return prmFolder;
}

int Number(const HCConfigFile& prmConfig, const wchar_t* prmSection, const wchar_t* prmKey,
           const wchar_t* prmDefault)
{
    // The default applies when the key yields nothing. The long is narrowed to int, and every
    // value that passes IsCount fits in one.
    return static_cast<int>(prmConfig.Get(prmSection, prmKey, prmDefault).AsLong());
}

// Digits alone, 0 or more, or the empty text (the setting's default).
bool IsCount(const HCString& prmText)
{
    const std::wstring& text = prmText.str();
    for (wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
        {
            return false;
        }
    }
    // At most nine digits are allowed, so 999999999 is the largest count and always fits in an
    // int; a sign or a blank fails.
    return text.size() < 10;
}

[[noreturn]] void RefuseSetting(const wchar_t* prmSection, const wchar_t* prmKey, const HCString& prmValue,
                                const wchar_t* prmWhat)
{
    // For example: [PDClient] RefreshRate="x" is not a whole number of seconds, 0 or more.
    throw PDException(E_FAIL, HCString(L"[") + prmSection + L"] " + prmKey + L"=\"" + prmValue +
                                  L"\" is not " + prmWhat);
}

// The refusal of a configuration file that another user could have written or put in place, or of a
// place that could not be used at all.
[[noreturn]] void Refuse(const HCCheckedFile& prmFile)
{
    HCString reason = HCString::FromUtf8(prmFile.reason);
    // Only the ownership failures get the chmod advice; an unusable place is reported by its
    // reason alone.
    if (prmFile.failure != HCCheckedFile::Failure::Unusable)
    {
        reason += L" (another user could have written it: make the file and its folders yours and writable "
                  L"by you alone, chmod go-w)";
    }
    throw PDException(E_ACCESSDENIED, reason);
}

} // namespace

void OstrelConfiguration::CheckSettings(const HCConfigFile& prmConfig)
{
    struct Number
    {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* what;
    };
    static const Number numbers[] = {
        {L"PDClient", L"RefreshRate", L"a whole number of seconds, 0 or more"},
        {L"PDClient", L"MaxRefreshKanbans", L"a number of kanbans, 0 or more"},
        {L"DatabaseConnection", L"NetListRefreshRate", L"a whole number of seconds, 0 or more"},
        {L"DatabaseConnection", L"NetListTimeOut", L"a whole number of milliseconds, 0 or more"},
        {L"ErrorLogging", L"Level", L"a log level, 0 or more"},
        {L"ErrorLogging", L"MaxSizeKB", L"a whole number of kilobytes, 0 or more"},
        {L"TimeHorizon", L"BackTimeFence", L"a whole number of days, 0 or more"},
        {L"TimeHorizon", L"FrontTimeFence", L"a whole number of days, 0 or more"},
        {L"SchedulerAssistant", L"MaxRequests", L"a number of requests, 0 or more"},
        {L"SchedulerAssistant", L"MaxRequestsPerUser", L"a number of requests, 0 or more"},
        {L"SchedulerAssistant", L"ResultKeepTime", L"a whole number of seconds, 0 or more"},
    };
    for (const Number& number : numbers)
    {
        // The value is read without a default, so an empty value passes IsCount and later takes
        // the reader's default.
        const HCString value = prmConfig.Get(number.section, number.key);
        if (!IsCount(value))
        {
            RefuseSetting(number.section, number.key, value, number.what);
        }
    }
    const HCString date = prmConfig.Get(L"TimeHorizon", L"PDDefaultDate");
    HCDateEx boardDate;
    // An empty date passes; a non-empty one must parse.
    if (!date.empty() && !boardDate.FromString(date))
    {
        RefuseSetting(L"TimeHorizon", L"PDDefaultDate", date, L"a date yyyy/mm/dd");
    }
}

std::vector<OstrelConfigurationPlace> OstrelConfiguration::Places()
{
    HCString drive;
    // DEVDRIVE, when set, is put in front of the development folder. Its trailing separators are
    // stripped so that the join gives a single separator, and an unset variable leaves the
    // development folder as written.
    if (const char* value = std::getenv("DEVDRIVE"))
    {
        drive = HCString::FromUtf8(value);
        while (!drive.empty() && drive[drive.length() - 1] == HCPath::separator)
        {
            drive.Remove(drive.length() - 1);
        }
    }
    const HCString development = drive + kDevelopmentFolder;
    const HCString program = WithSeparator(HCPath::GetProgramDirectory());
    // The order decides which file wins: the development file before the working folder's, and
    // that before the program directory's. The working folder entry is the one with an empty
    // folder.
    return {
        {development + kFileName, development},
        {kFileName, HCString()},
        {program + kFileName, program},
    };
}

std::shared_ptr<HCConfigFile> OstrelConfiguration::Find(HCString& prmFolder)
{
    // A place that is another user's (their folder or link on the way) or that cannot be used (a
    // name too long, a working folder that was removed) is passed over, so that it hides no
    // configuration of the user's own at a later place; it is named when no place has one.
    HCCheckedFile passedOver;
    for (const OstrelConfigurationPlace& place : Places())
    {
        std::string bytes;
        HCCheckedFile file = HCOwnFile::ReadWhole(place.file.ToUtf8(), "the configuration file", &bytes);
        switch (file.failure)
        {
        case HCCheckedFile::Failure::None:
            break;
        case HCCheckedFile::Failure::Missing:
            continue;
        case HCCheckedFile::Failure::OthersPlace:
        case HCCheckedFile::Failure::Unusable:
            // Only the first passed-over place is kept, and that is the one named if no place has
            // a file.
            if (passedOver.reason.empty())
                passedOver = std::move(file);
            continue;
        case HCCheckedFile::Failure::Refused:
            // A refused file stops the search at once, and later places are not tried.
            Refuse(file);
        }
        // The working folder's file keeps its relative name: what lies beside it is taken from the
        // working folder itself again, never from a text that names it.
        const bool inWorkingFolder = place.folder.empty();
        auto config = std::make_shared<HCConfigFile>();
        // The file has already been read whole into bytes, so loading works from those bytes.
        config->LoadFromBytes(std::move(bytes), inWorkingFolder ? place.file : HCString::FromUtf8(file.path));
        // prmFolder ends with a separator, or is empty for the working folder.
        prmFolder = inWorkingFolder ? HCString() : WithSeparator(HCPath::GetDirectory(config->GetPath()));
        return config;
    }
    if (!passedOver.reason.empty())
        Refuse(passedOver);
    // This is logged only when no place had a file and none was passed over.
    PDTimer().LogElapsed(L"File Not Found error from InitDBConnection Function in OstrelManager", 2, true);
    throw PDException(PD_E_NO_CONFIGURATION, kFileName);
}

void OstrelConfiguration::ApplySettings(const HCConfigFile& prmConfig, PDDatabase& prmDatabase)
{
    const int clientRate = Number(prmConfig, L"PDClient", L"RefreshRate", L"2");
    // A configured 0 is taken as the default too, so the client rate is never 0 and falls back to
    // 2 seconds.
    prmDatabase.SetClientRefreshRate(clientRate == 0 ? 2 : clientRate);
    const int netListRate = Number(prmConfig, L"DatabaseConnection", L"NetListRefreshRate", L"300");
    prmDatabase.SetNetListRefreshRate(netListRate == 0 ? 300 : netListRate);
    // Here 0 is kept as given.
    prmDatabase.SetNetListTimeOut(Number(prmConfig, L"DatabaseConnection", L"NetListTimeOut", L"0"));
}

OstrelSchedulerAssistant::Bounds OstrelConfiguration::AssistantBounds(const HCConfigFile& prmConfig)
{
    OstrelSchedulerAssistant::Bounds bounds;
    const auto take = [&](const wchar_t* prmKey, auto& prmValue)
    {
        const int value = Number(prmConfig, L"SchedulerAssistant", prmKey, L"0");
        // Only positive values replace the Bounds defaults, and the cast gives each field its own
        // type.
        if (value > 0)
            prmValue = static_cast<std::remove_reference_t<decltype(prmValue)>>(value);
    };
    take(L"MaxRequests", bounds.requests);
    take(L"MaxRequestsPerUser", bounds.requestsPerUser);
    int keep = 0;
    // ResultKeepTime is read into an int first because keep is a duration; it is then converted to
    // seconds.
    take(L"ResultKeepTime", keep);
    if (keep > 0)
        bounds.keep = std::chrono::seconds(keep);
    return bounds;
}

std::size_t OstrelConfiguration::MostRefreshKanbans(const HCConfigFile& prmConfig)
{
    const int most = Number(prmConfig, L"PDClient", L"MaxRefreshKanbans", L"0");
    // A 0 or an absent entry means the built-in 100000, not zero kanbans.
    return most > 0 ? static_cast<std::size_t>(most) : OstrelArguments::theMostRefreshKanbans;
}

void OstrelConfiguration::ApplyBoardDate(const HCConfigFile& prmConfig)
{
    const HCString text = prmConfig.Get(L"TimeHorizon", L"PDDefaultDate");
    HCDateEx date;
    // An invalid date is silently ignored here; CheckSettings is what reports it.
    if (!text.empty() && date.FromString(text))
    {
        SetCurrentDate(date);
    }
}

int OstrelConfiguration::LogLevel(const HCConfigFile& prmConfig)
{
    return Number(prmConfig, L"ErrorLogging", L"Level", L"0");
}

uint64_t OstrelConfiguration::LogLimitBytes(const HCConfigFile& prmConfig)
{
    const int kilobytes = Number(prmConfig, L"ErrorLogging", L"MaxSizeKB", L"0");
    // The product is computed in 64 bits, so 999999999 KB gives about 1 TB without overflow.
    return kilobytes > 0 ? static_cast<uint64_t>(kilobytes) * 1024 : OstrelLog::theDefaultLimitBytes;
}
