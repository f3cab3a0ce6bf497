/*
 * Each class changes one process-wide setting in its constructor and puts it back, or clears it,
 * in its destructor, so settings held as members or locals are undone in reverse order. None can
 * be copied, since a copy would undo the setting twice.
 */
#pragma once
// Scoped settings for client tests: a fixed clock, a command line, a temporary current folder and
// display format settings, each restored when the scope ends.
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/Program.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

class FixedClock
{
public:
    explicit FixedClock(TDateTime prmNow) : now_(prmNow)
    {
        // The hook reads now_ through this, so Set changes every later reading, and the object
        // must stay in place while the hook is installed.
        SetNowForTesting([this] { return now_; });
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    ~FixedClock() { SetNowForTesting(nullptr); }

    void Set(TDateTime prmNow) { now_ = prmNow; }

private:
    TDateTime now_;
};

class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(const std::vector<String>& prmParameters)
    {
        // ParamStr(0) is left out: only parameters 1 to ParamCount are saved and later restored.
        for (int i = 1; i <= ParamCount(); ++i)
        {
            saved_.push_back(ParamStr(i));
        }
        SetCommandLine(prmParameters);
    }
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;
    ~ScopedCommandLine() { SetCommandLine(saved_); }

private:
    std::vector<String> saved_;
};

// A fresh folder made the current one; removed, and the previous folder restored, at the end.
class TemporaryCurrentFolder
{
public:
    TemporaryCurrentFolder()
    {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-cwd-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the writable buffer of pattern then holds the
        // new folder's real name.
        if (mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    TemporaryCurrentFolder(const TemporaryCurrentFolder&) = delete;
    TemporaryCurrentFolder& operator=(const TemporaryCurrentFolder&) = delete;
    ~TemporaryCurrentFolder()
    {
        std::error_code ignored;
        // The folder is left before it is removed; errors are ignored so the destructor never
        // throws.
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

class ScopedFormatSettings
{
public:
    // A copy of the settings as they were, taken before they are replaced.
    explicit ScopedFormatSettings(const TFormatSettings& prmSettings) : saved_(FormatSettings())
    {
        FormatSettings() = prmSettings;
    }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;
    ~ScopedFormatSettings() { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};
