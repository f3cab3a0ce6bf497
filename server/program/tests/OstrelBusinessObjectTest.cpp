// The real server on the business-object back end: the demo plant made an ERP database of the
// stand-in, read through the ERP's components, with the helper components answering the company
// and help queries.
#include "program/tests/BusinessObjectFixture.h"

#include "model/PDErrorCode.h"

#include "com/Bstr.h"
#include "com/Utf.h"

#include "halcyn/HCDateTimeEx.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <utility>

namespace
{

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
    ComPtr<IOstrelManager> manager = ConnectDemoCompany();
    ASSERT_TRUE(manager);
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

    // Completed from the board: the ERP's status and its open schedule follow. The board is handed
    // the completion's stamp, so a second completion from it reaches the ERP, which refuses it. The
    // stamp sent is the clock's, taken once past the second the board above may carry.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Variant stamp = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
    const BStr kanban(L"L-BRK100");
    ASSERT_EQ(manager->CompleteKanban(kanban.get(), 4, 40.0, &stamp), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_NE(erp({"get", "production-kanbans", "L-BRK100", "4"}).find("kbst=40"), std::string::npos);
    EXPECT_EQ(erp({"list", "schedules"}).find("kbid=L-BRK100 kbsq=4 "), std::string::npos);
    EXPECT_EQ(manager->CompleteKanban(kanban.get(), 4, 40.0, &stamp), PD_E_ERP_COMPLETION_REFUSED);
    EXPECT_EQ(TakeDescription(), L"the production kanban L-BRK100:4 is completed already");

    // A completion reported on the shop floor: 1.5 hours on flow line 1 of today, once.
    Erp({"--company", "100", "history", "add", "ASM-1", "L-BRK100", "5", "1", "1", "1.5"});
    refresh();
    EXPECT_NE(board(17).find(L"<Line No=\"1\" CompCapacity=\"1.5"), std::wstring::npos)
        << WideToUtf8(board(17));
    refresh();
    EXPECT_NE(board(17).find(L"<Line No=\"1\" CompCapacity=\"1.5"), std::wstring::npos);
}

// The number a document gives an attribute after prmAnchor; NaN when it has none there.
double AttributeAfter(const std::wstring& prmDocument, const std::wstring& prmAnchor,
                      const std::wstring& prmName)
{
    const std::size_t at = prmDocument.find(prmAnchor);
    const std::size_t value = at == std::wstring::npos ? at : prmDocument.find(prmName + L"=\"", at);
    if (value == std::wstring::npos)
        return std::nan("");
    return std::wcstod(prmDocument.c_str() + value + prmName.size() + 2, nullptr);
}

// Another ERP user moves a completed part off the board date: after a pass the board books what a
// load of the same ERP books, nothing on the day it left and nothing on the day it reached, where
// the ERP now holds its 1.75 hours.
TEST_F(BusinessObjectTest, ACompletedPartTheErpMovesOffTheBoardDateTakesItsMinutesAlong)
{
    ComPtr<IOstrelManager> manager = ConnectDemoCompany();
    ASSERT_TRUE(manager);
    // Flow line 2's completed hours of a day, and the replenishment hours the board date consumed.
    const auto booked = [&](int prmDay)
    {
        return std::pair{AttributeAfter(Board(manager, prmDay), L"<Line No=\"2\"", L"CompCapacity"),
                         AttributeAfter(Leveling(manager, 17), L"<Day ", L"ConsumedREP")};
    };
    const auto refresh = [&]
    {
        Erp({"--company", "100", "clock", "step", "60"});
        ASSERT_EQ(manager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Variant stamp = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
    const BStr kanban(L"L-BRK100");
    double rest = 0;
    double hours = 0;
    ASSERT_EQ(manager->CompletedQuantity(kanban.get(), 4, 10, 2, &stamp, &rest, &hours), S_OK)
        << WideToUtf8(TakeDescription());
    EXPECT_DOUBLE_EQ(hours, 1.75);
    EXPECT_DOUBLE_EQ(rest, 5.25);
    EXPECT_EQ(booked(17), std::pair(1.75, 1.75));

    Erp({"--company", "100", "set", "schedules", "L-BRK100", "4", "1", "sdat=2027-03-18"});
    EXPECT_EQ(ErpSchedule("L-BRK100", "4"),
              "kbid=L-BRK100 kbsq=4 sseq=1 sdat=2027-03-18 cell=ASM-1 lbid=A2 dutn=1.75 "
              "tunt=10 flln=2 pono=1 squa=10 cqua=10\n");
    refresh();
    EXPECT_EQ(booked(17), std::pair(0.0, 0.0)) << "the minutes stayed on the day the ERP moved them from";
    EXPECT_EQ(booked(18).first, 0.0);
    // A second pass books nothing again, and a restart shows the same.
    refresh();
    EXPECT_EQ(booked(17), std::pair(0.0, 0.0));
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();
    manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(booked(17), std::pair(0.0, 0.0));
    EXPECT_EQ(booked(18).first, 0.0);
}

// The scheduler assistant moves the empty L-BRK100:6 from 03/19 to 03/23, a day whose schedules run
// at another line balance (A3 where it had A2). The rules move the model's schedule with the new
// day's line balance and duration and the kanban's dates along. On the SQL back end that is the whole
// move: 4.9667 h at A3 beside L-BRK100:7's 4.9667 h, 9.93 h, and start and due on 03/23. The
// business-object back end writes the schedule's date alone, as the ERP takes it; the ERP keeps its
// line balance, duration and the kanban's dates, the read-back logs the line balance found otherwise,
// and the board shows what the ERP holds, as a pass and a restart show it: 7 h at A2, 11.97 h, and
// start and due still on 03/19.
TEST_F(BusinessObjectTest, TheAssistantsMoveToADayOfAnotherLineBalanceOnEachBackEnd)
{
    Register();
    struct Case
    {
        const char* backEnd;
        std::function<void()> use;
        double hours;
        const wchar_t* start;
        const wchar_t* due;
    };
    const Case cases[] = {
        {"SQL", [&] { UseDemoPlant(); }, 9.9334, L"StartDate=\"2027/03/23\"", L"DueDate=\"2027/03/23\""},
        {"business objects", [&] { UseDemoCompany(); }, 11.9667, L"StartDate=\"2027/03/19\"",
         L"DueDate=\"2027/03/19\""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.backEnd);
        test.use();
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        const Move move = MoveKanban(manager, L"L-BRK100", L"6", 23);
        EXPECT_EQ(move.result, L"");
        const auto shown = [&]
        {
            EXPECT_NEAR(AttributeAfter(Leveling(manager, 23), L"<Day ", L"TotRequiredREP"), test.hours, 1e-3);
            const BStr kanban(L"L-BRK100");
            BStr detail;
            EXPECT_EQ(manager->GetKanbanDetail(kanban.get(), 6, detail.Out()), S_OK);
            for (const std::wstring date : {test.start, test.due})
                EXPECT_NE(detail.ToWide().find(date), std::wstring::npos) << WideToUtf8(detail.ToWide());
        };
        shown();
        if (std::string(test.backEnd) == "SQL")
        {
            EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
            servers_.clear();
            continue;
        }
        EXPECT_EQ(ErpSchedule("L-BRK100", "6"),
                  "kbid=L-BRK100 kbsq=6 sseq=1 sdat=2027-03-23 cell=ASM-1 lbid=A2 dutn=7 "
                  "tunt=10 flln=0 pono=0 squa=40 cqua=0\n");
        const std::string log = ReadFile(Work() + "/PDLog.txt");
        EXPECT_NE(log.find("LB different in TRV and PD: kanban:L-BRK100:6, TRV LB:A2, PD LB:A3"),
                  std::string::npos)
            << log;
        Erp({"--company", "100", "clock", "step", "60"});
        ASSERT_EQ(manager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
        shown();
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
        manager = Activate();
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        shown();
    }
}

// The README's walk on the business-object back end: every move the rules make reaches the ERP's
// schedule, a move given up leaves it alone, and a schedule another ERP user changed since the last
// change-list pass is refused naming its kanban, with nothing written.
TEST_F(BusinessObjectTest, TheAssistantsMovesReachTheErpAndAScheduleChangedThereIsRefused)
{
    ComPtr<IOstrelManager> manager = ConnectDemoCompany();
    ASSERT_TRUE(manager);

    // A move without a question: the ERP's schedule takes the day and leaves its flow line, as the
    // board shows it.
    EXPECT_EQ(ErpSchedule("L-BRK100", "4"),
              "kbid=L-BRK100 kbsq=4 sseq=1 sdat=2027-03-17 cell=ASM-1 lbid=A2 dutn=7 "
              "tunt=10 flln=2 pono=1 squa=40 cqua=0\n");
    Move move = MoveKanban(manager, L"L-BRK100", L"4", 18);
    EXPECT_EQ(move.question, L"");
    EXPECT_EQ(move.result, L"");
    EXPECT_EQ(ErpSchedule("L-BRK100", "4"),
              "kbid=L-BRK100 kbsq=4 sseq=1 sdat=2027-03-18 cell=ASM-1 lbid=A2 dutn=7 "
              "tunt=10 flln=0 pono=0 squa=40 cqua=0\n");

    // A move over capacity, answered 3: nothing moves; then answered 1: it moves.
    const std::string before = ErpSchedule("OT-5102A", "1");
    move = MoveKanban(manager, L"OT-5102A", L"1", 23, 3);
    EXPECT_NE(move.question.find(L"<Message MsgID=\"12119\" Level=\"1\""), std::wstring::npos)
        << WideToUtf8(move.question);
    EXPECT_EQ(move.result, L"-2146696950||OT-5102A:1");
    EXPECT_EQ(ErpSchedule("OT-5102A", "1"), before);
    move = MoveKanban(manager, L"OT-5102A", L"1", 23, 1);
    EXPECT_NE(move.question, L"");
    EXPECT_EQ(move.result, L"");
    const std::string moved = ErpSchedule("OT-5102A", "1");
    EXPECT_NE(moved.find("sdat=2027-03-23 "), std::string::npos) << moved;
    EXPECT_NE(moved.find(" flln=0 pono=0 "), std::string::npos) << moved;

    // Changed in the ERP, not yet seen by a change-list pass: refused, nothing written, and the board
    // now shows the ERP's schedule.
    Erp({"--company", "100", "set", "schedules", "L-BRK100", "7", "1", "flln=1"});
    const std::string changed = ErpSchedule("L-BRK100", "7");
    move = MoveKanban(manager, L"L-BRK100", L"7", 24);
    EXPECT_EQ(move.result, L"-2146696946||L-BRK100:7");
    EXPECT_EQ(ErpSchedule("L-BRK100", "7"), changed);
    EXPECT_NE(KanbanElement(Board(manager, 23), L"KanbanId=\"L-BRK100\" SeqNo=\"7\"").find(L"FlowLine=\"1\""),
              std::wstring::npos);

    // The change-list pass that reads the written moves back changes nothing on the boards.
    const std::wstring board = KanbanElement(Board(manager, 18), L"KanbanId=\"L-BRK100\" SeqNo=\"4\"");
    EXPECT_NE(board.find(L"ScheduledDate=\"2027/03/18\" FlowLine=\"0\""), std::wstring::npos)
        << WideToUtf8(board);
    Erp({"--company", "100", "clock", "step", "60"});
    ASSERT_EQ(manager->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(KanbanElement(Board(manager, 18), L"KanbanId=\"L-BRK100\" SeqNo=\"4\""), board);
}

// What the board shows after a write-back is what the ERP holds, and so what a restart shows.
TEST_F(BusinessObjectTest, AfterEveryScheduleWriteBackTheBoardShowsWhatTheErpHolds)
{
    ComPtr<IOstrelManager> manager = ConnectDemoCompany();
    ASSERT_TRUE(manager);
    const wchar_t* const onTime = L"KanbanId=\"L-BRK100\" SeqNo=\"4\"";
    const wchar_t* const late = L"KanbanId=\"L-BRK100\" SeqNo=\"5\"";
    const auto now = [] { return Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC())); };
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK100");

    // A line balance for the day: the ERP re-balances the schedules dated that day, not the late
    // one the day counts too, and so does the board.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::wstring onTimeBefore = KanbanElement(Leveling(manager, 17), onTime);
    const std::wstring lateBefore = KanbanElement(Leveling(manager, 17), late);
    ASSERT_NE(lateBefore, L"");
    const BStr lineBalance(L"A1");
    const BStr noItem(L"");
    int32_t result = -1;
    ASSERT_EQ(manager->SetLineBalance(cell.get(), DateVariant(2027, 3, 17), lineBalance.get(), &result, now(),
                                      noItem.get()),
              S_OK)
        << WideToUtf8(TakeDescription());
    EXPECT_NE(ErpSchedule("L-BRK100", "4").find(" lbid=A1 "), std::string::npos);
    EXPECT_NE(ErpSchedule("L-BRK100", "5").find(" lbid=A2 dutn=7 "), std::string::npos);
    const std::wstring onTimeShown = KanbanElement(Leveling(manager, 17), onTime);
    EXPECT_NE(onTimeShown, onTimeBefore);
    EXPECT_EQ(KanbanElement(Leveling(manager, 17), late), lateBefore);

    // A restart shows what the board showed.
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();
    manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(KanbanElement(Leveling(manager, 17), onTime), onTimeShown);
    EXPECT_EQ(KanbanElement(Leveling(manager, 17), late), lateBefore);

    // An order number the ERP refuses: the change is refused and neither side moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::wstring shown = KanbanElement(Board(manager, 17), onTime);
    const std::string held = ErpSchedule("L-BRK100", "4");
    Erp({"--company", "100", "fault", "add", "Q77bkvpcdSchedules.SchedulesManager:record", "153", "--status",
         "2"});
    Variant stamp = now();
    int32_t status = 0;
    EXPECT_EQ(manager->ScheduleKanban(cell.get(), DateVariant(2027, 3, 17), kanban.get(), 4, 1, 3.0, &stamp,
                                      &status),
              PD_E_SCHEDULE_COMMIT);
    EXPECT_EQ(TakeDescription(), L"2||The ERP refused the production order number.||");
    EXPECT_EQ(KanbanElement(Board(manager, 17), onTime), shown);
    EXPECT_EQ(ErpSchedule("L-BRK100", "4"), held);
    Erp({"--company", "100", "fault", "clear"});
    stamp = now();
    ASSERT_EQ(manager->ScheduleKanban(cell.get(), DateVariant(2027, 3, 17), kanban.get(), 4, 1, 3.0, &stamp,
                                      &status),
              S_OK)
        << WideToUtf8(TakeDescription());
    EXPECT_NE(ErpSchedule("L-BRK100", "4").find(" flln=1 pono=3 "), std::string::npos);
    EXPECT_EQ(status, 30);

    // The kanban a flow line took is in process in the ERP too: a restart shows the same card.
    const std::wstring placed = KanbanElement(Board(manager, 17), onTime);
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();
    manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(KanbanElement(Board(manager, 17), onTime), placed);
}

// The ERP keeps a duration to four decimals of an hour: a move whose duration the model works out
// to more of them is no difference, and the read-back after the write reports none.
TEST_F(BusinessObjectTest, AMoveWhoseDurationTheErpRoundedReportsNoDifference)
{
    Register();
    UseDemoCompany();
    // 39 units at 7 minutes, 18 minutes of cycle and the item's 10: 301 minutes, 5.016667 hours,
    // which the ERP holds as 5.0167.
    RunSql("demo.db", "UPDATE kvpcd005 SET takt = 7, cycl = 18 WHERE cell = 'ASM-1' AND lbid = 'A2';"
                      "UPDATE kvpcd006 SET dutn = 5.0167 WHERE kbid = 'L-BRK100' AND kbsq = 4");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const Move move = MoveKanban(manager, L"L-BRK100", L"4", 18);
    EXPECT_EQ(move.result, L"");
    EXPECT_NE(ErpSchedule("L-BRK100", "4").find(" sdat=2027-03-18 "), std::string::npos);
    const std::string log = ReadFile(Work() + "/PDLog.txt");
    EXPECT_NE(log.find("Scheduler Assistant Update: KanbanId:L-BRK100, seqNo:4"), std::string::npos) << log;
    EXPECT_EQ(log.find("different in TRV and PD"), std::string::npos) << log;
}
