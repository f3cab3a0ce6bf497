#pragma once
// The configuration file "Ostrel.ini": where the server looks for it, and the settings the
// connection set-up takes from it.

#include "program/OstrelSchedulerAssistant.h"

#include "halcyn/HCConfigFile.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <memory>
#include <vector>

class PDDatabase;

struct OstrelConfigurationPlace
{
    HCString file;
    // The folder the files beside the configuration are taken from ("PDLog.txt"): the empty text
    // for the working folder (taken from the working folder itself), else a folder ending in "/".
    // Find gives the folder it found the file in, absolute, or the empty text for the working folder.
    HCString folder;
};

class OstrelConfiguration
{
public:
    // In order: the development folder under $DEVDRIVE (a folder prefix; the file system's root
    // when unset), the working folder, the program's folder.
    static std::vector<OstrelConfigurationPlace> Places();

    // The first place that has the file, read once from the file that was checked (HCOwnFile);
    // prmFolder is its folder (as the place gives it), where the files beside it are. None:
    // PDException 0x800C0113 "Ostrel.ini". A file that another user could have written or put there,
    // at a place of the user's own, is not read and no later place is tried: PDException
    // E_ACCESSDENIED naming the file (or its folder) and why. A place that is another user's (their
    // folder or link on the way) or that cannot be used (a name too long, a working folder that was
    // removed) is passed over; when no later place has a file, the first such is the refusal.
    static std::shared_ptr<HCConfigFile> Find(HCString& prmFolder);

    // Every number and date the connection set-up reads is refused when it does not read as one:
    // PDException E_FAIL naming the section, the key and the value, before anything is set up, so
    // that a typing error never quietly loads a different plant (no calendar lines, another day).
    static void CheckSettings(const HCConfigFile& prmConfig);
    // [PDClient] RefreshRate (0 or missing: 2), [DatabaseConnection] NetListRefreshRate (0: 300) and
    // NetListTimeOut (milliseconds, 0: no limit) into the database.
    static void ApplySettings(const HCConfigFile& prmConfig, PDDatabase& prmDatabase);
    // [SchedulerAssistant] MaxRequests (0 or missing: 16) and MaxRequestsPerUser (0 or missing: 4),
    // the requests open at once, and ResultKeepTime (seconds, 0 or missing: 300), how long a
    // finished request's result waits to be collected.
    static OstrelSchedulerAssistant::Bounds AssistantBounds(const HCConfigFile& prmConfig);
    // [PDClient] MaxRefreshKanbans (0 or missing: OstrelArguments::theMostRefreshKanbans), the most
    // kanbans one refresh check of the Kanban Dependencies Board may name.
    static std::size_t MostRefreshKanbans(const HCConfigFile& prmConfig);
    // [TimeHorizon] PDDefaultDate, when it reads as "yyyy/mm/dd", fixes the board date.
    static void ApplyBoardDate(const HCConfigFile& prmConfig);
    // [ErrorLogging] Level.
    static int LogLevel(const HCConfigFile& prmConfig);
    // [ErrorLogging] MaxSizeKB (0 or missing: 10240), the size in kilobytes at which the log turns
    // over; in bytes.
    static uint64_t LogLimitBytes(const HCConfigFile& prmConfig);
};
