/*
 * Builds the help page's address from percent-encoded values. It starts the launcher as a child
 * process, with the folder as its working directory and the address as its only argument. Once a
 * test hook is set, the hook receives the command instead of a spawn.
 */
#include "framework/KVHelpLauncher_UNT.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
// A function-local static, so the hook exists before any caller uses it; an empty function means
// the real spawn is used.
std::function<bool(const THelpCommand&)>& TestLauncher()
{
    static std::function<bool(const THelpCommand&)> launcher;
    return launcher;
}
} // namespace

String PercentEncode(const String& Value)
{
    static const char* const hex = "0123456789ABCDEF";
    String out;
    // Encodes UTF-8 bytes, not UTF-16 units. For example, "a b" becomes "a%20b" and "é" becomes
    // "%C3%A9"; letters, digits and - . _ ~ pass unchanged.
    for (const unsigned char byte : StringToUtf8(Value))
    {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved)
        {
            out += static_cast<wchar_t>(byte);
        }
        else
        {
            out += L'%';
            out += static_cast<wchar_t>(hex[byte >> 4]);
            out += static_cast<wchar_t>(hex[byte & 0xF]);
        }
    }
    return out;
}

THelpCommand MakeHelpCommand(const String& Folder, const String& HelpServer, const String& HelpSessionID,
                             const String& Context, const String& UserName, const String& UserLanguage,
                             const String& HelpVersion)
{
    THelpCommand command;
    command.Folder = Folder;
    command.Program = Folder + L"Webhelm";
    command.Url =
        String(L"http://") + HelpServer + L"/servlet/com.tovani.qrn.manuvo.servlet.HtmlServlet?helpid=" +
        PercentEncode(HelpSessionID + Context) + L"&userid=" + PercentEncode(UserName) + L"&language=" +
        PercentEncode(UserLanguage) + L"&version=" + PercentEncode(HelpVersion) + L"&manuvolight=true";
    return command;
}

bool LaunchHelp(const THelpCommand& Command)
{
    if (TestLauncher())
    {
        return TestLauncher()(Command);
    }
    const std::string program = StringToUtf8(Command.Program);
    const std::string url = StringToUtf8(Command.Url);
    const std::string folder = StringToUtf8(Command.Folder);
    // argv ends with a null entry, and its pointers point into the std::string locals, which
    // outlive the spawn call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory only in the child, so the client's own working folder stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child was started.
    if (failed != 0)
    {
        return false;
    }
    // The launcher ends at once; reap it so that no zombie stays behind.
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

void SetHelpLauncherForTesting(std::function<bool(const THelpCommand&)> Launcher)
{
    TestLauncher() = std::move(Launcher);
}
