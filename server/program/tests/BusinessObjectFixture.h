#pragma once
// The real server on the business-object back end: the demo plant made an ERP database of the
// stand-in (company 100), its clock on the board date, read through the ERP's components.
#include "program/tests/ServerFixture.h"

#include "com/Bstr.h"
#include "com/Utf.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class BusinessObjectTest : public ServerTest
{
protected:
    // The demo plant as ERP company 100, its clock on the board date, the business-object
    // configuration beside it.
    void UseDemoCompany()
    {
        UseDemoPlant();
        UseAsCompany("demo.db");
    }
    // A plant file of the working folder made an ERP database (company 100), its clock on the board
    // date, the business-object configuration beside it.
    void UseAsCompany(const std::string& prmDatabase)
    {
        Erp({"--db", prmDatabase, "init", "--company", "100"});
        Erp({"--company", "100", "clock", "set", "2027/03/17 08:00:00"});
        std::string configuration = ReadFile(PLANDECK_DEMO_BOI_CONFIG);
        const std::size_t rules = configuration.find("\nRAVO=") + 1;
        configuration.replace(rules, configuration.find('\n', rules) - rules,
                              std::string("RAVO=") + PLANDECK_RAVO_KB);
        WriteFile(Work() + "/Ostrel.ini", configuration);
    }
    // The server on the demo company, connected; none when that failed.
    ComPtr<IOstrelManager> ConnectDemoCompany()
    {
        Register();
        UseDemoCompany();
        ComPtr<IOstrelManager> manager = Activate();
        if (manager && Connect(manager) != S_OK)
        {
            ADD_FAILURE() << WideToUtf8(TakeDescription());
            manager.Reset();
        }
        return manager;
    }
    static void Erp(const std::vector<std::string>& prmArgs)
    {
        const ProcessResult result = RunProgram(ERPSIM_PROGRAM, prmArgs);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    // The ERP's schedule row of a kanban (its first schedule), as the tool prints it.
    static std::string ErpSchedule(const std::string& prmKanbanId, const std::string& prmSeqNo,
                                   const std::string& prmScheduleSeqNo = "1")
    {
        return RunProgram(ERPSIM_PROGRAM,
                          {"--company", "100", "get", "schedules", prmKanbanId, prmSeqNo, prmScheduleSeqNo})
            .out;
    }
    // The element of a kanban in a board document; empty when the board does not show it.
    static std::wstring KanbanElement(const std::wstring& prmDocument, const std::wstring& prmKey)
    {
        const std::size_t at = prmDocument.find(prmKey);
        if (at == std::wstring::npos)
            return L"";
        const std::size_t from = prmDocument.rfind(L"<Kanban ", at);
        return prmDocument.substr(from, prmDocument.find(L"/>", at) - from);
    }
    static std::wstring Board(const ComPtr<IOstrelManager>& prmManager, int prmDay)
    {
        const BStr cell(L"ASM-1");
        BStr xml;
        EXPECT_EQ(prmManager->GenerateCLB(cell.get(), DateVariant(2027, 3, prmDay), xml.Out()), S_OK);
        return xml.ToWide();
    }
    // The Production Leveling Board of one day, which shows a late schedule at its own line balance.
    static std::wstring Leveling(const ComPtr<IOstrelManager>& prmManager, int prmDay)
    {
        const BStr cell(L"ASM-1");
        BStr xml;
        EXPECT_EQ(prmManager->GeneratePLB(cell.get(), DateVariant(2027, 3, prmDay), 1, xml.Out()), S_OK);
        return xml.ToWide();
    }

    struct Move
    {
        std::wstring question; // empty when the rules asked none
        std::wstring result;
    };
    // A scheduler-assistant move played to its end: the question answered with prmAnswer.
    static Move MoveKanban(const ComPtr<IOstrelManager>& prmManager, const wchar_t* prmId,
                           const wchar_t* prmSeqNo, int prmDay, int32_t prmAnswer = 1)
    {
        Move move;
        const BStr id(prmId);
        const BStr seqNo(prmSeqNo);
        VARIANT stamp{};
        int32_t handle = 0;
        EXPECT_EQ(prmManager->ChangeKanbanScheduledDate(id.get(), seqNo.get(), DateVariant(2027, 3, prmDay),
                                                        &handle, stamp),
                  S_OK);
        for (int i = 0; i < 2000; ++i)
        {
            int32_t status = -3;
            EXPECT_EQ(prmManager->GetDXStatus(handle, &status), S_OK);
            BStr request;
            if (status == 0 && prmManager->GetDXRequest(handle, request.Out()) == S_OK &&
                !request.ToWide().empty())
            {
                move.question = request.ToWide();
                EXPECT_EQ(prmManager->SetDXResponse(handle, prmAnswer), S_OK);
            }
            if (status == 2)
            {
                BStr result;
                EXPECT_EQ(prmManager->GetDXResult(handle, result.Out()), S_OK);
                move.result = result.ToWide();
                return move;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the move never finished";
        return move;
    }
};
