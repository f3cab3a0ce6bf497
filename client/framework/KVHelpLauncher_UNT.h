#pragma once
// The context-help launcher: "Webhelm" beside the program, started with the help page's address as
// its one argument. The address is built here; the values in its query are percent-encoded, so no
// user name or server value can change what the address or the command means.
#include "vcl/rtl/VclString.h"

#include <functional>

struct THelpCommand
{
    String Program; // full path of the launcher
    String Folder;  // its working folder
    String Url;     // its one argument
};

String PercentEncode(const String& Value);

// Folder is the program's folder with its trailing delimiter.
THelpCommand MakeHelpCommand(const String& Folder, const String& HelpServer, const String& HelpSessionID,
                             const String& Context, const String& UserName, const String& UserLanguage,
                             const String& HelpVersion);

// Starts the launcher without a shell and does not wait for it; false when it could not be started.
bool LaunchHelp(const THelpCommand& Command);
// Tests see the command instead of starting it; null restores the real start.
void SetHelpLauncherForTesting(std::function<bool(const THelpCommand&)> Launcher);
