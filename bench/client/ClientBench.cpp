// The board windows of the client on a generated plant, each from the server's answer to the window
// ready to use (loaded, shown and painted), both opened anew and refreshed in a window already open, beside
// fetching and parsing the same documents with the XML library alone in the same run: a window should take at
// most three times that floor. The server runs in this process and is reached through the client's own
// automation calls; the time spent inside its calls is taken out of the window's time. Then each window
// is left alone for 10 s with its timers running (the clock, the server polls): its share of one core
// then should be at most 1 %. Last, the Cell Leader and Production Leveling Boards opened with the
// window's calls made on the window thread itself beside the same through the worker.
//
// Then, in a process of its own, the Kanban Status Board of the whole plant of 200,000 production
// kanbans the same way, and for both plants the longest time the window thread was away from its
// event loop from the press that opens the board until it was drawn.
//
// Both there and in "bench_client --status-board-of 2000000", the status board of a plant of two
// million kanbans, the memory an opening takes beside the document's size. The two-million run
// measures the opening only, each figure the best of one run; it runs for many minutes and takes
// several GB, so it is not part of make bench.
#include "BenchCommandLine.h"
#include "GeneratedPlant.h"
#include "TimedServer.h"

#include "program/OstrelManager.h"

#include "model/PDDBLock.h"
#include "model/PDParallel.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"

#include "halcyn/HMMemoryPool.h"

#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "framework/KVClient_FRM.h"
#include "program/KVClassFactories_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/GuiTestSupport.h"

#include "com/Bstr.h"
#include "com/Utf.h"
#include "vcl/controls/TTimer.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/PlatformNotices.h"
#include "vcl/rtl/SysExceptions.h"

#include <pugixml.hpp>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int cells = 100;
constexpr int kanbans = 20000; // production kanbans; the plant has about 6,400 supplier kanbans with them
// The plant whose whole status board is opened in a process of its own.
constexpr int largeKanbans = 200000;
constexpr char largeOption[] = "--status-board-of";
constexpr double target = 3;
// An idle window's share of one core, in per cent, over this long.
constexpr double idleTarget = 1;
constexpr int idleSeconds = 10;
// The best of this many such spells, as the times are the best of several runs: what else runs on
// the machine only ever adds.
constexpr int idleSpells = 2;
// A board opened with the window's calls on the worker takes at most this many times the same with
// them on the window thread; the best of this many interleaved pairs of openings.
constexpr double callTarget = 1.1;
constexpr int callPairs = 10;
// A window answers while it loads when its messages are taken at least this often.
constexpr double answerTarget = 0.2;
// Each time is the best of repeated runs: at least this many, and on until this long has passed.
int leastRuns = 3;
double leastSeconds = 2;
// The client's peak above the process as the answer arrives, less what the open window keeps, in
// document sizes (UTF-8).
constexpr double memoryTarget = 4;
// Only the windows whose name starts so are measured (all when empty), e.g. to profile one alone.
std::string only;
bool failed = false;

double Seconds(Clock::time_point prmFrom)
{
    return std::chrono::duration<double>(Clock::now() - prmFrom).count();
}

// The floor: the documents' texts taken out of the answers (as the server hands them over) into
// UTF-8 and parsed by the XML library, as the client's document object parses them.
double ParseSeconds(const std::vector<std::string>& prmDocuments)
{
    std::vector<BStr> answers;
    for (const std::string& document : prmDocuments)
        answers.emplace_back().Attach(SysAllocUtf8(document));
    const Clock::time_point start = Clock::now();
    for (const BStr& answer : answers)
    {
        const std::string utf8 = BstrToUtf8(answer.get());
        pugi::xml_document document;
        if (!document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        {
            std::printf("(a document does not parse)\n");
        }
    }
    return Seconds(start);
}

struct Run
{
    double client = 1e300;
    double floor = 1e300;
};

// Times the work (opening a window, or loading it again) repeatedly: the client's share is the
// work's time less the time inside the server's calls. A first run, not counted, warms both sides
// (the heap, the caches, the fonts); then each run parses the floor twice right before the work, so
// that both sides meet the heap and the machine in the same state, and the best of each is kept.
void Measure(const char* prmWhat, TimedServer& prmServer, const std::function<void()>& prmWork,
             const std::function<void()>& prmAfter = {})
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    Run best;
    double total = 0;
    std::size_t documents = 0;
    std::size_t bytes = 0;
    try
    {
        std::vector<std::string> texts;
        for (int run = -1; run < leastRuns || total < leastSeconds; ++run)
        {
            if (run >= 0)
            {
                for (int parse = 0; parse < 2; ++parse)
                    best.floor = std::min(best.floor, ParseSeconds(texts));
            }
            prmServer.Reset();
            const Clock::time_point start = Clock::now();
            prmWork();
            Application->ProcessMessages();
            const double seconds = Seconds(start);
            if (run >= 0)
            {
                total += seconds;
                best.client = std::min(best.client, seconds - prmServer.ServerSeconds());
            }
            else
            {
                texts = prmServer.TakeDocuments();
                documents = texts.size();
                for (const std::string& document : texts)
                    bytes += document.size();
            }
            if (prmAfter)
                prmAfter();
        }
    }
    catch (const Exception& error)
    {
        std::printf("%-44s failed: %s\n", prmWhat, StringToUtf8(error.Message()).c_str());
        failed = true;
        return;
    }
    if (documents == 0)
    {
        std::printf("%-44s failed: no document came\n", prmWhat);
        failed = true;
        return;
    }
    const double ratio = best.client / best.floor;
    std::printf("%-44s %9.1f ms  floor %8.1f ms  ratio %7.2f (target <= %.0f)%s  (%zu documents, %.1f MB "
                "UTF-8)\n",
                prmWhat, best.client * 1e3, best.floor * 1e3, ratio, target, ratio > target ? " !" : "",
                documents, static_cast<double>(bytes) / (1024.0 * 1024.0));
}

// Handles messages, waiting for them, for that long.
void RunFor(int prmMilliseconds)
{
    bool done = false;
    TTimer end(nullptr);
    end.SetInterval(prmMilliseconds);
    end.OnTimer = [&](TObject*) { done = true; };
    end.SetEnabled(true);
    while (!done)
        Application->HandleMessage();
}

// The open window left alone with its timers running, once what its opening started has run (its
// drawing, its first poll): the process's CPU time less the server's in its calls (a real client's
// server runs elsewhere) over the wall time, as a share of one core; the best of a few spells.
void MeasureIdle(const std::string& prmWhat, TimedServer& prmServer)
{
    const std::string what = prmWhat + ", idle";
    if (what.rfind(only, 0) != 0)
        return;
    RunFor(3000);
    // The server answers on the calling thread meanwhile, so that all its work is inside its calls.
    const unsigned threads = PDParallel::GetThreads();
    PDParallel::SetThreads(1);
    double share = 1e300;
    for (int spell = 0; spell < idleSpells; ++spell)
    {
        prmServer.Reset();
        const double cpu = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        RunFor(idleSeconds * 1000);
        share = std::min(share,
                         100 * (ProcessCpuSeconds() - cpu - prmServer.ServerCpuSeconds()) / Seconds(start));
    }
    PDParallel::SetThreads(threads);
    std::printf("%-44s %9.2f %% of one core  (best of %d x %d s; target <= %.0f %%)%s\n", what.c_str(), share,
                idleSpells, idleSeconds, idleTarget, share > idleTarget ? " !" : "");
}

// What the user sees while the window opens: the longest time the window thread is away from its
// event loop, from the press that opens the window (a posted call, as a click comes) until the window
// is drawn. A timer that fires every few milliseconds counts the gaps between its ticks.
void MeasureAnswering(const char* prmWhat, const std::function<void()>& prmOpen)
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    Clock::time_point last = Clock::now();
    double longest = 0;
    timer.OnTimer = [&](TObject*)
    {
        longest = std::max(longest, Seconds(last));
        last = Clock::now();
    };
    timer.SetEnabled(true);
    bool opened = false;
    Application->Post(
        [&]
        {
            prmOpen();
            opened = true;
        });
    last = Clock::now();
    while (!opened)
        Application->HandleMessage();
    Application->ProcessMessages(); // the drawing
    longest = std::max(longest, Seconds(last));
    timer.SetEnabled(false);
    std::printf(
        "%-44s the window did not answer for %.2f s at most from the press until it was drawn (target "
        "<= %.1f s)%s\n",
        prmWhat, longest, answerTarget, longest > answerTarget ? " !" : "");
}

double Megabytes(std::size_t prmBytes)
{
    return static_cast<double>(prmBytes) / (1024.0 * 1024.0);
}

// One opening of the window and its closing, for the memory they take: the process's peak while
// the server builds and hands over the answer, above the process before the call; the client's
// peak above the process as the answer arrived (the answer in hand), beside the document's size;
// what the open window keeps; and what is left in use once it is closed.
void MeasureMemory(const char* prmWhat, TimedServer& prmServer, const std::function<void()>& prmOpen,
                   const std::function<void()>& prmClose)
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    prmServer.Reset();
    Application->ProcessMessages();
    const std::size_t inUse = HMMemoryPool::GetBytesInUse();
    ResetPeakMemory();
    const std::size_t before = ResidentBytes();
    prmServer.SetMarkAnswers(true);
    const Clock::time_point start = Clock::now();
    prmOpen();
    Application->ProcessMessages();
    const double seconds = Seconds(start);
    prmServer.SetMarkAnswers(false);
    const std::size_t clientPeak = PeakResidentBytes() - prmServer.AnswerResidentBytes();
    const std::size_t serverPeak = prmServer.AnswerPeakBytes() - before;
    const double serverSeconds = prmServer.ServerSeconds();
    std::size_t bytes = 0;
    for (const std::string& document : prmServer.TakeDocuments())
        bytes += document.size();
    const std::size_t kept = HMMemoryPool::GetBytesInUse() - inUse;
    prmClose();
    Application->ProcessMessages();
    malloc_trim(0);
    const auto left = static_cast<long long>(HMMemoryPool::GetBytesInUse()) - static_cast<long long>(inUse);
    const auto residentLeft = static_cast<long long>(ResidentBytes()) - static_cast<long long>(before);
    // The target is of what the load takes beside what the window keeps.
    const std::size_t transient = clientPeak > kept ? clientPeak - kept : 0;
    const double ratio =
        static_cast<double>(transient) / static_cast<double>(std::max<std::size_t>(bytes, 1));
    std::printf("%-44s opened in %.1f s (%.1f s in the server); document %.1f MB UTF-8\n", prmWhat, seconds,
                serverSeconds, Megabytes(bytes));
    std::printf(
        "%-44s client's peak %.1f MB above the answer in hand, beside what the window keeps %.2f x the "
        "document (target <= %.0f)%s; "
        "server's peak %.1f MB above the call; the open window keeps %.1f MB in blocks; once closed "
        "%.1f MB in blocks and %.1f MB resident left above the process before the call\n",
        prmWhat, Megabytes(clientPeak), ratio, memoryTarget, ratio > memoryTarget ? " !" : "",
        Megabytes(serverPeak), Megabytes(kept), static_cast<double>(left) / (1024.0 * 1024.0),
        static_cast<double>(residentLeft) / (1024.0 * 1024.0));
}

// The Kanban Status Board's Find: from the press until the find dialog is shown and drawn, with
// every kanban of the board in its list (the dialog is then cancelled); the best of a few presses.
void MeasureFindDialog(const char* prmWhat, TKVKanbanStatusBoardForm& prmBoard, int prmPlantKanbans)
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    const double findTarget = prmPlantKanbans > kanbans ? 5 : 1;
    double best = 1e300;
    double total = 0;
    int entries = 0;
    Clock::time_point shown;
    ModalHooks hooks;
    hooks.On(L"TKVFindKanbanForm",
             [&](TForm& prmForm)
             {
                 Application->ProcessMessages();
                 shown = Clock::now();
                 entries = static_cast<TKVFindKanbanForm&>(prmForm).KanbanComboBox->Items().Count();
                 prmForm.SetModalResult(mrCancel);
             });
    for (int run = 0; run < leastRuns || total < leastSeconds; ++run)
    {
        const Clock::time_point start = Clock::now();
        prmBoard.FindSpeedButtonClick(nullptr);
        total += Seconds(start);
        best = std::min(best, std::chrono::duration<double>(shown - start).count());
    }
    if (!hooks.Unexpected.empty() || entries == 0)
    {
        std::printf("%-44s failed: the dialog did not open with the board's kanbans\n", prmWhat);
        failed = true;
        return;
    }
    std::printf("%-44s %9.1f ms from the press until the dialog is drawn, %d kanbans listed (target <= %.0f "
                "s)%s\n",
                prmWhat, best * 1e3, entries, findTarget, best > findTarget ? " !" : "");
}

// The Kanban Status Board's Find with a kanban chosen: from OK until the card is selected, scrolled
// into view and drawn, for the first, the middle and the last kanban of the board in display order;
// the best of a few finds each.
void MeasureLocate(const char* prmWhat, TKVKanbanStatusBoardForm& prmBoard)
{
    if (std::string(prmWhat).rfind(only, 0) != 0)
        return;
    constexpr double locateTarget = 1;
    const std::vector<std::pair<String, int>> kanbans = prmBoard.KanbansInDisplayOrder();
    if (kanbans.empty())
    {
        std::printf("%-44s failed: the board has no kanbans\n", prmWhat);
        failed = true;
        return;
    }
    const std::pair<const char*, std::size_t> places[] = {
        {"first", 0}, {"middle", kanbans.size() / 2}, {"last", kanbans.size() - 1}};
    for (const auto& [place, index] : places)
    {
        const String entry = kanbans[index].first + L"/" + std::to_wstring(kanbans[index].second);
        Clock::time_point pressed;
        ModalHooks hooks;
        hooks.On(L"TKVFindKanbanForm",
                 [&](TForm& prmForm)
                 {
                     static_cast<TKVFindKanbanForm&>(prmForm).KanbanComboBox->SetText(entry);
                     prmForm.SetModalResult(mrOk);
                     pressed = Clock::now();
                 });
        double best = 1e300;
        double total = 0;
        bool found = true;
        for (int run = 0; run < leastRuns || total < leastSeconds; ++run)
        {
            const Clock::time_point start = Clock::now();
            prmBoard.FindSpeedButtonClick(nullptr);
            Application->ProcessMessages();
            const Clock::time_point drawn = Clock::now();
            total += std::chrono::duration<double>(drawn - start).count();
            best = std::min(best, std::chrono::duration<double>(drawn - pressed).count());
            found = found && prmBoard.KVBitmapLines->SelectedKanbanCode() == kanbans[index].first;
        }
        if (!hooks.Unexpected.empty() || !found)
        {
            std::printf("%-44s failed: kanban %s was not selected\n", prmWhat, StringToUtf8(entry).c_str());
            failed = true;
            continue;
        }
        std::printf(
            "%-44s %9.1f ms from OK until the %s kanban (%zu of %zu, %s) is selected, in view and drawn "
            "(target <= %.0f s)%s\n",
            prmWhat, best * 1e3, place, index + 1, kanbans.size(), StringToUtf8(entry).c_str(), locateTarget,
            best > locateTarget ? " !" : "");
    }
}

// Runs this program again for the large plant's status board; its exit code.
int RunLarge(const char* prmProgram, double prmSeconds)
{
    std::fflush(stdout);
    const std::string kanbanText = std::to_string(largeKanbans);
    const std::string secondsText = std::to_string(prmSeconds);
    std::string filter = only;
    std::vector<char*> args = {const_cast<char*>(prmProgram),          const_cast<char*>(largeOption),
                               const_cast<char*>(kanbanText.c_str()),  filter.data(),
                               const_cast<char*>(secondsText.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0)
    {
        std::printf("cannot start the bench for the large plant\n");
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

template <typename Form> std::unique_ptr<Form> Open(const std::function<void(Form&)>& prmNavigate)
{
    std::unique_ptr<Form> form(Forms::Create<Form>(nullptr));
    form->SetBounds(0, 0, 1200, 800);
    prmNavigate(*form);
    form->Show();
    return form;
}
// Opens a new window of the board each time, shown on this navigation, and closes it after; then,
// in one window left open, the board's own refresh (the same answer taken into a window that is
// already built).
template <typename Form>
void MeasureOpenAndRefresh(const std::string& prmWhat, TimedServer& prmServer,
                           std::unique_ptr<TForm>& prmWindow, const std::function<void(Form&)>& prmNavigate,
                           const std::function<void(Form&)>& prmRefresh)
{
    Measure(
        prmWhat.c_str(), prmServer, [&] { prmWindow = Open<Form>(prmNavigate); }, [&] { prmWindow.reset(); });
    const std::string again = prmWhat + ", refresh";
    if (again.rfind(only, 0) != 0 && (prmWhat + ", idle").rfind(only, 0) != 0)
        return;
    std::unique_ptr<Form> window = Open<Form>(prmNavigate);
    Application->ProcessMessages();
    Measure(again.c_str(), prmServer, [&] { prmRefresh(*window); });
    MeasureIdle(prmWhat, prmServer);
}
// The boards of one cell, kanban and day, each opened and refreshed.
void MeasureSmallBoards(TimedServer& timed, std::unique_ptr<TForm>& window, const String& cellId,
                        const String& kanbanId, int seqNo, TDateTime boardDate)
{
    MeasureOpenAndRefresh<TKVCellLeaderBoardForm>(
        "Cell Leader Board, largest cell", timed, window,
        [&](TKVCellLeaderBoardForm& prmForm) { prmForm.SetNavigationContext(cellId, 0, boardDate); },
        [](TKVCellLeaderBoardForm& prmForm) { prmForm.RefreshGraph(); });
    for (const int horizon : {7, 30})
        MeasureOpenAndRefresh<TKVProductionLevelingBoardForm>(
            "Production Leveling Board, " + std::to_string(horizon) + " days", timed, window,
            [&](TKVProductionLevelingBoardForm& prmForm)
            { prmForm.SetNavigationContext(cellId, 0, boardDate, horizon); },
            [](TKVProductionLevelingBoardForm& prmForm) { prmForm.RefreshGraph(); });
    MeasureOpenAndRefresh<TKVKanbanDetailBoardForm>(
        "Kanban Detail Board", timed, window,
        [&](TKVKanbanDetailBoardForm& prmForm) { prmForm.SetNavigationContext(kanbanId, seqNo); },
        [&](TKVKanbanDetailBoardForm& prmForm) { prmForm.SetNavigationContext(kanbanId, seqNo); });
    MeasureOpenAndRefresh<TKVKanbanDependenciesBoardForm>(
        "Kanban Dependencies Board", timed, window,
        [&](TKVKanbanDependenciesBoardForm& prmForm) { prmForm.SetNavigationContext(kanbanId, seqNo); },
        [](TKVKanbanDependenciesBoardForm& prmForm) { prmForm.RefreshTree(); });
}

// A small board's opening with the window's calls made on the window thread itself, as they were
// before they went to a worker, and through the worker (TKVServerCalls::Run, as the main window
// makes them), in interleaved pairs after a warm-up of each: the best of each beside the other, the
// server's time taken out.
void MeasureCallCost(TimedServer& prmServer, TKVServerCalls& prmCalls, const std::string& prmWhat,
                     const std::function<void()>& prmOpen, const std::function<void()>& prmClose)
{
    const std::string what = prmWhat + ", calls on the worker";
    if (what.rfind(only, 0) != 0)
        return;
    const auto once = [&](bool prmOnWorker)
    {
        if (prmOnWorker)
            Ostrel_TLB::TCOMIOstrelManager::SetCallRunner([&](const std::function<void()>& prmTransport)
                                                          { prmCalls.Run(prmTransport); });
        else
            Ostrel_TLB::TCOMIOstrelManager::SetCallRunner(nullptr);
        prmServer.Reset();
        const Clock::time_point start = Clock::now();
        prmOpen();
        Application->ProcessMessages();
        const double seconds = Seconds(start) - prmServer.ServerSeconds();
        prmClose();
        Application->ProcessMessages();
        return seconds;
    };
    once(true);
    once(false);
    double worker = 1e300;
    double windowThread = 1e300;
    for (int pair = 0; pair < callPairs; ++pair)
    {
        worker = std::min(worker, once(true));
        windowThread = std::min(windowThread, once(false));
    }
    Ostrel_TLB::TCOMIOstrelManager::SetCallRunner(nullptr);
    const double ratio = worker / windowThread;
    std::printf("%-44s %9.1f ms, on the window thread %.1f ms: %.2f times (target <= %.1f)%s  (best of %d "
                "interleaved pairs)\n",
                what.c_str(), worker * 1e3, windowThread * 1e3, ratio, callTarget,
                ratio > callTarget ? " !" : "", callPairs);
}

// The Cell Leader and Production Leveling Boards so. Last of the small boards, as it leaves the window
// thread's calls without the main window's runner.
void MeasureCallsOnTheWindowThread(TimedServer& timed, TKVServerCalls& calls, std::unique_ptr<TForm>& window,
                                   const String& cellId, TDateTime boardDate)
{
    const auto close = [&] { window.reset(); };
    MeasureCallCost(
        timed, calls, "Cell Leader Board, largest cell",
        [&]
        {
            window = Open<TKVCellLeaderBoardForm>([&](TKVCellLeaderBoardForm& prmForm)
                                                  { prmForm.SetNavigationContext(cellId, 0, boardDate); });
        },
        close);
    MeasureCallCost(
        timed, calls, "Production Leveling Board, 7 days",
        [&]
        {
            window = Open<TKVProductionLevelingBoardForm>(
                [&](TKVProductionLevelingBoardForm& prmForm)
                { prmForm.SetNavigationContext(cellId, 0, boardDate, 7); });
        },
        close);
}

} // namespace

// bench_client [name start [seconds]]: the windows whose name starts so, each timed for at least
// that long; the large plant's status board then runs as "bench_client --status-board-of KANBANS
// [name start [seconds]]".
int main(int argc, char** argv)
{
    // "--status-board-of KANBANS" before the rest: the status board of that plant only.
    int plantKanbans = kanbans;
    const bool large = argc > 2 && std::strcmp(argv[1], largeOption) == 0;
    const char* program = argv[0];
    if (large)
    {
        plantKanbans = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    ReadMeasureFilter(argc, argv, only, leastSeconds);
    if (plantKanbans > largeKanbans)
    {
        // A run of minutes: the best of one.
        leastRuns = 1;
        leastSeconds = 0;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FilterPlatformNotices();
    KeepFreedHeap();
    // The window thread and its worker take turns: one heap keeps what either frees.
    mallopt(M_ARENA_MAX, 1);

    GeneratedPlant generated(cells, plantKanbans);
    TemporaryCurrentFolder folder;
    generated.WriteSettings(folder.Path() / "Ostrel.ini");
    generated.ForgetPlant(); // the server loads the file
    TApplication application(argc, argv);
    InstallClientClasses();
    application.Title = L"Plandeck client bench";
    TemporaryPlandeckHome home;
    ScopedCommandLine commandLine{{L"-Hostname:", L"-User:bench"}};
    ScopedScriptedDialogs dialogs;

    // The server object of this process, reached through the proxy that times its calls.
    auto* managerP = new COstrelManager();
    const ComPtr<TimedServer> server = TimedServer::Create(ComPtr<IDispatch>::Adopt(managerP));
    TimedServer& timed = *server.get();
    TKVClientForm::ServerCreatorForTesting() = [&](const String&)
    { return Ostrel_TLB::TCOMIOstrelManager(ComPtr<IDispatch>(server.get())); };
    TKVClientForm::QuitForTesting() = [] {};
    const Clock::time_point connect = Clock::now();
    std::unique_ptr<TKVClientForm> mainWindow(Forms::Create<TKVClientForm>(nullptr));
    if (!mainWindow->Server)
    {
        std::printf("the client did not connect\n");
        return 1;
    }
    std::printf("connected and loaded in %.2f s\n", Seconds(connect));

    PDDatabase& database = *managerP->GetDatabaseP();
    String cellId;
    String kanbanId;
    int seqNo = 0;
    {
        PDDBLock lock(&database, PD_READ);
        PDProductionCell* cellP = LargestCell(database);
        cellId = cellP->GetCellId().str();
        const PDProductionKanban* kanbanP = cellP->GetProductionKanbanPV().front();
        kanbanId = kanbanP->GetKanbanId().str();
        seqNo = static_cast<int>(kanbanP->GetSeqNo());
        std::printf("largest cell %s: %zu production kanbans; kanban %s/%d; board date %s\n",
                    StringToUtf8(cellId).c_str(), cellP->GetProductionKanbanPV().size(),
                    StringToUtf8(kanbanId).c_str(), seqNo, generated.GetBoardDate().c_str());
    }
    int year = 0;
    int month = 0;
    int day = 0;
    std::sscanf(generated.GetBoardDate().c_str(), "%d-%d-%d", &year, &month, &day);
    const TDateTime boardDate = EncodeDate(year, month, day);
    std::printf("best of at least %d runs and %.1f s each; the server's time is taken out; \"!\" marks a "
                "ratio above its target\n",
                leastRuns, leastSeconds);

    std::unique_ptr<TForm> window;
    const auto close = [&] { window.reset(); };
    if (!large)
        MeasureSmallBoards(timed, window, cellId, kanbanId, seqNo, boardDate);
    // The status board opens on the replenishment kanbans of every source.
    const auto openStatus = [&]
    { window = Open<TKVKanbanStatusBoardForm>([](TKVKanbanStatusBoardForm&) {}); };
    if (large)
        MeasureMemory("Kanban Status Board, replenishment", timed, openStatus, close);
    Measure("Kanban Status Board, replenishment", timed, openStatus, close);
    MeasureAnswering("Kanban Status Board, replenishment", openStatus);
    close();
    // Past the large plant only the opening: each further load is minutes of the server's.
    if (plantKanbans <= largeKanbans)
        openStatus();
    Application->ProcessMessages();
    if (auto* status = dynamic_cast<TKVKanbanStatusBoardForm*>(window.get()))
    {
        Measure("Kanban Status Board, replenishment, again", timed, [&] { status->RefreshGraph(); });
        Measure(
            "Kanban Status Board, one-time", timed, [&] { status->SetViewMode(0); },
            [&]
            {
                status->SetViewMode(1);
                Application->ProcessMessages();
            });
        MeasureIdle("Kanban Status Board, replenishment", timed);
        MeasureFindDialog("Kanban Status Board, find dialog", *status, plantKanbans);
        MeasureLocate("Kanban Status Board, find a kanban", *status);
    }
    window.reset();
    if (!large)
        MeasureCallsOnTheWindowThread(timed, mainWindow->ServerCalls(), window, cellId, boardDate);
    for (const TMessageRequest& message : dialogs.Messages())
    {
        std::printf("message: %s\n", StringToUtf8(message.Text).c_str());
        failed = true;
    }
    mainWindow.reset();
    TKVClientForm::ServerCreatorForTesting() = nullptr;
    TKVClientForm::QuitForTesting() = nullptr;
    // The large plant runs for the whole status board and for any of its measures alone.
    const std::string statusBoard = "Kanban Status Board";
    if (!large && (statusBoard.rfind(only, 0) == 0 || only.rfind(statusBoard, 0) == 0) &&
        RunLarge(program, leastSeconds) != 0)
        failed = true;
    return failed ? 1 : 0;
}
