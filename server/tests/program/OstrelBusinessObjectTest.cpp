// The real server on the business-object back end: the demo plant made an ERP database of the
// stand-in, read through the ERP's components, with the helper components answering the company
// and help queries.
#include "ServerFixture.h"

#include "PDErrorCode.h"

#include "com/Bstr.h"
#include "com/Utf.h"

#include "halcyn/HCDateTimeEx.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace
{

class BusinessObjectTest : public ServerTest
{
protected:
    // The demo plant as ERP company 100, its clock on the board date, the business-object
    // configuration beside it.
    void UseDemoCompany()
    {
        UseDemoPlant();
        Erp({"--db", "demo.db", "init", "--company", "100"});
        Erp({"--company", "100", "clock", "set", "2027/03/17 08:00:00"});
        WriteFile(Work() + "/Ostrel.ini", ReadFile(PLANDECK_DEMO_BOI_CONFIG));
    }
    static void Erp(const std::vector<std::string>& prmArgs)
    {
        const ProcessResult result = RunProgram(ERPSIM_PROGRAM, prmArgs);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
};

TEST_F(BusinessObjectTest, TheDemoCompanyServesTheBoardsAndTheHelperQueries)
{
    Register();
    UseDemoCompany();
    Erp({"--company", "100", "company", "help=https://help.example/plandeck", "language=en", "pvrc=4.2"});
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());

    int32_t number = -1;
    ASSERT_EQ(manager->GetCompanyNumber(&number), S_OK);
    EXPECT_EQ(number, 100);
    const BStr user(L"ann");
    BStr server;
    BStr language;
    BStr pvrc;
    ASSERT_EQ(manager->GetHelpInfo(user.get(), server.Out(), language.Out(), pvrc.Out()), S_OK);
    EXPECT_EQ(server.ToWide(), L"https://help.example/plandeck");
    EXPECT_EQ(language.ToWide(), L"en");
    EXPECT_EQ(pvrc.ToWide(), L"4.2");

    const BStr cell(L"ASM-1");
    BStr xml;
    ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
    EXPECT_NE(xml.ToWide().find(L"KanbanId=\"L-BRK100\" SeqNo=\"3\""), std::wstring::npos);
    ASSERT_EQ(manager->GetAllSuppliers(xml.Out()), S_OK);
    EXPECT_NE(xml.ToWide().find(L"<Supplier "), std::wstring::npos) << "the ERP names the suppliers";
}

TEST_F(BusinessObjectTest, AManagerTheERPRefusesToCreateFailsTheConnectionNamingIt)
{
    Register();
    UseDemoCompany();
    // The server started by the activation reads it at each creation.
    setenv("ERPSIM_REFUSE_CREATE", "Q77bkvpcdSchedules.SchedulesManager", 1);
    ComPtr<IOstrelManager> manager = Activate();
    unsetenv("ERPSIM_REFUSE_CREATE");
    ASSERT_TRUE(manager);
    EXPECT_EQ(Connect(manager), PD_E_COMPONENT_CREATION);
    EXPECT_EQ(TakeDescription(), L"Q77bkvpcdSchedules.SchedulesManager");
    int32_t rate = 0;
    EXPECT_EQ(manager->GetClientRefreshRate(&rate), PD_E_NO_CONNECTION) << "no database stays behind";
}

// Both back ends load the same plant: their flat-file dumps agree, but for what the ERP keeps
// apart.
TEST_F(BusinessObjectTest, BothBackEndsDumpTheSamePlant)
{
    Register();
    UseDemoPlant();
    auto dump = [&](const std::string& prmFolder)
    {
        ComPtr<IOstrelManager> manager = Activate();
        EXPECT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        EXPECT_EQ(manager->DumpDatabase(), S_OK) << WideToUtf8(TakeDescription());
        std::filesystem::rename(Work() + "/FlatFileDump", Work() + "/" + prmFolder);
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
    };
    dump("oledb");
    UseDemoCompany();
    dump("boi");
    // The ERP's database (write-ahead log) still opens read-only for the OLE DB back end.
    WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("demo.db"));
    EXPECT_EQ(Connect(Activate()), S_OK) << WideToUtf8(TakeDescription());

    // What the two back ends rightly write differently:
    // - the order of the lines: each class dumps in load order, the ERP answers in key order and the
    //   OLE DB statements in table order (the calendar lines by date);
    // - an open end: the OLE DB loaders read a NULL expiry date as 2038/01/01, the business objects
    //   answer none ("") and the model keeps the last day, 9999/12/31;
    // - a supplier kanban's date that was never set: a NULL reads as 1970/01/01 from the tables,
    //   while the ERP's empty date stays the date of no date, which the dump writes empty;
    // - the schedules: the ERP's schedule manager answers the open schedules only (those still with
    //   a quantity to make), the completed ones live in its history.
    auto lines = [](const std::string& prmText, bool prmBusinessObjects)
    {
        std::multiset<std::string> set;
        std::size_t from = 0;
        while (from < prmText.size())
        {
            std::size_t end = prmText.find('\n', from);
            end = end == std::string::npos ? prmText.size() : end;
            std::string line = prmText.substr(from, end - from);
            from = end + 1;
            for (const auto& [open, same] :
                 {std::pair<std::string, std::string>{",9999/12/31,", ",2038/01/01,"},
                  {",1970/01/01,", ",,"}})
            {
                if (!prmBusinessObjects && open == ",9999/12/31,")
                    continue;
                for (std::size_t at; (at = line.find(open)) != std::string::npos;)
                    line.replace(at, open.size(), same);
            }
            set.insert(line);
        }
        return set;
    };
    auto field = [](const std::string& prmLine, int prmIndex)
    {
        std::size_t from = 0;
        for (int i = 0; i < prmIndex; ++i)
            from = prmLine.find(',', from) + 1;
        return std::atof(prmLine.substr(from, prmLine.find(',', from) - from).c_str());
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Work() + "/oledb"))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        std::multiset<std::string> oledb = lines(ReadFile(entry.path().string()), false);
        const std::multiset<std::string> boi = lines(ReadFile(Work() + "/boi/" + name), true);
        if (name == "kvpcd006")
        {
            // The header, then cell,pono,sdat,kbid,kbsq,dutn,tunt,flln,lbid,squa,cqua,sseq.
            for (auto it = oledb.begin(); it != oledb.end();)
                it = it->rfind("cell,", 0) != 0 && field(*it, 10) >= field(*it, 9) ? oledb.erase(it)
                                                                                   : std::next(it);
        }
        EXPECT_EQ(boi, oledb);
    }
    EXPECT_EQ(files, 12);
}

} // namespace

// The board follows what other ERP users do with the tool, and its holds and completions reach the
// ERP.
TEST_F(BusinessObjectTest, TheBoardFollowsTheErpToolAndWritesItsCompletionsBack)
{
    Register();
    UseDemoCompany();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const auto refresh = [&]
    {
        Erp({"--company", "100", "clock", "step", "60"});
        ASSERT_EQ(manager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
    };
    const auto board = [&](int prmDay)
    {
        const BStr cell(L"ASM-1");
        BStr xml;
        EXPECT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, prmDay), xml.Out()), S_OK);
        return xml.ToWide();
    };
    const auto erp = [](const std::vector<std::string>& prmArgs)
    {
        std::vector<std::string> args = {"--company", "100"};
        args.insert(args.end(), prmArgs.begin(), prmArgs.end());
        return RunProgram(ERPSIM_PROGRAM, args).out;
    };

    // Held by another ERP user.
    Erp({"--company", "100", "set", "production-kanbans", "L-BRK100", "6", "hold=10", "reco=MAT"});
    refresh();
    const std::wstring held = board(19);
    const std::size_t at = held.find(L"KanbanId=\"L-BRK100\" SeqNo=\"6\"");
    ASSERT_NE(at, std::wstring::npos) << WideToUtf8(held);
    EXPECT_NE(held.substr(at, held.find(L"/>", at) - at).find(L"OnHold=\"1\""), std::wstring::npos);

    // Completed from the board: the ERP's status and its open schedule follow; a second time the
    // ERP refuses with its message.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Variant stamp = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
    const BStr kanban(L"L-BRK100");
    ASSERT_EQ(manager->CompleteKanban(kanban.get(), 4, 40.0, &stamp), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_NE(erp({"get", "production-kanbans", "L-BRK100", "4"}).find("kbst=40"), std::string::npos);
    EXPECT_EQ(erp({"list", "schedules"}).find("kbid=L-BRK100 kbsq=4 "), std::string::npos);
    EXPECT_EQ(manager->CompleteKanban(kanban.get(), 4, 40.0, &stamp), PD_E_ERP_COMPLETION_REFUSED);
    EXPECT_NE(TakeDescription().find(L"completed already"), std::wstring::npos);

    // A completion reported on the shop floor: 1.5 hours on flow line 1 of today, once.
    Erp({"--company", "100", "history", "add", "ASM-1", "L-BRK100", "5", "1", "1", "1.5"});
    refresh();
    EXPECT_NE(board(17).find(L"<Line No=\"1\" CompCapacity=\"1.5"), std::wstring::npos)
        << WideToUtf8(board(17));
    refresh();
    EXPECT_NE(board(17).find(L"<Line No=\"1\" CompCapacity=\"1.5"), std::wstring::npos);
}
