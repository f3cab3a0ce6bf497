// bench_scale [--large]
//
// The board server on plants of the plant generator as large as plants come: 200,000 production
// kanbans in 100 cells, and with --large also 2,000,000 in 1,000 cells (which needs several GB of
// memory and a few minutes). The server runs as its own process, started and called through the
// real remoting layer as a client calls it.
//
// The figures, each beside its target:
// - the whole plant's status documents (replenishment and one-time kanbans of every source): their
//   size, the time from the call to the whole answer in the caller's hands, and the server's peak
//   memory above what it held before the call, beside the document's size in UTF-8 (at most twice
//   that), and what it still holds once the answer is sent.
#include "BenchServer.h"
#include "GeneratedPlant.h"
#include "ServerProcess.h"

#include "Generator.h"

#include "base/Utf.h"
#include "com/Bstr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

constexpr double memoryTarget = 2.0; // times the document's UTF-8 size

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
    std::printf("server loaded the plant in %.2f s and holds %.1f MB\n", loaded,
                static_cast<double>(MemoryKib(pid, "VmRSS")) / 1024.0);
    std::fflush(stdout);

    const bool delivered = WholePlantDocuments(*manager.get(), pid);
    // One cell's status documents and the status-board poll are measured on the same server.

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
    bool ok = MeasurePlant({100, 200000});
    if (large)
        ok = MeasurePlant({1000, 2000000}) && ok;
    return ok ? 0 : 1;
}
