// bench_changes [SECONDS [CLIENTS]]
//
// A load test of the kanban changes: the board server started as its own process on the demo plant,
// and many clients (threads, each with its own connection) moving the same few production kanbans
// of one cell on the board date for a bounded time. Each client changes a kanban to a value derived
// from the state it last saw: the production sequence it read plus one. It sends the stamp of the
// last document it read or of its own last accepted change, whichever came later, and reads the
// document again when the server refuses the change as made on a stale board.
//
// Afterwards every accepted change of a kanban, in the order of the values they wrote, must have been
// based on the value the one before it wrote (so none was accepted on a state older than the latest
// accepted change), and the server's final document must show each kanban's last accepted value.
// Exit code 1 when either fails. It also says how far the newest stamp handed back lies ahead of the
// clock: a change takes a millisecond past the stamp before it and a board none of its own, so the
// stamps lead the clock only while more than one change a millisecond is accepted.
#include "BenchCommandLine.h"
#include "BenchServer.h"

#include "base/OleDate.h"
#include "base/Utf.h"
#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr wchar_t cell[] = L"ASM-1";
constexpr int year = 2027, month = 3, day = 17; // the demo's board date
constexpr std::size_t kanbanCount = 4;
constexpr HRESULT staleBoard = static_cast<HRESULT>(0x800C010D);
// Production sequences are written with six decimals.
constexpr double sameValue = 5e-7;

struct KanbanKey
{
    std::wstring id;
    int32_t seqNo = 0;
    auto operator<=>(const KanbanKey&) const = default;
};

std::string Text(const KanbanKey& prmKey)
{
    return WideToUtf8(prmKey.id) + "/" + std::to_string(prmKey.seqNo);
}

struct Seen
{
    double sequence = 0;
    int32_t flowLine = 0;
};

// What a Cell Leader Board document says: its stamp and the scheduled kanbans.
struct Board
{
    DATE stamp = 0;
    std::map<KanbanKey, Seen> kanbans;
};

std::optional<Board> ReadBoard(const std::wstring& prmXml)
{
    pugi::xml_document document;
    const std::string text = WideToUtf8(prmXml);
    if (!document.load_buffer(text.data(), text.size()))
        return std::nullopt;
    const pugi::xml_node root = document.child("CLBData");
    const VARIANT stamp = DocumentStamp(prmXml);
    if (stamp.vt != VT_DATE)
        return std::nullopt;
    Board board;
    board.stamp = stamp.date;
    for (const pugi::xml_node kanban : root.child("Kanbans").children("Kanban"))
    {
        if (kanban.attribute("OnHold").as_int() != 0)
            continue;
        const KanbanKey key{Utf8ToWide(kanban.attribute("KanbanId").value()),
                            kanban.attribute("SeqNo").as_int()};
        board.kanbans[key] =
            Seen{kanban.attribute("ProductionSequence").as_double(), kanban.attribute("FlowLine").as_int()};
    }
    return board;
}

VARIANT BoardDay()
{
    return DateVariant(year, month, day);
}

// The document of the cell and day, or the call's code.
HRESULT GenerateBoard(IOstrelManager& prmManager, std::optional<Board>& prmBoard)
{
    BStr xml;
    const HRESULT result = prmManager.GenerateCLB(BStr(cell).get(), BoardDay(), xml.Out());
    if (FAILED(result))
        return result;
    prmBoard = ReadBoard(std::wstring(xml.get(), xml.get() + xml.Length()));
    return prmBoard ? S_OK : E_UNEXPECTED;
}

struct Accepted
{
    KanbanKey kanban;
    double value = 0;
    double base = 0;
    int32_t flowLine = 0;
    int64_t stamp = 0; // the stamp handed back, Unix milliseconds
    double wall = 0;   // seconds since the start, when the answer came
    int client = 0;
};

// What one client did.
struct ClientRecord
{
    long documents = 0;
    long changes = 0;
    std::vector<Accepted> accepted;
    std::map<HRESULT, long> refusals;
    std::map<HRESULT, std::wstring> firstDescription;
    const char* notImplemented = nullptr; // the method that answered E_NOTIMPL
    std::string broken;                   // a failure that ended the client
};

std::atomic<bool> stop{false};

// What the clients share: the kanbans, and the start, set once every client has connected.
struct Plan
{
    std::vector<KanbanKey> kanbans;
    double seconds = 0;
    Clock::time_point start;
};

using StartLine = std::barrier<std::function<void()>>;

std::string Failure(const char* prmWhat, HRESULT prmResult)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s: 0x%08X", prmWhat, static_cast<unsigned>(prmResult));
    return text;
}

// One client: its own connection and logon, then changes until the time is up.
void RunClient(int prmClient, const Plan& prmRun, StartLine& prmStartLine, ClientRecord& prmRecord)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IOstrelManager> manager;
    HRESULT result = CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager);
    if (SUCCEEDED(result))
    {
        const BStr user(L"client-" + std::to_wstring(prmClient));
        const BStr host(L"bench-" + std::to_wstring(prmClient));
        const BStr empty(L"");
        result = manager->InitDbConnection(user.get(), empty.get(), host.get(), empty.get());
    }
    prmStartLine.arrive_and_wait();
    if (FAILED(result))
        prmRecord.broken = Failure("cannot connect", result);
    const Clock::time_point end = prmRun.start + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(prmRun.seconds));

    std::map<KanbanKey, Seen> seen;
    DATE stamp = 0;
    bool stale = true;
    std::size_t next = static_cast<std::size_t>(prmClient) % prmRun.kanbans.size();
    while (prmRecord.broken.empty() && !stop && Clock::now() < end)
    {
        if (stale)
        {
            std::optional<Board> board;
            result = GenerateBoard(*manager.get(), board);
            ++prmRecord.documents;
            if (FAILED(result))
            {
                prmRecord.broken = Failure("GenerateCLB failed", result);
                break;
            }
            seen = board->kanbans;
            stamp = board->stamp;
            stale = false;
        }
        const KanbanKey& kanban = prmRun.kanbans[next];
        next = (next + 1) % prmRun.kanbans.size();
        const auto found = seen.find(kanban);
        if (found == seen.end())
        {
            // Not on this board (held or done meanwhile): read again.
            stale = true;
            continue;
        }
        const Seen base = found->second;
        const double value = base.sequence + 1;
        const int32_t flowLine = base.flowLine != 0 ? base.flowLine : 1;
        VARIANT stampIo{};
        stampIo.vt = VT_DATE;
        stampIo.date = stamp;
        int32_t status = 0;
        result = manager->ScheduleKanban(BStr(cell).get(), BoardDay(), BStr(kanban.id).get(), kanban.seqNo,
                                         flowLine, value, &stampIo, &status);
        const double wall = std::chrono::duration<double>(Clock::now() - prmRun.start).count();
        ++prmRecord.changes;
        if (SUCCEEDED(result))
        {
            if (stampIo.vt != VT_DATE)
            {
                prmRecord.broken = "an accepted change answered no VT_DATE stamp";
                break;
            }
            int64_t handedBack = 0;
            OleDateToUnixMillis(stampIo.date, &handedBack);
            prmRecord.accepted.push_back(
                Accepted{kanban, value, base.sequence, flowLine, handedBack, wall, prmClient});
            found->second = Seen{value, flowLine};
            stamp = stampIo.date;
            continue;
        }
        const std::optional<ErrorDetails> details = TakeErrorDetails();
        if (result == E_NOTIMPL)
        {
            prmRecord.notImplemented = "ScheduleKanban";
            prmRecord.broken = Failure("ScheduleKanban", result);
            break;
        }
        ++prmRecord.refusals[result];
        if (details && !prmRecord.firstDescription.count(result))
            prmRecord.firstDescription[result] = details->description;
        stale = true;
    }
    if (!prmRecord.broken.empty())
        stop = true;
    manager.Reset();
    CoUninitialize();
}

std::string Code(HRESULT prmCode)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(prmCode));
    return text;
}

bool Same(double prmA, double prmB)
{
    return std::fabs(prmA - prmB) < sameValue;
}

// Prints the figures and the checks; the exit code.
int Report(const Plan& prmPlan, const std::vector<ClientRecord>& prmRecords, double prmElapsed,
           int64_t prmEndWall /* Unix milliseconds */, const Board& prmInitial,
           const std::optional<Board>& prmFinal, HRESULT prmFinalResult)
{
    long documents = 0;
    long changes = 0;
    std::map<HRESULT, long> refusals;
    std::map<HRESULT, std::wstring> descriptions;
    std::vector<Accepted> accepted;
    std::map<int, long> acceptedByClient;
    std::vector<std::string> broken;
    const char* notImplemented = nullptr;
    for (std::size_t client = 0; client < prmRecords.size(); ++client)
    {
        const ClientRecord& record = prmRecords[client];
        documents += record.documents;
        changes += record.changes;
        for (const auto& [code, count] : record.refusals)
            refusals[code] += count;
        descriptions.insert(record.firstDescription.begin(), record.firstDescription.end());
        accepted.insert(accepted.end(), record.accepted.begin(), record.accepted.end());
        if (!record.accepted.empty())
            acceptedByClient[static_cast<int>(client)] = static_cast<long>(record.accepted.size());
        if (record.notImplemented != nullptr)
            notImplemented = record.notImplemented;
        if (!record.broken.empty() && record.notImplemented == nullptr)
            broken.push_back("client " + std::to_string(client) + ": " + record.broken);
    }
    if (notImplemented != nullptr)
    {
        std::printf("skipped: %s answers E_NOTIMPL, it is not built in this server yet; nothing to check\n",
                    notImplemented);
        return 0;
    }

    std::printf("calls: %ld in %.2f s, %.0f calls/s (%ld GenerateCLB, %ld ScheduleKanban)\n",
                documents + changes, prmElapsed, static_cast<double>(documents + changes) / prmElapsed,
                documents, changes);
    long most = 0;
    for (const auto& [client, count] : acceptedByClient)
        most = std::max(most, count);
    std::printf("accepted changes: %zu (%.1f/s), by %zu of %zu clients, at most %ld by one\n",
                accepted.size(), static_cast<double>(accepted.size()) / prmElapsed, acceptedByClient.size(),
                prmRecords.size(), most);
    for (const auto& [code, count] : refusals)
    {
        const auto description = descriptions.find(code);
        std::printf("refused %s: %ld%s%s\n", Code(code).c_str(), count,
                    description != descriptions.end() && !description->second.empty() ? " " : "",
                    description != descriptions.end() ? WideToUtf8(description->second).c_str() : "");
    }

    std::vector<std::string> faults = broken;
    if (accepted.empty())
        faults.push_back("no change was accepted");
    // A change is handed its own stamp back only when nothing else changed since the stamp it sent,
    // so the stamps do not order the changes. Every change writes the value it read plus one: in the
    // server's order the accepted values of a kanban run up one by one, so they are sorted by value,
    // and two changes from one state (a lost update) show as a value accepted twice.
    std::sort(accepted.begin(), accepted.end(),
              [](const Accepted& prmA, const Accepted& prmB)
              {
                  if (prmA.kanban != prmB.kanban)
                      return prmA.kanban < prmB.kanban;
                  return prmA.value != prmB.value ? prmA.value < prmB.value : prmA.wall < prmB.wall;
              });
    int64_t newest = INT64_MIN;
    for (const Accepted& change : accepted)
        newest = std::max(newest, change.stamp);
    if (!accepted.empty())
        std::printf("stamps: the newest handed back lies %.3f s ahead of the clock at the end\n",
                    static_cast<double>(newest - prmEndWall) / 1000.0);

    std::map<KanbanKey, Seen> last;
    for (const KanbanKey& kanban : prmPlan.kanbans)
        last[kanban] = prmInitial.kanbans.at(kanban);
    long stale = 0;
    for (const Accepted& change : accepted)
    {
        Seen& previous = last[change.kanban];
        if (!Same(change.base, previous.sequence))
        {
            if (++stale <= 5)
            {
                char text[200];
                std::snprintf(
                    text, sizeof text,
                    "%s: client %d wrote %f on a state of %f at %.3f s, the last accepted value was %f",
                    Text(change.kanban).c_str(), change.client, change.value, change.base, change.wall,
                    previous.sequence);
                faults.push_back(text);
            }
        }
        previous = Seen{change.value, change.flowLine};
    }
    if (stale > 5)
        faults.push_back(std::to_string(stale - 5) + " more changes accepted on a stale state");

    if (!prmFinal)
        faults.push_back("the final GenerateCLB failed: " + Code(prmFinalResult));
    else
    {
        for (const auto& [kanban, expected] : last)
        {
            const auto shown = prmFinal->kanbans.find(kanban);
            if (shown == prmFinal->kanbans.end())
                faults.push_back(Text(kanban) + " is missing from the final document");
            else if (!Same(shown->second.sequence, expected.sequence) ||
                     shown->second.flowLine != expected.flowLine)
            {
                char text[200];
                std::snprintf(
                    text, sizeof text,
                    "%s: the final document shows %f on flow line %d, the last accepted change wrote %f "
                    "on flow line %d",
                    Text(kanban).c_str(), shown->second.sequence, shown->second.flowLine, expected.sequence,
                    expected.flowLine);
                faults.push_back(text);
            }
        }
    }
    for (const std::string& fault : faults)
        std::printf("fault: %s\n", fault.c_str());
    std::printf("result: %s\n", faults.empty() ? "PASS" : "FAIL");
    return faults.empty() ? 0 : 1;
}

int Measure(double prmSeconds, int prmClients)
{
    BenchServer server;
    server.SetUp();
    server.RegisterServer();
    server.UseDemoPlant();
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        return 1;
    const ComPtr<IOstrelManager> manager = server.Activate();
    if (!manager || FAILED(server.Connect(manager)))
    {
        std::fprintf(stderr, "cannot start or connect the board server\n");
        server.TearDown();
        return 1;
    }

    std::optional<Board> initial;
    HRESULT result = GenerateBoard(*manager.get(), initial);
    if (result == E_NOTIMPL)
    {
        std::printf("skipped: this server does not build the Cell Leader Board yet (GenerateCLB answers "
                    "E_NOTIMPL)\n");
        server.TearDown();
        return 0;
    }
    if (FAILED(result))
    {
        std::fprintf(stderr, "GenerateCLB of %s failed: 0x%08X %s\n", WideToUtf8(cell).c_str(),
                     static_cast<unsigned>(result), WideToUtf8(BenchServer::TakeDescription()).c_str());
        server.TearDown();
        return 1;
    }
    std::vector<KanbanKey> kanbans;
    for (const auto& [key, seen] : initial->kanbans)
    {
        if (kanbans.size() < kanbanCount)
            kanbans.push_back(key);
    }
    if (kanbans.empty())
    {
        std::fprintf(stderr, "the board of %s shows no scheduled kanban\n", WideToUtf8(cell).c_str());
        server.TearDown();
        return 1;
    }
    std::printf("%d clients change %zu kanbans of cell %s on %04d/%02d/%02d for %.0f s:", prmClients,
                kanbans.size(), WideToUtf8(cell).c_str(), year, month, day, prmSeconds);
    for (const KanbanKey& key : kanbans)
        std::printf(" %s", Text(key).c_str());
    std::printf("\n");

    Plan run;
    run.kanbans = kanbans;
    run.seconds = prmSeconds;
    std::vector<ClientRecord> records(static_cast<std::size_t>(prmClients));
    StartLine startLine(prmClients, std::function<void()>([&run] { run.start = Clock::now(); }));
    std::vector<std::thread> clients;
    for (int client = 0; client < prmClients; ++client)
        clients.emplace_back(RunClient, client, std::cref(run), std::ref(startLine),
                             std::ref(records[static_cast<std::size_t>(client)]));
    for (std::thread& client : clients)
        client.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - run.start).count();
    const int64_t endWall = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();

    std::optional<Board> final;
    result = GenerateBoard(*manager.get(), final);
    server.TearDown();
    return Report(run, records, elapsed, endWall, *initial, final, result);
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    int clients = 50;
    if (!ReadDurationAndCount(argc, argv, "bench_changes [SECONDS [CLIENTS]]", seconds, clients))
        return 2;
    return Measure(seconds, clients);
}
