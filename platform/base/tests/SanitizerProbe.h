#pragma once
// For the tests that show what a sanitizer run reports: a small program of the test's own, run
// with the options and suppressions the test itself runs under (those of make test-asan and make
// test-tsan), its reports on its standard error instead of the run's report folder.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

struct SanitizerProbeRun
{
    int Status = -1;
    std::string Output;
};

// The run's options in prmVariable (TSAN_OPTIONS, LSAN_OPTIONS) name a suppressions file.
inline bool RunGivesSuppressions(const char* prmVariable)
{
    const char* options = std::getenv(prmVariable);
    return options != nullptr && std::string(options).find("suppressions=") != std::string::npos;
}

// prmProgram prmMode, its standard output and error together.
inline SanitizerProbeRun RunSanitizerProbe(const std::string& prmProgram, const std::string& prmMode)
{
    std::string command;
    for (const char* variable : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"})
    {
        const char* options = std::getenv(variable);
        command += std::string(variable) + "='" + (options != nullptr ? options : "") + " log_path=stderr' ";
    }
    command += "'" + prmProgram + "' " + prmMode + " 2>&1";
    SanitizerProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    {
        run.Output.append(buffer.data(), read);
    }
    run.Status = pclose(pipe);
    return run;
}
