/*
 * Keeps the command line parameters in one lazily filled record and answers path and file
 * questions for the running process. Parameters are read once from the process's own NUL-separated
 * argument list unless SetCommandLine stored them first; after either, the record is marked set
 * and later calls reuse it. Paths are split at the last "/", and file calls pass UTF-8 to the
 * system.
 */
#include "vcl/rtl/Program.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct CommandLine
{
    bool Set = false;
    std::vector<String> Parameters; // without the program name
};

CommandLine& TheCommandLine()
{
    // A function-local static, so the record exists on first use and is shared by every caller.
    static CommandLine commandLine;
    return commandLine;
}

const std::vector<String>& Parameters()
{
    CommandLine& line = TheCommandLine();
    if (!line.Set)
    {
        // The file holds each argument followed by a NUL byte, the program name first.
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<String> all;
        std::size_t start = 0;
        while (start < bytes.size())
        {
            std::size_t end = bytes.find('\0', start);
            // The last argument may lack a closing NUL; it then runs to the end of the bytes.
            if (end == std::string::npos)
            {
                end = bytes.size();
            }
            all.push_back(Utf8ToString(bytes.substr(start, end - start)));
            start = end + 1;
        }
        if (!all.empty())
        {
            // Drops the program name, so Parameters()[0] is what ParamStr(1) returns.
            all.erase(all.begin());
        }
        line.Parameters = std::move(all);
        line.Set = true;
    }
    return line.Parameters;
}
} // namespace

int ParamCount()
{
    return static_cast<int>(Parameters().size());
}

String ParamStr(int prmIndex)
{
    if (prmIndex == 0)
    {
        return ProgramFile();
    }
    const std::vector<String>& parameters = Parameters();
    // The index is one-based past the program file: with 2 parameters, ParamStr(2) reads
    // parameters[1] and ParamStr(3) gives an empty text.
    if (prmIndex < 0 || prmIndex > static_cast<int>(parameters.size()))
    {
        return String();
    }
    return parameters[static_cast<std::size_t>(prmIndex - 1)];
}

bool HasParam(std::wstring_view prmParameter)
{
    const std::vector<String>& parameters = Parameters();
    return std::find(parameters.begin(), parameters.end(), prmParameter) != parameters.end();
}

void SetCommandLine(const std::vector<String>& prmParameters)
{
    TheCommandLine().Parameters = prmParameters;
    TheCommandLine().Set = true;
}

void SetCommandLine(int prmArgc, char** prmArgv)
{
    std::vector<String> parameters;
    for (int i = 1; i < prmArgc; ++i)
    {
        parameters.push_back(Utf8ToString(prmArgv[i]));
    }
    SetCommandLine(parameters);
}

String ProgramFile()
{
    char buffer[4096];
    // readlink adds no terminating NUL, so the returned length bounds the copy; at most 4095 bytes
    // are read.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
    {
        return String();
    }
    return Utf8ToString(std::string(buffer, static_cast<std::size_t>(length)));
}

String ProgramFolder()
{
    return ExtractFilePath(ProgramFile());
}

String ExtractFilePath(const String& prmFileName)
{
    const std::size_t slash = prmFileName.rfind(L'/');
    // Keeps the slash: "/opt/app/run" gives "/opt/app/".
    return slash == String::npos ? String() : prmFileName.substr(0, slash + 1);
}

String ExtractFileName(const String& prmFileName)
{
    const std::size_t slash = prmFileName.rfind(L'/');
    return slash == String::npos ? prmFileName : prmFileName.substr(slash + 1);
}

String IncludeTrailingPathDelimiter(const String& prmPath)
{
    // An empty path becomes "/".
    return !prmPath.empty() && prmPath.back() == L'/' ? prmPath : prmPath + L"/";
}

bool FileExists(const String& prmFileName)
{
    struct stat info
    {
    };
    return !prmFileName.empty() && stat(StringToUtf8(prmFileName).c_str(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

bool DeleteFile(const String& prmFileName)
{
    return !prmFileName.empty() && unlink(StringToUtf8(prmFileName).c_str()) == 0;
}

String GetCurrentDir()
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
    {
        return String();
    }
    return Utf8ToString(buffer);
}
