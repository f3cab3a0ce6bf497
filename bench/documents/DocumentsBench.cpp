// The board documents of a generated plant, called as the call frame runs them (under the lock of
// their kind), each beside the time to write a text of the same bytes from a prepared list of its
// lines in the same run: a document should take at most twice as long as that bare writing.
#include "BenchCommandLine.h"
#include "BenchTiming.h"
#include "GeneratedPlant.h"

#include "program/OstrelCellLeaderBoard.h"
#include "program/OstrelLevelingBoard.h"
#include "program/OstrelStatusBoard.h"

#include "model/PDDBLock.h"
#include "model/PDDatabase.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDIterator.h"
#include "model/PDProductionCell.h"

#include "base/Utf.h"
#include "com/Bstr.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int cells = 100;
constexpr int kanbans = 200000;
// Each time is the best of repeated runs: at least this many, and on until this long has passed.
constexpr int leastRuns = 3;
double leastSeconds = 0.5;
// Only the documents whose name starts so are measured (all when empty), e.g. to profile one alone.
std::string only;

// The best time of one run of the work, in seconds.
double Best(const std::function<void()>& prmWork)
{
    return BestSeconds(leastRuns, leastSeconds, prmWork);
}

// The document's lines, each with its line end.
std::vector<std::u16string> Lines(std::u16string_view prmText)
{
    std::vector<std::u16string> lines;
    std::size_t from = 0;
    while (from < prmText.size())
    {
        std::size_t end = prmText.find(u'\n', from);
        end = end == std::u16string_view::npos ? prmText.size() : end + 1;
        lines.emplace_back(prmText.substr(from, end - from));
        from = end;
    }
    return lines;
}

// The bare writing: the lines appended to one text of the same characters (UTF-16, as the documents
// are written), as a writer that knows its lines would. The
// text grows as it is written, as the documents' first writing does; with prmReserved it takes its
// whole room at once, as a writer that knows the length beforehand would (a stricter floor, shown
// beside the ratio: a document's writer takes the room of its kind's last document).
double BareWrite(std::u16string_view prmDocument, bool prmReserved)
{
    const std::vector<std::u16string> lines = Lines(prmDocument);
    std::size_t length = 0;
    const double seconds = Best(
        [&]
        {
            std::u16string text;
            if (prmReserved)
                text.reserve(prmDocument.size());
            for (const std::u16string& line : lines)
                text += line;
            length = text.size();
        });
    if (length != prmDocument.size())
        std::printf("(the bare text has %zu characters, the document %zu)\n", length, prmDocument.size());
    return seconds;
}

bool failed = false;

// Runs the document once to see it work, then times it beside the bare writing of its text.
// Each document has its own target ratio, printed beside it ("!" when above).
void Measure(const char* prmWhat, double prmTarget, const std::function<HRESULT(BStr&)>& prmGenerate)
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    BStr answer;
    try
    {
        const HRESULT result = prmGenerate(answer);
        if (result == E_NOTIMPL)
        {
            std::printf("%-36s not built yet (E_NOTIMPL)\n", prmWhat);
            return;
        }
        if (FAILED(result))
        {
            std::printf("%-36s failed: 0x%08X\n", prmWhat, static_cast<unsigned>(result));
            failed = true;
            return;
        }
        const std::u16string_view document(answer.get(), answer.Length());
        const double generate = Best(
            [&]
            {
                BStr xml;
                prmGenerate(xml);
            });
        const double bare = BareWrite(document, false);
        const double reserved = BareWrite(document, true);
        const std::size_t lines =
            static_cast<std::size_t>(std::count(document.begin(), document.end(), u'\n'));
        std::printf("%-36s %9.3f ms  bare %8.3f ms  ratio %7.2f (target %.0f)%s  reserved %8.3f ms  ratio "
                    "%5.2f  (%zu "
                    "lines, %.1f MB UTF-8)\n",
                    prmWhat, generate * 1e3, bare * 1e3, generate / bare, prmTarget,
                    generate / bare > prmTarget ? " !" : "", reserved * 1e3, generate / reserved, lines,
                    static_cast<double>(WideToUtf8(answer.ToWide()).size()) / (1024.0 * 1024.0));
    }
    catch (const PDException& error)
    {
        std::printf("%-36s failed: 0x%08X %s\n", prmWhat, static_cast<unsigned>(error.GetCode()),
                    error.GetText().ToUtf8().c_str());
        failed = true;
    }
}
} // namespace

// bench_documents [name start [seconds]]: the documents whose name starts so, each timed for at
// least that long; a long time gives a profiler enough of one document's writing.
int main(int argc, char** argv)
{
    ReadMeasureFilter(argc, argv, only, leastSeconds);
    KeepFreedHeap();
    const GeneratedPlant generated(cells, kanbans);
    const Clock::time_point loadStart = Clock::now();
    const std::unique_ptr<PDOLEDBDatabase> databaseP = generated.Load();
    PDDatabase& database = *databaseP;
    std::printf("loaded in %.2f s\n", std::chrono::duration<double>(Clock::now() - loadStart).count());

    HCDateEx day;
    GetCurrentDate(day);
    PDProductionCell* cellP = LargestCell(database);
    const HCString cellId = cellP->GetCellId();
    std::printf("largest cell %s: %zu production kanbans, %u schedules; board date %s\n",
                cellId.ToUtf8().c_str(), cellP->GetProductionKanbanPV().size(), cellP->GetNbCSchedule(),
                generated.GetBoardDate().c_str());
    std::printf("best of at least %d runs and %.1f s each; \"!\" marks a ratio above its target\n", leastRuns,
                leastSeconds);

    Measure("Cell Leader Board, largest cell", 2,
            [&](BStr& prmXml)
            {
                PDDBLock lock(&database, PD_UPDATE);
                return OstrelCellLeaderBoard::Generate(database, cellId, day, prmXml);
            });
    for (const int horizon : {7, 30})
    {
        const std::string what = "Production Leveling Board, " + std::to_string(horizon) + " days";
        Measure(what.c_str(), 2,
                [&](BStr& prmXml)
                {
                    PDDBLock lock(&database, PD_UPDATE);
                    return OstrelLevelingBoard::Generate(database, cellId, day, horizon, prmXml);
                });
    }
    const std::set<HCString> everySource;
    Measure("Kanban Status Board, replenishment", 2,
            [&](BStr& prmXml)
            {
                PDDBLock lock(&database, PD_READ);
                return OstrelStatusBoard::Generate(database, 1, 15, everySource, 0, prmXml);
            });
    Measure("Kanban Status Board, one-time", 2,
            [&](BStr& prmXml)
            {
                PDDBLock lock(&database, PD_READ);
                return OstrelStatusBoard::Generate(database, 0, 15, everySource, 0, prmXml);
            });
    return failed ? 1 : 0;
}
