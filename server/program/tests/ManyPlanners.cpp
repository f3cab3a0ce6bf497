#include "program/tests/ManyPlanners.h"
#include "program/tests/ManyPlannersErpLedger.h"
#include "program/tests/ServerFixture.h"

#include "ErpSim.h"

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
#include <sstream>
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

// The board's day as the board writes it ("YYYY/MM/DD"), or that many days before it.
std::string BoardDay(const ManyPlannersRun& prmRun, int prmDaysBefore = 0)
{
    const std::chrono::year_month_day day{
        std::chrono::sys_days(std::chrono::year(prmRun.year) / prmRun.month / prmRun.day) -
        std::chrono::days(prmDaysBefore)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// The cell's Cell Leader Board of the run's day, its text and its document; false when the call
// failed (its code in prmResult) or the answer does not parse.
bool ReadBoard(const ComPtr<IOstrelManager>& prmManager, const std::wstring& prmCell,
               const ManyPlannersRun& prmRun, std::wstring& prmText, pugi::xml_document& prmBoard,
               HRESULT& prmResult)
{
    const BStr cell(prmCell);
    BStr xml;
    prmResult = prmManager->GenerateCLB(cell.get(), DayOf(prmRun), xml.Out());
    prmText = SUCCEEDED(prmResult) && xml.get() != nullptr ? xml.ToWide() : L"";
    return SUCCEEDED(prmResult) && prmBoard.load_buffer(prmText.data(), prmText.size() * sizeof(wchar_t),
                                                        pugi::parse_default, pugi::encoding_wchar);
}

// What the board shows of each kanban, in the fields an ERP user changes.
ErpBoardView ViewOf(const pugi::xml_document& prmBoard)
{
    static constexpr std::pair<ErpField, const char*> attributes[] = {{ErpField::Hold, "OnHold"},
                                                                      {ErpField::Reason, "ReasonCode"},
                                                                      {ErpField::Line, "FlowLine"},
                                                                      {ErpField::Day, "ScheduledDate"},
                                                                      {ErpField::Quantity, "Quantity"}};
    ErpBoardView view;
    for (const pugi::xml_node kanban : prmBoard.child("CLBData").child("Kanbans").children("Kanban"))
    {
        ErpShown& shown =
            view[{Utf8ToWide(kanban.attribute("KanbanId").value()), kanban.attribute("SeqNo").as_int()}];
        for (const auto& [field, name] : attributes)
            shown[field] = ErpShownValue(field, kanban.attribute(name).value());
    }
    return view;
}

// A released kanban on a flow line of the board's day with something left to make: one that can be
// held, released and moved. One whose whole quantity is on that day's schedule first; on a cell
// whose kanbans of the day are all partly made, one of those, the rest of it on the day.
std::optional<KanbanKey> ChooseKanban(const pugi::xml_document& prmBoard, const ManyPlannersRun& prmRun)
{
    const std::string boardDay = BoardDay(prmRun);
    for (const bool whole : {true, false})
    {
        for (const int status : {20, 30})
        {
            for (const pugi::xml_node kanban : prmBoard.child("CLBData").child("Kanbans").children("Kanban"))
            {
                const double left = kanban.attribute("RemainingQuantity").as_double();
                if (kanban.attribute("Status").as_int() == status &&
                    kanban.attribute("OnHold").as_int() == 0 && kanban.attribute("FlowLine").as_int() > 0 &&
                    left > 0 &&
                    (!whole || std::abs(left - kanban.attribute("Quantity").as_double()) < 1e-9) &&
                    boardDay == kanban.attribute("ScheduledDate").value())
                    return KanbanKey{Utf8ToWide(kanban.attribute("KanbanId").value()),
                                     kanban.attribute("SeqNo").as_int()};
            }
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
    // With an ERP user: what it changed, and the kanban each leader chose (set before the start line).
    ErpUserLedger* ledger = nullptr;
    std::vector<std::optional<KanbanKey>> chosen{};

    bool Running() const { return Clock::now() < end || alongside.load(); }
};

ErpKanban KeyOf(const KanbanKey& prmKanban)
{
    return {prmKanban.id, prmKanban.seqNo};
}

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
            if (shared_.ledger != nullptr && !LookAtTheErpUsersChanges() && !(ready = Reload(false)))
                break;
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
        const Clock::time_point boardBefore = readStart_;
        readStart_ = Clock::now();
        std::wstring text;
        pugi::xml_document board;
        HRESULT built = S_OK;
        const bool read = ReadBoard(manager_, cell_, shared_.run, text, board, built);
        if (FAILED(built))
        {
            shared_.tally.Failure(built);
            return false;
        }
        const std::optional<long long> stamp = StampMillis(text);
        if (!stamp || !read)
        {
            shared_.tally.Fault("the board of " + WideToUtf8(cell_) + " cannot be read");
            return false;
        }
        // An ERP user's change of the kanban the server may have learned of since the board before:
        // the board may show it instead of what the leader's changes made.
        const bool erpChangedIt =
            shared_.ledger != nullptr && !prmFirst &&
            shared_.ledger->Unsettled(static_cast<std::size_t>(number_), boardBefore, KeyOf(kanban_));
        view_ = ViewOf(board);
        if (shared_.ledger != nullptr)
            shared_.ledger->Shown(static_cast<std::size_t>(number_), view_);
        shared_.tally.Lead(*stamp);
        stamp_ = StampVariant(*stamp);
        const int32_t stale = Poll();
        // A board that missed an ERP user's change may be stale as soon as it is built.
        const bool missed = Missed();
        shared_.tally.Add(
            [&](ManyPlannersFigures& prmFigures)
            {
                ++prmFigures.boards;
                prmFigures.staleAtBirth += stale == 1 && !missed ? 1 : 0;
            });
        if (prmFirst)
        {
            const std::optional<KanbanKey> chosen = ChooseKanban(board, shared_.run);
            withoutKanban_ = !chosen;
            if (!chosen)
                return false;
            kanban_ = *chosen;
            shared_.chosen[static_cast<std::size_t>(number_)] = kanban_;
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
        if (lost && !erpChangedIt)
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
        const bool refused = IsRefusal(result);
        // A board that missed an ERP user's change of its cell may well be refused.
        const bool valid = !refused || !Missed();
        shared_.tally.Add(
            [&](ManyPlannersFigures& prmFigures)
            {
                ++prmFigures.changes;
                prmFigures.accepted += SUCCEEDED(result) ? 1 : 0;
                prmFigures.validRefused += refused && valid ? 1 : 0;
            });
        if (FAILED(result))
        {
            if (refused)
                TakeErrorDetails();
            else
                shared_.tally.Failure(result);
            return result;
        }
        if (shared_.ledger != nullptr)
            shared_.ledger->CheckReplaced(static_cast<std::size_t>(number_), KeyOf(kanban_));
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
        ShowOwn(prmStep);
        // What the board shows now of an ERP user's change counts as shown.
        if (shared_.ledger != nullptr)
            shared_.ledger->Shown(static_cast<std::size_t>(number_), view_);
        // Nobody else changes the leader's cell, unless an ERP user did what the board missed: the
        // board is as fresh after its change as before.
        const bool stale = behind_ || Poll() == 1;
        if (stale && !Missed())
            shared_.tally.Add([](ManyPlannersFigures& prmFigures) { ++prmFigures.staleAfterOwnChange; });
        return !stale;
    }

    // The refusals after which the client reloads its board: a stale board, and with an ERP user the
    // write-backs' findings that the ERP holds the kanban otherwise.
    bool IsRefusal(HRESULT prmResult) const
    {
        if (prmResult == staleBoard)
            return true;
        return shared_.ledger != nullptr && (prmResult == static_cast<HRESULT>(0x800C010E) ||
                                             prmResult == static_cast<HRESULT>(0x800C0120) ||
                                             prmResult == static_cast<HRESULT>(0x800C0121));
    }

    // The board may have missed an ERP user's change of the cell: one the server may have learned of
    // since the board was read.
    bool Missed() const
    {
        return shared_.ledger != nullptr &&
               shared_.ledger->Unsettled(static_cast<std::size_t>(number_), readStart_);
    }

    // The board as the client shows it after its own accepted change of the kanban.
    void ShowOwn(Step prmStep)
    {
        ErpShown& own = view_[KeyOf(kanban_)];
        const bool held = prmStep == Step::Hold || prmStep == Step::HoldAgain;
        if (held || prmStep == Step::Release || prmStep == Step::ReleaseOntoLine)
        {
            own[ErpField::Hold] = held ? "1" : "0";
            own[ErpField::Reason] = held ? WideToUtf8(shared_.run.reasonCode) : "";
            own[ErpField::Line] = std::to_string(held ? 0 : expected_->flowLine);
        }
        if (prmStep == Step::ReleaseOntoLine || prmStep == Step::Move)
            own[ErpField::Day] = BoardDay(shared_.run);
    }

    // The ERP user's changes of the cell that reached the server since the leader last looked: the
    // board's poll must answer 1 while the board shows one of them otherwise. False when the board is
    // to be reloaded.
    bool LookAtTheErpUsersChanges()
    {
        long stale = 0;
        for (const ErpUserLedger::Reached& reached :
             shared_.ledger->TakeReached(static_cast<std::size_t>(number_)))
        {
            // Read since it reached the server.
            if (readStart_ > reached.reached)
                continue;
            stale += ErpShows(view_, reached.kanban, reached.field, reached.value) ? 0 : 1;
        }
        if (stale == 0)
            return true;
        const int32_t polled = Poll();
        if (polled == 0)
            shared_.tally.Add([stale](ManyPlannersFigures& prmFigures)
                              { prmFigures.staleUnflagged += stale; });
        return polled != 1;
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
    // What the board shows, with the leader's own accepted changes since it was read, and when the
    // read began.
    ErpBoardView view_;
    Clock::time_point readStart_{};
};

// The ERP user: rounds of changes of the leaders' cells' rows, each awaited on the server.
class ErpUser
{
public:
    explicit ErpUser(Shared& prmShared)
        : shared_(prmShared), run_(*prmShared.run.erpUser), ledger_(*prmShared.ledger), random_(4711)
    {
    }

    void Run()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        manager_ = ConnectClient(L"erp-user", 2000, shared_.tally);
        if (!manager_)
            shared_.tally.Fault("the ERP user cannot connect");
        shared_.startLine->arrive_and_wait();
        std::uniform_int_distribution<long long> pause(run_.pauseLeast.count(), run_.pauseMost.count());
        if (manager_ && Survey())
        {
            while (Wait(std::chrono::milliseconds(pause(random_)), shared_))
                Round();
        }
        manager_.Reset();
        CoUninitialize();
    }

private:
    struct Cell
    {
        std::size_t leader;
        ErpKanban own;
        std::vector<ErpKanban> others;
        int lines;
    };
    struct Waiting
    {
        std::size_t cell;
        ErpKanban kanban;
        ErpField field;
        std::string value;
        int change;
    };

    // The leaders' cells, each with the kanbans its board shows at the start and its flow lines.
    bool Survey()
    {
        for (std::size_t leader = 0; leader < shared_.chosen.size(); ++leader)
        {
            if (!shared_.chosen[leader])
                continue;
            std::wstring text;
            pugi::xml_document board;
            HRESULT built = S_OK;
            if (!ReadBoard(manager_, shared_.run.cells[leader], shared_.run, text, board, built))
            {
                shared_.tally.Fault("the ERP user cannot read the board of " +
                                    WideToUtf8(shared_.run.cells[leader]));
                return false;
            }
            Cell cell{leader, KeyOf(*shared_.chosen[leader]), {}, 0};
            for (const auto& [kanban, shown] : ViewOf(board))
            {
                if (kanban != cell.own)
                    cell.others.push_back(kanban);
            }
            for ([[maybe_unused]] const pugi::xml_node line :
                 board.child("CLBData").child("Layout").children("Line"))
                ++cell.lines;
            cells_.push_back(std::move(cell));
        }
        return !cells_.empty();
    }

    // A change of a row of each of a few cells, then the wait until each has reached the server or
    // was replaced.
    void Round()
    {
        std::vector<const Cell*> cells;
        for (const Cell& cell : cells_)
            cells.push_back(&cell);
        std::shuffle(cells.begin(), cells.end(), random_);
        cells.resize(std::min(cells.size(), static_cast<std::size_t>(run_.cellsPerRound)));
        std::vector<Waiting> waiting;
        for (const Cell* cellP : cells)
        {
            for (const Waiting& change : Change(*cellP))
                waiting.push_back(change);
        }
        const Clock::time_point end = Clock::now() + run_.reachWait;
        while (!waiting.empty() && Clock::now() < end && shared_.Running())
        {
            std::map<std::size_t, ErpBoardView> boards;
            for (auto change = waiting.begin(); change != waiting.end();)
            {
                if (!boards.count(change->cell))
                {
                    std::wstring text;
                    pugi::xml_document board;
                    HRESULT built = S_OK;
                    ReadBoard(manager_, shared_.run.cells[change->cell], shared_.run, text, board, built);
                    boards[change->cell] = ViewOf(board);
                }
                const bool reached =
                    ErpShows(boards[change->cell], change->kanban, change->field, change->value);
                if (reached)
                    ledger_.MarkReached(change->change);
                change = reached || !ledger_.Waits(change->change) ? waiting.erase(change) : change + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (shared_.Running())
        {
            for (const Waiting& change : waiting)
                ledger_.MarkUnreached(change.change);
        }
    }

    // One change of a row of the cell, of the leader's own kanban or another: what fits the kanban as
    // the ERP holds it, a field or two (a hold writes its reason), each to be awaited. None when the
    // ERP refused it.
    std::vector<Waiting> Change(const Cell& prmCell)
    {
        const bool own = prmCell.others.empty() || std::bernoulli_distribution(0.5)(random_);
        const ErpKanban kanban = own ? prmCell.own
                                     : prmCell.others[std::uniform_int_distribution<std::size_t>(
                                           0, prmCell.others.size() - 1)(random_)];
        ErpUserLedger::Row row = ledger_.Read(kanban);
        if (row.shown.empty())
            return {};
        const bool held = row.shown[ErpField::Hold] == "1";
        const std::string day = row.shown.count(ErpField::Day) ? row.shown[ErpField::Day] : "";
        // Its open schedule on the board's day or the day before: the board shows it released too.
        const bool onTheBoard =
            row.openSchedule != 0 && (day == BoardDay(shared_.run) || day == BoardDay(shared_.run, 1));
        std::vector<ErpField> fields;
        if (onTheBoard)
            fields.push_back(ErpField::Hold);
        const std::string reason = OtherReason(row.shown[ErpField::Reason]);
        if (held && !reason.empty())
            fields.push_back(ErpField::Reason);
        if (!held && onTheBoard)
        {
            fields.push_back(ErpField::Quantity);
            fields.push_back(ErpField::Day);
            if (prmCell.lines > 1 && row.shown[ErpField::Line] != "0")
                fields.push_back(ErpField::Line);
        }
        if (fields.empty())
            return {};
        const ErpField field =
            fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(random_)];

        const std::string id = WideToUtf8(kanban.first);
        const std::string seqNo = std::to_string(kanban.second);
        const std::string schedule = std::to_string(row.openSchedule);
        ErpUserLedger::Values values;
        std::vector<std::string> args{"--db", run_.database, "set", "production-kanbans", id, seqNo};
        switch (field)
        {
        case ErpField::Hold:
            values = {{ErpField::Hold, held ? "0" : "1"}, {ErpField::Reason, held ? "" : reason}};
            args.push_back(held ? "hold=20" : "hold=10");
            args.push_back("reco=" + values[1].second);
            break;
        case ErpField::Reason:
            values = {{ErpField::Reason, reason}};
            args.push_back("reco=" + values[0].second);
            break;
        case ErpField::Quantity:
        {
            // A piece more or less, never down to what is made.
            const bool less =
                row.quantity - 1 > row.completed + 3 && std::bernoulli_distribution(0.5)(random_);
            values = {{field, ErpShownValue(field, std::to_string(row.quantity + (less ? -1 : 1)))}};
            args.push_back("kbqt=" + values[0].second);
            break;
        }
        case ErpField::Line:
            values = {{field, std::to_string(std::stoi(row.shown[ErpField::Line]) % prmCell.lines + 1)}};
            args = {"--db", run_.database, "set",    "schedules",
                    id,     seqNo,         schedule, "flln=" + values[0].second};
            break;
        case ErpField::Day:
        {
            values = {
                {field, day == BoardDay(shared_.run) ? BoardDay(shared_.run, 1) : BoardDay(shared_.run)}};
            std::string stored = values[0].second;
            std::replace(stored.begin(), stored.end(), '/', '-');
            args = {"--db", run_.database, "set", "schedules", id, seqNo, schedule, "sdat=" + stored};
            break;
        }
        }
        const std::vector<int> changes = ledger_.Write(prmCell.leader, kanban, values,
                                                       [&]
                                                       {
                                                           std::ostringstream out;
                                                           std::ostringstream err;
                                                           return RunErpSim(args, out, err) == 0;
                                                       });
        std::vector<Waiting> waiting;
        for (std::size_t value = 0; value < changes.size(); ++value)
            waiting.push_back(
                {prmCell.leader, kanban, values[value].first, values[value].second, changes[value]});
        return waiting;
    }

    // A reason code other than the one given, and never the leaders' own: what another ERP user
    // would put. Empty when the plant has no such code.
    std::string OtherReason(const std::string& prmCurrent)
    {
        std::vector<std::string> others;
        for (const std::wstring& code : run_.reasonCodes)
        {
            if (code != shared_.run.reasonCode && WideToUtf8(code) != prmCurrent)
                others.push_back(WideToUtf8(code));
        }
        if (others.empty())
            return "";
        return others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random_)];
    }

    Shared& shared_;
    const ErpUserRun& run_;
    ErpUserLedger& ledger_;
    std::mt19937 random_;
    ComPtr<IOstrelManager> manager_;
    std::vector<Cell> cells_;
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
    std::unique_ptr<ErpUserLedger> ledger;
    if (prmRun.erpUser)
        ledger = std::make_unique<ErpUserLedger>(prmRun.erpUser->database);
    const int clients = static_cast<int>(prmRun.cells.size()) + prmRun.planners + (ledger ? 1 : 0);
    Shared shared{prmRun, tally};
    shared.ledger = ledger.get();
    shared.chosen.resize(prmRun.cells.size());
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
    std::unique_ptr<ErpUser> erpUser = ledger ? std::make_unique<ErpUser>(shared) : nullptr;
    if (erpUser)
        threads.emplace_back([&erpUser] { erpUser->Run(); });
    if (prmRun.alongside)
    {
        started.get_future().wait();
        prmRun.alongside();
        shared.alongside = false;
    }
    for (std::thread& thread : threads)
        thread.join();
    if (ledger)
    {
        figures.erpChanges = ledger->Changes();
        figures.erpReached = ledger->ReachedCount();
        figures.erpUnreached = ledger->Unreached();
        figures.erpLost = ledger->Lost();
    }
    return figures;
}

std::optional<KanbanKey> ChangeableKanban(const ComPtr<IOstrelManager>& prmManager,
                                          const std::wstring& prmCell, const ManyPlannersRun& prmRun)
{
    std::wstring text;
    pugi::xml_document board;
    HRESULT built = S_OK;
    if (!ReadBoard(prmManager, prmCell, prmRun, text, board, built))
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

bool SetPassRate(const std::string& prmConfiguration, int prmSeconds)
{
    std::string configuration = ReadFile(prmConfiguration);
    const std::string rate = "NetListRefreshRate=";
    const std::size_t at = configuration.find(rate);
    if (at == std::string::npos)
        return false;
    configuration.replace(at, configuration.find('\n', at) - at, rate + std::to_string(prmSeconds));
    WriteFile(prmConfiguration, configuration);
    return true;
}

std::vector<std::wstring> AllReasonCodes(const ComPtr<IOstrelManager>& prmManager)
{
    BStr xml;
    const std::wstring text = Document(prmManager->GetAllReasonCodes(xml.Out()), xml);
    pugi::xml_document document;
    std::vector<std::wstring> codes;
    if (!document.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                              pugi::encoding_wchar))
        return codes;
    for (const pugi::xml_node code : document.child("GetAllReasonCodesData").children("ReasonCode"))
        codes.push_back(Utf8ToWide(code.attribute("Code").value()));
    return codes;
}

std::wstring FirstReasonCode(const ComPtr<IOstrelManager>& prmManager)
{
    const std::vector<std::wstring> codes = AllReasonCodes(prmManager);
    return codes.empty() ? L"" : codes.front();
}
