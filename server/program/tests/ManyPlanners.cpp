#include "program/tests/ManyPlanners.h"
#include "program/tests/ServerFixture.h"

#include "interface/OstrelManagerProxy.h"

#include "base/OleDate.h"
#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace
{

using WallClock = std::chrono::system_clock;
using Clock = std::chrono::steady_clock;

constexpr HRESULT staleBoard = static_cast<HRESULT>(0x800C010D);

long long WallMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::now().time_since_epoch()).count();
}

VARIANT DayOf(const ManyPlannersRun& prmRun)
{
    VARIANT value{};
    value.vt = VT_DATE;
    OleDateFromYmd(prmRun.year, prmRun.month, prmRun.day, &value.date);
    return value;
}

// A document's stamp in UTC milliseconds.
std::optional<long long> StampMillis(const std::wstring& prmDocument)
{
    const VARIANT stamp = DocumentStamp(prmDocument);
    int64_t millis = 0;
    if (stamp.vt != VT_DATE || !OleDateToUnixMillis(stamp.date, &millis))
        return std::nullopt;
    return millis;
}

VARIANT StampVariant(long long prmMillis)
{
    VARIANT value{};
    value.vt = VT_DATE;
    value.date = OleDateFromUnixMillis(prmMillis);
    return value;
}

// What a leader's board shows of its kanban.
struct Shown
{
    bool onHold = false;
    int32_t flowLine = 0;
    double sequence = 0;
    double remaining = 0;
};

// The kanban's element on the board; none when the board does not show it.
std::optional<Shown> FindKanban(const pugi::xml_document& prmBoard, const KanbanKey& prmKey)
{
    for (const pugi::xml_node kanban : prmBoard.child("CLBData").child("Kanbans").children("Kanban"))
    {
        if (prmKey.id == Utf8ToWide(kanban.attribute("KanbanId").value()) &&
            prmKey.seqNo == kanban.attribute("SeqNo").as_int())
            return Shown{kanban.attribute("OnHold").as_int() != 0, kanban.attribute("FlowLine").as_int(),
                         kanban.attribute("ProductionSequence").as_double(),
                         kanban.attribute("RemainingQuantity").as_double()};
    }
    return std::nullopt;
}

// A released kanban on a flow line of the board's day with something left to make, its whole
// quantity on that day's schedule: one that can be held, released and moved.
std::optional<KanbanKey> ChooseKanban(const pugi::xml_document& prmBoard, const ManyPlannersRun& prmRun)
{
    char boardDay[16];
    std::snprintf(boardDay, sizeof boardDay, "%04d/%02d/%02d", prmRun.year, prmRun.month, prmRun.day);
    for (const int status : {20, 30})
    {
        for (const pugi::xml_node kanban : prmBoard.child("CLBData").child("Kanbans").children("Kanban"))
        {
            // The schedule of the day carries the kanban's whole quantity: its one open schedule.
            const double left = kanban.attribute("RemainingQuantity").as_double();
            if (kanban.attribute("Status").as_int() == status && kanban.attribute("OnHold").as_int() == 0 &&
                kanban.attribute("FlowLine").as_int() > 0 && left > 0 &&
                std::abs(left - kanban.attribute("Quantity").as_double()) < 1e-9 &&
                std::string(boardDay) == kanban.attribute("ScheduledDate").value())
                return KanbanKey{Utf8ToWide(kanban.attribute("KanbanId").value()),
                                 kanban.attribute("SeqNo").as_int()};
        }
    }
    return std::nullopt;
}

// What the clients share: the counts, under a lock, and the start.
class Tally
{
public:
    explicit Tally(ManyPlannersFigures& prmFigures) : figures_(prmFigures) {}
    void Add(const std::function<void(ManyPlannersFigures&)>& prmChange)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        prmChange(figures_);
    }
    void Failure(HRESULT prmCode)
    {
        const std::optional<ErrorDetails> details = TakeErrorDetails();
        Add(
            [&](ManyPlannersFigures& prmFigures)
            {
                if (prmFigures.failures[prmCode]++ == 0 && details)
                    prmFigures.firstDescription[prmCode] = details->description;
            });
    }
    void Fault(const std::string& prmText)
    {
        Add([&](ManyPlannersFigures& prmFigures) { prmFigures.faults.push_back(prmText); });
    }
    void Lead(long long prmStampMillis)
    {
        const long long lead = prmStampMillis - WallMillis();
        Add([&](ManyPlannersFigures& prmFigures)
            { prmFigures.mostLeadMillis = std::max(prmFigures.mostLeadMillis, lead); });
    }

private:
    std::mutex mutex_;
    ManyPlannersFigures& figures_;
};

using StartLine = std::barrier<std::function<void()>>;

struct Shared
{
    const ManyPlannersRun& run;
    Tally& tally;
    StartLine* startLine = nullptr;
    // Set as the last client reaches the start line, before any passes it.
    Clock::time_point end{};
    // The run goes on past its end while what runs alongside has not returned, so that all of that
    // runs among the clients, however long a loaded machine makes it.
    std::atomic<bool> alongside{false};

    bool Running() const { return Clock::now() < end || alongside.load(); }
};

// A client's connection; none when it could not be made (the failure counted). Fifty clients that
// connect in the same instant on a busy machine may find the server's door shut for a moment (a
// plant's people do not log on in one millisecond): such a client tries again a few times, as a
// person would.
ComPtr<IOstrelManager> ConnectClient(const std::wstring& prmUser, int prmDesk, Tally& prmTally)
{
    constexpr HRESULT unavailable = static_cast<HRESULT>(0x800706BA);
    ComPtr<IOstrelManager> manager;
    HRESULT created = CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager);
    for (int attempt = 1; created == unavailable && attempt < 5; ++attempt)
    {
        TakeErrorDetails();
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
        created = CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager);
    }
    if (FAILED(created))
    {
        prmTally.Failure(created);
        return {};
    }
    const BStr user(prmUser);
    const BStr host(L"desk-" + std::to_wstring(prmDesk));
    const BStr empty(L"");
    const HRESULT connected = manager->InitDbConnection(user.get(), empty.get(), host.get(), empty.get());
    if (FAILED(connected))
    {
        prmTally.Failure(connected);
        manager.Reset();
    }
    return manager;
}

// Sleeps for the time or until the end of the run; false once the run is over.
bool Wait(std::chrono::milliseconds prmTime, const Shared& prmShared)
{
    const Clock::time_point wake = Clock::now() + prmTime;
    std::this_thread::sleep_until(prmShared.alongside.load() ? wake : std::min(wake, prmShared.end));
    return prmShared.Running();
}

// The changes a leader makes in a row, over and over, as a cell leader at the client would.
enum class Step
{
    Hold,
    Release,
    HoldAgain,
    ReleaseOntoLine,
    Move,
    Book,
};
constexpr Step theSteps[] = {Step::Hold, Step::Release, Step::HoldAgain, Step::ReleaseOntoLine,
                             Step::Move, Step::Book};

class Leader
{
public:
    Leader(int prmNumber, const std::wstring& prmCell, Shared& prmShared)
        : number_(prmNumber), cell_(prmCell), shared_(prmShared),
          random_(static_cast<unsigned>(prmNumber) + 1)
    {
    }

    void Run()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        manager_ = ConnectClient(L"leader-" + std::to_wstring(number_), number_, shared_.tally);
        bool ready = manager_ && Reload(true);
        if (!ready && !withoutKanban_)
            shared_.tally.Fault("leader " + std::to_string(number_) + " on " + WideToUtf8(cell_) +
                                " cannot start");
        shared_.startLine->arrive_and_wait();
        std::uniform_int_distribution<long long> think(shared_.run.thinkLeast.count(),
                                                       shared_.run.thinkMost.count());
        for (std::size_t step = 0; ready && shared_.Running(); ++step)
        {
            if (!Wait(std::chrono::milliseconds(think(random_)), shared_))
                break;
            // The client reloads after a refusal, when a change hands the board's own stamp back and
            // when its poll answers 1; never else.
            if (!Change(theSteps[step % std::size(theSteps)]))
                ready = Reload(false);
        }
        if (ready)
            Reload(false);
        manager_.Reset();
        CoUninitialize();
    }

private:
    // Reads the board, polls it at once and checks what it shows of the kanban; false when it could
    // not be read.
    bool Reload(bool prmFirst)
    {
        const BStr cell(cell_);
        BStr xml;
        const HRESULT built = manager_->GenerateCLB(cell.get(), DayOf(shared_.run), xml.Out());
        if (FAILED(built))
        {
            shared_.tally.Failure(built);
            return false;
        }
        const std::wstring text = xml.ToWide();
        const std::optional<long long> stamp = StampMillis(text);
        pugi::xml_document board;
        if (!stamp || !board.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                                         pugi::encoding_wchar))
        {
            shared_.tally.Fault("the board of " + WideToUtf8(cell_) + " cannot be read");
            return false;
        }
        shared_.tally.Lead(*stamp);
        stamp_ = StampVariant(*stamp);
        const int32_t stale = Poll();
        shared_.tally.Add(
            [&](ManyPlannersFigures& prmFigures)
            {
                ++prmFigures.boards;
                prmFigures.staleAtBirth += stale == 1 ? 1 : 0;
            });
        if (prmFirst)
        {
            const std::optional<KanbanKey> chosen = ChooseKanban(board, shared_.run);
            withoutKanban_ = !chosen;
            if (!chosen)
                return false;
            kanban_ = *chosen;
            shared_.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.leaders; });
        }
        const std::optional<Shown> shown = FindKanban(board, kanban_);
        // The board shows what the accepted changes made of the kanban: its hold, and off hold its
        // place (a held kanban stands on no line; its release brings back the place its schedule
        // kept).
        bool lost = !shown;
        if (shown && expected_)
        {
            lost = shown->onHold != expected_->onHold ||
                   (!shown->onHold && (shown->flowLine != expected_->flowLine ||
                                       std::abs(shown->sequence - expected_->sequence) > 5e-7));
        }
        if (lost)
            shared_.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.lostUpdates; });
        if (shown && (!shown->onHold || !expected_))
            expected_ = *shown;
        else if (shown)
            expected_->onHold = true;
        return true;
    }

    // The board's poll with its stamp; -1 when it failed.
    int32_t Poll()
    {
        const BStr cell(cell_);
        int32_t stale = -1;
        const HRESULT polled = manager_->CellNeedRefresh(cell.get(), DayOf(shared_.run), 1, stamp_, &stale);
        if (FAILED(polled))
            shared_.tally.Failure(polled);
        return stale;
    }

    HRESULT Hold(bool prmOnHold)
    {
        const BStr id(kanban_.id);
        const BStr reason(prmOnHold ? shared_.run.reasonCode : L"");
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        return Stamped(
            [&](VARIANT* prmStamp)
            {
                return manager_->HoldKanban(id.get(), kanban_.seqNo, reason.get(), prmOnHold ? 1 : 0,
                                            prmStamp, &duration, &unit, &status);
            });
    }
    HRESULT Schedule(int32_t prmFlowLine, double prmSequence)
    {
        const BStr cell(cell_);
        const BStr id(kanban_.id);
        int32_t status = 0;
        return Stamped(
            [&](VARIANT* prmStamp)
            {
                return manager_->ScheduleKanban(cell.get(), DayOf(shared_.run), id.get(), kanban_.seqNo,
                                                prmFlowLine, prmSequence, prmStamp, &status);
            });
    }
    HRESULT Book(double prmQuantity)
    {
        const BStr id(kanban_.id);
        double duration = 0;
        double completed = 0;
        return Stamped(
            [&](VARIANT* prmStamp)
            {
                return manager_->CompletedQuantity(id.get(), kanban_.seqNo, prmQuantity, expected_->flowLine,
                                                   prmStamp, &duration, &completed);
            });
    }

    // One change with the board's stamp, counted; on success the board goes on with the stamp handed
    // back.
    HRESULT Stamped(const std::function<HRESULT(VARIANT*)>& prmCall)
    {
        VARIANT stamp = stamp_;
        const HRESULT result = prmCall(&stamp);
        shared_.tally.Add(
            [&](ManyPlannersFigures& prmFigures)
            {
                ++prmFigures.changes;
                prmFigures.accepted += SUCCEEDED(result) ? 1 : 0;
                prmFigures.validRefused += result == staleBoard ? 1 : 0;
            });
        if (FAILED(result))
        {
            if (result == staleBoard)
                TakeErrorDetails();
            else
                shared_.tally.Failure(result);
            return result;
        }
        int64_t handedBack = 0;
        int64_t sent = 0;
        if (stamp.vt != VT_DATE || !OleDateToUnixMillis(stamp.date, &handedBack) ||
            !OleDateToUnixMillis(stamp_.date, &sent))
        {
            shared_.tally.Fault("a change handed back no stamp");
            return E_UNEXPECTED;
        }
        shared_.tally.Lead(handedBack);
        stamp_ = stamp;
        behind_ = behind_ || handedBack <= sent;
        return result;
    }

    // The step, and the poll after it; false when the board is to be reloaded. A step that does not
    // fit the kanban as the board shows it (a hold of a held kanban) is passed over.
    bool Change(Step prmStep)
    {
        behind_ = false;
        Shown next = *expected_;
        HRESULT result = S_FALSE;
        switch (prmStep)
        {
        case Step::Hold:
        case Step::HoldAgain:
            if (expected_->onHold)
                return true;
            next.onHold = true;
            result = Hold(true);
            break;
        case Step::Release:
            if (!expected_->onHold)
                return true;
            next.onHold = false;
            result = Hold(false);
            break;
        case Step::ReleaseOntoLine:
            // A held card dragged onto a line: the release, then the placement with the stamp the
            // release handed back.
            if (!expected_->onHold)
                return true;
            result = Hold(false);
            if (FAILED(result))
                break;
            expected_->onHold = false;
            next.onHold = false;
            next.sequence += 1;
            result = Schedule(next.flowLine, next.sequence);
            break;
        case Step::Move:
            if (expected_->onHold)
                return true;
            next.sequence += 1;
            result = Schedule(next.flowLine, next.sequence);
            break;
        case Step::Book:
            // One piece at a time, and never the last ones: the kanban stays to be changed.
            if (!shared_.run.completions || expected_->onHold || booked_ + 3 > expected_->remaining)
                return true;
            result = Book(1);
            booked_ += SUCCEEDED(result) ? 1 : 0;
            break;
        }
        if (FAILED(result))
            return false;
        expected_ = next;
        // Nobody else changes the leader's cell: the board is as fresh after its change as before.
        const bool stale = behind_ || Poll() == 1;
        if (stale)
            shared_.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.staleAfterOwnChange; });
        return !stale;
    }

    int number_;
    std::wstring cell_;
    Shared& shared_;
    std::mt19937 random_;
    ComPtr<IOstrelManager> manager_;
    KanbanKey kanban_;
    VARIANT stamp_{};
    // What the board shows of the kanban with the accepted changes made since it was loaded.
    std::optional<Shown> expected_;
    // A change of the last step handed the board's own stamp back.
    bool behind_ = false;
    double booked_ = 0;
    bool withoutKanban_ = false;
};

void RunPlanner(int prmNumber, Shared& prmShared)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IOstrelManager> manager =
        ConnectClient(L"planner-" + std::to_wstring(prmNumber), 1000 + prmNumber, prmShared.tally);
    if (!manager)
        prmShared.tally.Fault("planner " + std::to_string(prmNumber) + " cannot connect");
    prmShared.startLine->arrive_and_wait();
    const BStr none(L"");
    VARIANT stamp{};
    bool reload = true;
    while (manager)
    {
        if (reload)
        {
            // The whole plant's replenishment kanbans, every category.
            BStr xml;
            const HRESULT built = manager->GenerateKSB(1, 15, none.get(), 0, xml.Out());
            const std::optional<long long> millis =
                SUCCEEDED(built) ? StampMillis(xml.ToWide()) : std::optional<long long>();
            if (!millis)
            {
                if (FAILED(built))
                    prmShared.tally.Failure(built);
                else
                    prmShared.tally.Fault("a status board without stamp");
                break;
            }
            prmShared.tally.Lead(*millis);
            prmShared.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.statusBoards; });
            stamp = StampVariant(*millis);
        }
        if (!Wait(prmShared.run.poll, prmShared))
            break;
        int32_t stale = -1;
        const HRESULT polled = manager->KSBNeedRefresh(none.get(), none.get(), stamp, 3, 15, &stale);
        if (FAILED(polled))
            prmShared.tally.Failure(polled);
        prmShared.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.polls; });
        reload = stale == 1;
    }
    manager.Reset();
    CoUninitialize();
}

std::wstring Document(HRESULT prmResult, const BStr& prmXml)
{
    return SUCCEEDED(prmResult) && prmXml.get() != nullptr ? prmXml.ToWide() : L"";
}

} // namespace

ManyPlannersFigures RunManyPlanners(const ManyPlannersRun& prmRun)
{
    ManyPlannersFigures figures;
    Tally tally(figures);
    const int clients = static_cast<int>(prmRun.cells.size()) + prmRun.planners;
    Shared shared{prmRun, tally};
    shared.alongside = static_cast<bool>(prmRun.alongside);
    std::promise<void> started;
    StartLine startLine(clients, std::function<void()>(
                                     [&shared, &started]
                                     {
                                         shared.end = Clock::now() + shared.run.length;
                                         started.set_value();
                                     }));
    shared.startLine = &startLine;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Leader>> leaders;
    for (std::size_t cell = 0; cell < prmRun.cells.size(); ++cell)
        leaders.push_back(std::make_unique<Leader>(static_cast<int>(cell), prmRun.cells[cell], shared));
    for (const std::unique_ptr<Leader>& leader : leaders)
        threads.emplace_back([&leader] { leader->Run(); });
    for (int planner = 0; planner < prmRun.planners; ++planner)
        threads.emplace_back([planner, &shared] { RunPlanner(planner, shared); });
    if (prmRun.alongside)
    {
        started.get_future().wait();
        prmRun.alongside();
        shared.alongside = false;
    }
    for (std::thread& thread : threads)
        thread.join();
    return figures;
}

std::optional<KanbanKey> ChangeableKanban(const ComPtr<IOstrelManager>& prmManager,
                                          const std::wstring& prmCell, const ManyPlannersRun& prmRun)
{
    const BStr cell(prmCell);
    BStr xml;
    const std::wstring text = Document(prmManager->GenerateCLB(cell.get(), DayOf(prmRun), xml.Out()), xml);
    pugi::xml_document board;
    if (!board.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                           pugi::encoding_wchar))
        return std::nullopt;
    return ChooseKanban(board, prmRun);
}

std::vector<std::wstring> AllCells(const ComPtr<IOstrelManager>& prmManager)
{
    BStr xml;
    const std::wstring text = Document(prmManager->GetAllCells(xml.Out()), xml);
    pugi::xml_document document;
    std::vector<std::wstring> cells;
    if (!document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                              pugi::encoding_wchar))
        return cells;
    for (const pugi::xml_node cell : document.child("GetAllCellsData").children("ProductionCell"))
        cells.push_back(Utf8ToWide(cell.attribute("CellId").value()));
    return cells;
}

std::wstring FirstReasonCode(const ComPtr<IOstrelManager>& prmManager)
{
    BStr xml;
    const std::wstring text = Document(prmManager->GetAllReasonCodes(xml.Out()), xml);
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                              pugi::encoding_wchar))
        return L"";
    return Utf8ToWide(document.child("GetAllReasonCodesData").child("ReasonCode").attribute("Code").value());
}
