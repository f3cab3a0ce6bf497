// bench_scale [--large]
//
// The board server on plants of the plant generator of 20,000 and 200,000 production kanbans in 100
// cells, and with --large also 2,000,000 in 1,000 cells (which needs several GB of memory and a few
// minutes). The server runs as its own process, started and called through the
// real remoting layer as a client calls it.
//
// The figures, each beside its target:
// - the whole plant's status documents (replenishment and one-time kanbans of every source): their
//   size, the time from the call to the whole answer in the caller's hands, and the server's peak
//   memory above what it held before the call, beside the document's size in UTF-8 (at most twice
//   that), and what it still holds once the answer is sent;
// - the command-line caller asked for the replenishment document: its time until it has printed the
//   whole document, and its peak memory above its start (the peak of a caller that only asks for the
//   date), beside the answer's size as it arrives in UTF-16 (at most twice that).
#include "BenchServer.h"
#include "GeneratedPlant.h"
#include "ServerProcess.h"

#include "Generator.h"

#include "base/Utf.h"
#include "com/Bstr.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

constexpr double memoryTarget = 2.0; // times the document's UTF-8 size
constexpr double callerTarget = 2.0; // times the answer's UTF-16 size

struct PlantSize
{
    int cells;
    int kanbans;
};

double Megabytes(double prmBytes)
{
    return prmBytes / (1024.0 * 1024.0);
}

// The length of the text in UTF-8.
double Utf8Bytes(const BStr& prmText)
{
    const char16_t* units = prmText.get();
    const unsigned length = prmText.Length();
    double bytes = 0;
    for (unsigned pos = 0; pos < length; ++pos)
    {
        const char16_t unit = units[pos];
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
    }
    return bytes;
}

// The whole plant's status documents, one call each.
bool WholePlantDocuments(IOstrelManager& prmManager, int prmPid)
{
    struct View
    {
        const char* name;
        int32_t mode;
    };
    bool delivered = true;
    for (const View view : {View{"replenishment", 1}, View{"one-time", 0}})
    {
        const long before = MemoryKib(prmPid, "VmRSS");
        const bool peakKnown = ResetPeakMemory(prmPid);
        const auto start = BenchClock::now();
        BStr document;
        const HRESULT result = prmManager.GenerateKSB(view.mode, 15, nullptr, 0, document.Out());
        const double seconds = SecondsSince(start);
        const long peak = MemoryKib(prmPid, "VmHWM");
        // The server gives the text back once its writer has sent the last of it.
        std::this_thread::sleep_for(500ms);
        const long after = MemoryKib(prmPid, "VmRSS");
        const double transient = static_cast<double>(peak - before) * 1024.0;
        if (SUCCEEDED(result))
        {
            const double utf8 = Utf8Bytes(document);
            const double ratio = transient / utf8;
            std::printf("whole plant, %-14s  %8.1f MB UTF-8, delivered in %6.2f s; server peak %+8.1f MB",
                        view.name, Megabytes(utf8), seconds, Megabytes(transient));
            if (peakKnown)
                std::printf(" = %4.2f x UTF-8 (target <= %.0f)%s", ratio, memoryTarget,
                            ratio > memoryTarget ? " !" : "");
        }
        else
        {
            std::printf("whole plant, %-14s  not delivered (0x%08X %s) after %.2f s; server peak %+8.1f MB !",
                        view.name, static_cast<unsigned>(result),
                        WideToUtf8(BenchServer::TakeDescription()).c_str(), seconds, Megabytes(transient));
            delivered = false;
        }
        if (!peakKnown)
            std::printf(" (the peak since the server started: it could not be reset)");
        std::printf("; kept after the answer %+7.1f MB\n",
                    Megabytes(static_cast<double>(after - before) * 1024.0));
        std::fflush(stdout);
    }
    return delivered;
}

struct CallerRun
{
    bool ok = false;
    double seconds = 0;
    double peakBytes = 0;
};

// The command-line caller with these arguments, its standard output into the file: its wall time
// and its peak resident memory. The peak is read from the process while it runs: what the system
// reports of a child at its end also counts the memory of this process it was started from.
CallerRun RunCaller(const std::vector<std::string>& prmArgs, const std::string& prmOutput)
{
    std::vector<char*> argv = {const_cast<char*>(OSTRELCALL_PROGRAM)};
    for (const std::string& arg : prmArgs)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, prmOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    CallerRun run;
    const auto start = BenchClock::now();
    pid_t child = 0;
    if (posix_spawn(&child, OSTRELCALL_PROGRAM, &actions, nullptr, argv.data(), environ) == 0)
    {
        long peakKib = 0;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            peakKib = std::max(peakKib, MemoryKib(child, "VmHWM"));
            std::this_thread::sleep_for(2ms);
        }
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakBytes = static_cast<double>(peakKib) * 1024.0;
    }
    run.seconds = SecondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The UTF-16 units of the UTF-8 text in the file: one a byte that starts a character, two for one
// of four bytes.
double Utf16BytesOfFile(const std::string& prmFile)
{
    std::ifstream in(prmFile, std::ios::binary);
    std::vector<char> block(1 << 20);
    double units = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
        {
            const auto byte = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
            units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
        }
    }
    return units * 2;
}

// The command-line caller asked for the whole plant's replenishment document: its peak above that of
// a caller that asks for the date alone, beside the answer as it arrives.
bool MeasureCaller(const std::string& prmWork)
{
    const std::string output = prmWork + "/ostrelcall.out";
    const CallerRun start = RunCaller({"GetPDDate"}, output);
    const CallerRun document = RunCaller({"GenerateKSB", "1", "15", "", "0"}, output);
    const double answer = document.ok ? Utf16BytesOfFile(output) : 0;
    std::filesystem::remove(output);
    if (!start.ok || !document.ok || answer == 0)
    {
        std::printf("ostrelcall GenerateKSB 1 15 \"\" 0: failed !\n");
        return false;
    }
    const double ratio = (document.peakBytes - start.peakBytes) / answer;
    std::printf(
        "ostrelcall GenerateKSB 1 15 \"\" 0: answer %.1f MB UTF-16, printed in %.2f s; the caller's peak "
        "%+.1f MB above its start = %4.2f x the answer (target <= %.0f)%s\n",
        Megabytes(answer), document.seconds, Megabytes(document.peakBytes - start.peakBytes), ratio,
        callerTarget, ratio > callerTarget ? " !" : "");
    std::fflush(stdout);
    return true;
}

bool MeasurePlant(const PlantSize& prmSize)
{
    const GeneratedPlant plant(prmSize.cells, prmSize.kanbans);
    BenchServer server;
    // The largest plant's load and its documents take a while.
    RemotingSettings settings;
    settings.start = 60s;
    settings.call = 30min;
    const auto loadStart = BenchClock::now();
    const ComPtr<IOstrelManager> manager = server.StartOn(plant, settings);
    if (!manager)
        return false;
    const double loaded = SecondsSince(loadStart);
    const int pid = ServerProcess(OSTREL_PROGRAM, server.Work());
    if (pid == 0)
    {
        std::fprintf(stderr, "cannot find the server's process\n");
        server.TearDown();
        return false;
    }
    std::printf("plant of %d production kanbans: server loaded it in %.2f s and holds %.1f MB\n",
                prmSize.kanbans, loaded, static_cast<double>(MemoryKib(pid, "VmRSS")) / 1024.0);
    std::fflush(stdout);

    const bool delivered = WholePlantDocuments(*manager.get(), pid) && MeasureCaller(server.Work());

    server.TearDown();
    return delivered;
}
} // namespace

int main(int argc, char** argv)
{
    bool large = false;
    for (int arg = 1; arg < argc; ++arg)
    {
        if (std::strcmp(argv[arg], "--large") == 0)
            large = true;
        else
        {
            std::fprintf(stderr, "usage: bench_scale [--large]\n");
            return 2;
        }
    }
    bool ok = MeasurePlant({100, 20000});
    ok = MeasurePlant({100, 200000}) && ok;
    if (large)
        ok = MeasurePlant({1000, 2000000}) && ok;
    return ok ? 0 : 1;
}
