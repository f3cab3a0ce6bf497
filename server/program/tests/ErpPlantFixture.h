#pragma once
// The real server on a new demo company of the ERP stand-in for each case, with what its boards and
// dump show, the ERP's rows, and the change-list pass a case forces: what the tests of the
// write-backs and of the ERP's own users share.
#include "program/tests/BusinessObjectFixture.h"

#include "halcyn/HCDateTimeEx.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

class ErpPlantTest : public BusinessObjectTest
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
            // The pass a new server starts with has ended: on a busy machine it would otherwise run
            // among the changes of a case, whose passes are the ones the case forces.
            EXPECT_EQ(manager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
        }
        return manager;
    }

    // The boards Shown() draws besides the status board and the dump: those of the cells on the
    // days, and the detail of the kanbans.
    struct Scope
    {
        std::vector<const wchar_t*> cells;
        std::vector<int> days;
        std::vector<std::pair<const wchar_t*, int>> details;
    };
    Scope scope_{{L"ASM-1", L"MCH-1"},
                 {17, 18, 19, 23, 30},
                 {{L"L-BRK100", 3},
                  {L"L-BRK100", 4},
                  {L"L-BRK100", 6},
                  {L"L-BRK110", 4},
                  {L"L-BRK110", 6},
                  {L"L-BRC340", 3}}};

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
        for (const wchar_t* cellId : scope_.cells)
        {
            const BStr cell(cellId);
            for (int day : scope_.days)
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
        for (const auto& [id, seqNo] : scope_.details)
        {
            const BStr kanban(id);
            document(WideToUtf8(id) + " " + std::to_string(seqNo) + " detail",
                     prmManager->GetKanbanDetail(kanban.get(), seqNo, xml.Out()), xml);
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

public:
    // A board's stamp taken now.
    static Variant Now() { return Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC())); }

    // A production kanban's ERP row, as the tool prints it.
    static std::string ErpKanban(const std::string& prmKanbanId, const std::string& prmSeqNo)
    {
        return RunProgram(ERPSIM_PROGRAM,
                          {"--company", "100", "get", "production-kanbans", prmKanbanId, prmSeqNo})
            .out;
    }

    // What the ERP holds of the plant, as the tool lists it.
    static std::string ErpPlant()
    {
        std::string plant;
        for (const char* table : {"production-kanbans", "schedules"})
            plant += RunProgram(ERPSIM_PROGRAM, {"--company", "100", "list", table}).out;
        return plant;
    }

    // The board's changes as the client sends them, each with the board's stamp, which takes what the
    // change hands back.
    static HRESULT Hold(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmKanban,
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

    static HRESULT Booked(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp,
                          const wchar_t* prmKanban, int32_t prmSeqNo, double prmQuantity, int32_t prmFlowLine)
    {
        const BStr kanban(prmKanban);
        double duration = 0;
        double completed = 0;
        return prmManager->CompletedQuantity(kanban.get(), prmSeqNo, prmQuantity, prmFlowLine, &prmStamp,
                                             &duration, &completed);
    }

    static HRESULT Complete(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp,
                            const wchar_t* prmKanban, int32_t prmSeqNo, double prmQuantity)
    {
        const BStr kanban(prmKanban);
        return prmManager->CompleteKanban(kanban.get(), prmSeqNo, prmQuantity, &prmStamp);
    }

    static HRESULT Schedule(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp,
                            const wchar_t* prmCell, int prmDay, const wchar_t* prmKanban, int32_t prmSeqNo,
                            int32_t prmFlowLine, double prmProdSeq)
    {
        const BStr cell(prmCell);
        const BStr kanban(prmKanban);
        int32_t status = 0;
        return prmManager->ScheduleKanban(cell.get(), DateVariant(2027, 3, prmDay), kanban.get(), prmSeqNo,
                                          prmFlowLine, prmProdSeq, &prmStamp, &status);
    }

    // The line balance of a day of a mixed-model cell.
    static HRESULT Balance(const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp,
                           const wchar_t* prmCell, int prmDay, const wchar_t* prmLineBalance)
    {
        const BStr cell(prmCell);
        const BStr lineBalance(prmLineBalance);
        const BStr noItem(L"");
        int32_t result = 0;
        return prmManager->SetLineBalance(cell.get(), DateVariant(2027, 3, prmDay), lineBalance.get(),
                                          &result, prmStamp, noItem.get());
    }
};
