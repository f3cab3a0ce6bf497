// What the board server writes to the ERP: every accepted change leaves the model as the next
// change-list pass and a restart make it, and a change whose values the ERP, its change list or the
// load would refuse is refused first, with nothing written.
#include "program/tests/BusinessObjectFixture.h"

#include "model/PDErrorCode.h"

#include "halcyn/HCDateTimeEx.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace
{

// A board's stamp taken now.
Variant Now()
{
    return Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
}

class BusinessObjectWritesTest : public BusinessObjectTest
{
protected:
    void SetUp() override
    {
        BusinessObjectTest::SetUp();
        Register();
    }

    // A new demo company (its tables changed by prmSql first) and the server on it, connected; the
    // one before ends first.
    ComPtr<IOstrelManager> Restart(bool prmNewCompany, const std::string& prmSql = "")
    {
        for (const ComPtr<IOstrelManager>& server : servers_)
            EXPECT_EQ(server->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
        if (prmNewCompany)
        {
            // The ERP's own tables (its change list, its clock) go with the file.
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(Work() + "/demo.db" + suffix);
            UseDemoCompany();
            if (!prmSql.empty())
                RunSql(Work() + "/demo.db", prmSql);
        }
        ComPtr<IOstrelManager> manager = Activate();
        EXPECT_TRUE(manager);
        if (manager)
        {
            EXPECT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        }
        return manager;
    }

    // Everything the boards and the dump show of the plant, the documents' own stamps left out.
    std::map<std::string, std::wstring> Shown(const ComPtr<IOstrelManager>& prmManager)
    {
        std::map<std::string, std::wstring> shown;
        const auto document = [&](const std::string& prmName, HRESULT prmResult, BStr& prmXml)
        {
            EXPECT_EQ(prmResult, S_OK) << prmName << ": " << WideToUtf8(TakeDescription());
            static const std::wregex stamp(L" TimeStamp=\"[^\"]*\"");
            shown[prmName] = std::regex_replace(prmXml.ToWide(), stamp, L"");
        };
        for (const wchar_t* cellId : {L"ASM-1", L"MCH-1"})
        {
            const BStr cell(cellId);
            for (int day : {17, 18, 19, 23, 30})
            {
                BStr xml;
                document(WideToUtf8(cellId) + " CLB " + std::to_string(day),
                         prmManager->GenerateCLB(cell.get(), DateVariant(2027, 3, day), xml.Out()), xml);
            }
            BStr xml;
            document(WideToUtf8(cellId) + " PLB",
                     prmManager->GeneratePLB(cell.get(), DateVariant(2027, 3, 17), 14, xml.Out()), xml);
        }
        const BStr all(L"");
        BStr xml;
        document("KSB", prmManager->GenerateKSB(1, 15, all.get(), 0, xml.Out()), xml);
        for (const auto& [id, seqNo] : std::vector<std::pair<const wchar_t*, int>>{
                 {L"L-BRK100", 4}, {L"L-BRK100", 6}, {L"L-BRK110", 6}, {L"L-BRC340", 3}})
        {
            const BStr kanban(id);
            document(WideToUtf8(id) + " detail", prmManager->GetKanbanDetail(kanban.get(), seqNo, xml.Out()),
                     xml);
        }
        // The dump in line order: a record the model took later stands later in its class.
        EXPECT_EQ(prmManager->DumpDatabase(), S_OK) << WideToUtf8(TakeDescription());
        for (const auto& entry : std::filesystem::directory_iterator(Work() + "/FlatFileDump"))
        {
            std::istringstream text(ReadFile(entry.path().string()));
            std::vector<std::string> lines;
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            std::wstring sorted;
            for (const std::string& line : lines)
                sorted += Utf8ToWide(line) + L"\n";
            shown["dump " + entry.path().filename().string()] = sorted;
        }
        return shown;
    }

    // The lines of each document that only one of the two shows.
    static std::string Differences(const std::map<std::string, std::wstring>& prmExpected,
                                   const std::map<std::string, std::wstring>& prmActual)
    {
        const auto lines = [](const std::wstring& prmText)
        {
            std::multiset<std::wstring> set;
            std::wistringstream text(prmText);
            for (std::wstring line; std::getline(text, line);)
                set.insert(line);
            return set;
        };
        std::string differences;
        for (const auto& [name, text] : prmExpected)
        {
            const auto found = prmActual.find(name);
            const std::multiset<std::wstring> before = lines(text);
            const std::multiset<std::wstring> after = lines(found != prmActual.end() ? found->second : L"");
            for (const auto& [from, to, sign] : {std::tuple{&before, &after, "- "}, {&after, &before, "+ "}})
            {
                std::vector<std::wstring> only;
                std::set_difference(from->begin(), from->end(), to->begin(), to->end(),
                                    std::back_inserter(only));
                for (const std::wstring& line : only)
                    differences += name + ": " + sign + WideToUtf8(line) + "\n";
            }
        }
        return differences;
    }

    void ForceChangeListPass(const ComPtr<IOstrelManager>& prmManager)
    {
        Erp({"--company", "100", "clock", "step", "60"});
        ASSERT_EQ(prmManager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
    }
};

// One change or a few, sent as a board sends them: each with the stamp the one before handed back.
struct Change
{
    const char* what;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, Variant&)> make;
};

HRESULT Hold(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmKanban,
             int32_t prmSeqNo, const wchar_t* prmReason, int32_t prmOnHold)
{
    const BStr kanban(prmKanban);
    const BStr reason(prmReason);
    double duration = 0;
    int32_t unit = 0;
    int32_t status = 0;
    return prmManager->HoldKanban(kanban.get(), prmSeqNo, reason.get(), prmOnHold, &prmStamp, &duration,
                                  &unit, &status);
}

HRESULT Booked(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmKanban,
               int32_t prmSeqNo, double prmQuantity, int32_t prmFlowLine)
{
    const BStr kanban(prmKanban);
    double duration = 0;
    double completed = 0;
    return prmManager->CompletedQuantity(kanban.get(), prmSeqNo, prmQuantity, prmFlowLine, &prmStamp,
                                         &duration, &completed);
}

HRESULT Complete(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmKanban,
                 int32_t prmSeqNo, double prmQuantity)
{
    const BStr kanban(prmKanban);
    return prmManager->CompleteKanban(kanban.get(), prmSeqNo, prmQuantity, &prmStamp);
}

HRESULT Schedule(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmCell,
                 int prmDay, const wchar_t* prmKanban, int32_t prmSeqNo, int32_t prmFlowLine,
                 double prmProdSeq)
{
    const BStr cell(prmCell);
    const BStr kanban(prmKanban);
    int32_t status = 0;
    return prmManager->ScheduleKanban(cell.get(), DateVariant(2027, 3, prmDay), kanban.get(), prmSeqNo,
                                      prmFlowLine, prmProdSeq, &prmStamp, &status);
}

TEST_F(BusinessObjectWritesTest, EveryAcceptedChangeLeavesTheModelAsTheNextPassAndARestartFindIt)
{
    const BStr asm1(L"ASM-1");
    const std::vector<Change> changes = {
        {"a hold", [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK100", 4, L"MAT", 1); }},
        {"a release", [](const auto& m, Variant& t) { return Hold(m, t, L"L-BRK110", 6, L"", 0); }},
        {"a completion", [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRK100", 4, 40); }},
        {"a completion of a kanban of days to come",
         [](const auto& m, Variant& t) { return Complete(m, t, L"L-BRC340", 3, 50); }},
        {"a completed quantity",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 10, 2); }},
        {"a completed quantity on another flow line",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 10, 1); }},
        {"a completed quantity beyond the schedule's",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 4, 50, 2); }},
        {"a completed quantity of a day to come",
         [](const auto& m, Variant& t) { return Booked(m, t, L"L-BRK100", 6, 5, 1); }},
        {"a move on the day's flow lines",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3); }},
        {"a move of an empty kanban onto a flow line",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 19, L"L-BRK100", 6, 1, 1); }},
        {"a move off the flow lines",
         [](const auto& m, Variant& t) { return Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 0, 0); }},
        {"a hold of a kanban in process",
         [](const auto& m, Variant& t)
         {
             const HRESULT placed = Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3);
             return FAILED(placed) ? placed : Hold(m, t, L"L-BRK100", 4, L"MAT", 1);
         }},
        {"a renumbering", [&](const auto& m, Variant&)
         { return m->RescheduleFlowLine(asm1.get(), DateVariant(2027, 3, 17), 2); }},
        {"a line balance",
         [&](const auto& m, Variant& t)
         {
             const BStr lineBalance(L"A1");
             const BStr noItem(L"");
             int32_t result = 0;
             return m->SetLineBalance(asm1.get(), DateVariant(2027, 3, 17), lineBalance.get(), &result, t,
                                      noItem.get());
         }},
        {"an assistant's move", [](const auto& m, Variant&)
         { return MoveKanban(m, L"L-BRK100", L"4", 18).result.empty() ? S_OK : E_FAIL; }},
        {"an assistant's move to a day of another line balance", [](const auto& m, Variant&)
         { return MoveKanban(m, L"L-BRK100", L"6", 23).result.empty() ? S_OK : E_FAIL; }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        Variant stamp = Now();
        ASSERT_EQ(change.make(manager, stamp), S_OK) << WideToUtf8(TakeDescription());
        const std::map<std::string, std::wstring> written = Shown(manager);
        ForceChangeListPass(manager);
        EXPECT_EQ(Differences(written, Shown(manager)), "") << "the change-list pass changed the model";
        manager = Restart(false);
        ASSERT_TRUE(manager);
        EXPECT_EQ(Differences(written, Shown(manager)), "") << "a restart loads another plant";
    }
}

// What the ERP holds of the plant, as the tool lists it.
std::string ErpPlant()
{
    std::string plant;
    for (const char* table : {"production-kanbans", "schedules"})
        plant += RunProgram(ERPSIM_PROGRAM, {"--company", "100", "list", table}).out;
    return plant;
}

// A value the ERP would keep and no load take back (an ERP plant that no longer loads, a change list
// no pass can read) is refused before anything is written, and names what it is.
TEST_F(BusinessObjectWritesTest, AChangeTheLoadsWouldRefuseIsRefusedWithNothingWritten)
{
    // A schedule of 2e9 hours, and a line balance whose takt of 2e9 hours makes every schedule of the
    // day longer: 39 of them for L-BRK100:4's 40 pieces.
    ComPtr<IOstrelManager> manager = Restart(
        true, "UPDATE kvpcd006 SET dutn = 2000000000 WHERE kbid = 'L-BRK100' AND kbsq = 5;"
              "UPDATE kvpcd005 SET takt = 2000000000, tunt = 10 WHERE cell = 'ASM-1' AND lbid = 'A1'");
    ASSERT_TRUE(manager);
    const std::map<std::string, std::wstring> shown = Shown(manager);
    const std::string erp = ErpPlant();
    const BStr asm1(L"ASM-1");
    const BStr a1(L"A1");
    const BStr noItem(L"");
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Refusal
    {
        const char* what;
        std::function<HRESULT(Variant&)> change;
        HRESULT code;
        std::wstring text;
    };
    const Refusal refusals[] = {
        {"a completed quantity beyond the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, 3e9, 1); }, E_INVALIDARG, L"<none>"},
        {"a completed quantity of 1e308",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, 1e308, 1); }, E_INVALIDARG, L"<none>"},
        {"a completed quantity that is no number",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 4, nan, 1); }, E_INVALIDARG, L"<none>"},
        {"a completion beyond the largest real",
         [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, 3e9); }, E_INVALIDARG, L"<none>"},
        {"an infinite completion", [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, inf); },
         E_INVALIDARG, L"<none>"},
        {"a negative completion", [&](Variant& t) { return Complete(manager, t, L"L-BRC340", 3, -1); },
         E_INVALIDARG, L"<none>"},
        {"a kanban's completed quantity grown beyond the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 3, 2147483640, 1); }, E_INVALIDARG,
         L"The completed quantity of L-BRK100:3: 2.14748e+09 lies beyond 2147483647, the largest real of a "
         L"plant"},
        {"a completed part longer than the largest real",
         [&](Variant& t) { return Booked(manager, t, L"L-BRK100", 5, 50, 2); }, E_INVALIDARG,
         L"The duration of the completed part of L-BRK100:5: 2.5e+09 lies beyond 2147483647, the largest "
         L"real of a plant"},
        {"a line balance that makes a schedule longer than the largest real",
         [&](Variant& t)
         {
             int32_t result = 0;
             return manager->SetLineBalance(asm1.get(), DateVariant(2027, 3, 17), a1.get(), &result, t,
                                            noItem.get());
         },
         E_INVALIDARG,
         L"The duration of the schedule of L-BRK100:4 at line balance A1: 7.8e+10 lies beyond 2147483647, "
         L"the largest real of a plant"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        Variant stamp = Now();
        EXPECT_EQ(refusal.change(stamp), refusal.code);
        EXPECT_EQ(TakeDescription(), refusal.text);
    }
    EXPECT_EQ(ErpPlant(), erp) << "a refused change wrote to the ERP";
    EXPECT_EQ(Differences(shown, Shown(manager)), "");
    ForceChangeListPass(manager);
    manager = Restart(false);
    ASSERT_TRUE(manager);
    EXPECT_EQ(Differences(shown, Shown(manager)), "");
}

} // namespace
