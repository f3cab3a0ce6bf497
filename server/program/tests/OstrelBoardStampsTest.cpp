// A board's stamp against the changes around it, through the manager on the demo plant: on the SQL
// back end with another client's changes, on the business-object back end with another ERP user's
// changes, brought by the change-list pass or found by the check against the ERP before a write-back.
// The wall clock is fixed, so that "the same second" is certain: a board built in the second of a
// change it shows is not stale, and a change made after a board, in its second too, makes it stale.
#include "program/tests/ManagerFixture.h"
#include "program/tests/ServerFixture.h"

#include "model/tests/support/BoardClock.h"

#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"

#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"
#include "com/Variant.h"
#include "erp/ErpComponents.h"
#include "halcyn/HCClock.h"

#include "ErpSim.h"

#include <functional>
#include <sstream>

namespace
{

// OT-5101A:1, of cell ASM-1 and sales-order line SO-5101/1, is scheduled on the board date: it
// stands on each of the five boards, and each board's poll sees it change.
class BoardStampTest : public ManagerTest
{
protected:
    struct Board
    {
        const char* name;
        std::function<HRESULT(BSTR*)> build;
        std::function<HRESULT(const Variant&, int32_t*)> poll;
    };

    void SetUp() override
    {
        ManagerTest::SetUp();
        manager_->SetDatabaseFactory(&COstrelManager::CreateDatabase);
        CreateDemoDatabase(root_.Path() + "/demo.db");
    }
    void TearDown() override
    {
        ManagerTest::TearDown();
        if (apartment_)
            CoUninitialize();
    }

    void ConnectSql() { ConnectWith(DemoConfiguration(root_.Path() + "/demo.db")); }
    // The demo plant as ERP company 100, read through the ERP stand-in's components in this process.
    // Once connected no change-list pass runs but those a test asks for.
    void ConnectErp()
    {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        apartment_ = true;
        RegisterErpComponents();
        ErpTool({"--db", root_.Path() + "/demo.db", "init", "--company", "100"});
        ErpTool({"--company", "100", "clock", "set", "2027/03/17 08:00:00"});
        std::string configuration = ReadFile(PLANDECK_DEMO_BOI_CONFIG);
        const std::size_t rules = configuration.find("\nRAVO=") + 1;
        configuration.replace(rules, configuration.find('\n', rules) - rules,
                              std::string("RAVO=") + PLANDECK_RAVO_KB);
        ConnectWith(configuration);
        ASSERT_EQ(manager_->ForceNetListRefresh(), S_OK) << "the pass of the connection ended";
    }
    void ConnectWith(const std::string& prmConfiguration)
    {
        WriteFile("Ostrel.ini", prmConfiguration);
        const BStr user(L"ann");
        ASSERT_EQ(manager_->InitDbConnection(user.get(), nullptr, nullptr, nullptr), S_OK)
            << WideToUtf8(Description());
    }
    static void ErpTool(const std::vector<std::string>& prmArgs)
    {
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(RunErpSim(prmArgs, out, err), 0) << err.str();
    }
    // Another ERP user's change of a production kanban, and, when asked, the pass that brings it.
    void ErpUser(const char* prmKanbanId, const char* prmSeqNo, const char* prmHold, bool prmPass)
    {
        ErpTool(
            {"--company", "100", "set", "production-kanbans", prmKanbanId, prmSeqNo, prmHold, "reco=MAT"});
        if (prmPass)
            Pass();
    }
    void Pass()
    {
        ErpTool({"--company", "100", "clock", "step", "60"});
        ASSERT_EQ(manager_->ForceNetListRefresh(), S_OK);
    }

    // The wall clock that many seconds and milliseconds after 09:00:00 of the board date.
    void ClockAt(int64_t prmSeconds, int64_t prmMillis) const
    {
        HCClock::FixWallClock(clock_.Stamp(prmSeconds).GetUnixMillis() + prmMillis);
    }

    // The board's document, and its stamp as the client sends it back.
    static Variant Stamp(const Board& prmBoard)
    {
        BStr xml;
        EXPECT_EQ(prmBoard.build(xml.Out()), S_OK) << WideToUtf8(Description());
        const std::wstring text = xml.get() != nullptr ? xml.ToWide() : L"";
        const std::size_t at = text.find(L"TimeStamp=\"");
        HCDateTimeEx stamp;
        EXPECT_TRUE(at != std::wstring::npos &&
                    stamp.FromString(HCString(text.substr(at + 11, text.find(L'"', at + 11) - at - 11)),
                                     HCTimeZone::GetUTC()))
            << WideToUtf8(text.substr(0, 200));
        return Variant::Date(stamp.ToVariantTime(HCTimeZone::GetUTC()));
    }
    static int32_t Poll(const Board& prmBoard, const Variant& prmStamp)
    {
        int32_t stale = -1;
        EXPECT_EQ(prmBoard.poll(prmStamp, &stale), S_OK) << WideToUtf8(Description());
        return stale;
    }
    // A hold (with reason MAT) or a release sent with a board's stamp, which it hands back.
    HRESULT Hold(const wchar_t* prmKanbanId, int32_t prmSeqNo, bool prmOnHold, Variant& prmStamp)
    {
        const BStr kanban(prmKanbanId);
        const BStr reason(prmOnHold ? L"MAT" : L"");
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        return manager_->HoldKanban(kanban.get(), prmSeqNo, reason.get(), prmOnHold ? 1 : 0, &prmStamp,
                                    &duration, &unit, &status);
    }
    static std::wstring Description()
    {
        const std::optional<ErrorDetails> details = TakeErrorDetails();
        return details ? details->description : L"";
    }

    std::vector<Board> Boards()
    {
        const auto cellPoll = [this](int32_t prmHorizon)
        {
            return [this, prmHorizon](const Variant& prmStamp, int32_t* prmStale) {
                return manager_->CellNeedRefresh(cell_.get(), DateVariant(2027, 3, 17), prmHorizon, prmStamp,
                                                 prmStale);
            };
        };
        const auto kanbanPoll = [this](const Variant& prmStamp, int32_t* prmStale)
        { return manager_->KanbanNeedRefresh(kanban_.get(), seqNo_.get(), prmStamp, prmStale); };
        return {
            {"CLBData",
             [this](BSTR* prmXml)
             { return manager_->GenerateCLB(cell_.get(), DateVariant(2027, 3, 17), prmXml); },
             cellPoll(1)},
            {"PLBData",
             [this](BSTR* prmXml)
             { return manager_->GeneratePLB(cell_.get(), DateVariant(2027, 3, 17), 7, prmXml); },
             cellPoll(7)},
            {"KSBData", [this](BSTR* prmXml) { return manager_->GenerateKSB(0, 15, nullptr, 0, prmXml); },
             [this](const Variant& prmStamp, int32_t* prmStale)
             { return manager_->KSBNeedRefresh(cell_.get(), nullptr, prmStamp, 1, 15, prmStale); }},
            {"KDBData", [this](BSTR* prmXml) { return manager_->GenerateKDB(kanban_.get(), 1, prmXml); },
             kanbanPoll},
            {"SODBData", [this](BSTR* prmXml) { return manager_->GenerateSODB(order_.get(), 1, prmXml); },
             kanbanPoll},
        };
    }

    // Another's change of OT-5101A: put on hold, or released again; and what follows a board's own
    // change of it on that back end.
    struct Others
    {
        std::function<void(const Board&)> hold;
        std::function<void(const Board&)> release;
        std::function<void()> afterOwnChange;
    };
    // On each board: another's hold at .142, the board built at .500 of the same second, and its
    // release of the kanban; then the board built at .100 of the next second, another's hold at .300,
    // and the board's release refused.
    void ExpectEachBoardStamped(const Others& prmOthers)
    {
        int64_t second = 0;
        for (const Board& board : Boards())
        {
            SCOPED_TRACE(board.name);
            ClockAt(++second, 142);
            prmOthers.hold(board);
            ClockAt(second, 500);
            Variant mine = Stamp(board);
            EXPECT_EQ(Poll(board, mine), 0) << "stale at birth";
            ASSERT_EQ(Hold(L"OT-5101A", 1, false, mine), S_OK) << WideToUtf8(Description());
            EXPECT_EQ(Poll(board, mine), 0) << "the board's own change, with the stamp it got back";
            if (prmOthers.afterOwnChange)
            {
                ClockAt(second, 700);
                prmOthers.afterOwnChange();
                EXPECT_EQ(Poll(board, mine), 0) << "the board's own change came back as another's";
            }

            ClockAt(++second, 100);
            Variant before = Stamp(board);
            ClockAt(second, 300);
            prmOthers.hold(board);
            EXPECT_EQ(Poll(board, before), 1);
            EXPECT_EQ(Hold(L"OT-5101A", 1, false, before), PD_E_KANBAN_CHANGED);
            ClockAt(++second, 0);
            prmOthers.release(board);
        }
    }

    BoardClock clock_{L"2027/03/17"};
    bool apartment_ = false;
    const BStr cell_{L"ASM-1"};
    const BStr kanban_{L"OT-5101A"};
    const BStr seqNo_{L"1"};
    const BStr order_{L"SO-5101"};
};

TEST_F(BoardStampTest, EachBoardOfTheSqlBackEndShowsTheChangesOfItsSecondBeforeItAndSeesThoseAfter)
{
    ConnectSql();
    // Another client, with a board of its own.
    Variant theirs;
    ExpectEachBoardStamped(
        {.hold =
             [&](const Board& prmBoard)
         {
             theirs = Stamp(prmBoard);
             ASSERT_EQ(Hold(L"OT-5101A", 1, true, theirs), S_OK);
         },
         .release = [&](const Board&) { ASSERT_EQ(Hold(L"OT-5101A", 1, false, theirs), S_OK); },
         .afterOwnChange = nullptr});
}

// Another ERP user's changes reach the model in a change-list pass, stamped as a client's are.
TEST_F(BoardStampTest, ABoardShowsWhatThePassOfItsSecondBroughtAndSeesWhatALaterOneBrings)
{
    ConnectErp();
    ExpectEachBoardStamped({.hold = [&](const Board&) { ErpUser("OT-5101A", "1", "hold=10", true); },
                            .release = [&](const Board&) { ErpUser("OT-5101A", "1", "hold=20", true); },
                            // The pass brings the board's own release back from the ERP's change list.
                            .afterOwnChange = [&] { Pass(); }});
}

// A change the ERP holds and no pass has brought yet: the check before the write-back brings it into
// the model and refuses; the board reloaded in that second shows it, and its change goes through.
TEST_F(BoardStampTest, ABoardReloadedAfterTheErpCheckRefusedAChangeShowsWhatTheCheckFound)
{
    ConnectErp();
    const Board board = Boards().front();
    ClockAt(1, 0);
    Variant old = Stamp(board);
    // Released by another ERP user; the model has it on hold still.
    ErpUser("L-BRK110", "6", "hold=20", false);
    ClockAt(2, 142);
    EXPECT_EQ(Hold(L"L-BRK110", 6, false, old), PD_E_TRV_DIFFERS);
    ClockAt(2, 500);
    Variant fresh = Stamp(board);
    EXPECT_EQ(Poll(board, fresh), 0) << "stale at birth";
    int32_t stale = -1;
    const BStr kanban(L"L-BRK110");
    const BStr seqNo(L"6");
    ASSERT_EQ(manager_->KanbanNeedRefresh(kanban.get(), seqNo.get(), fresh, &stale), S_OK);
    EXPECT_EQ(stale, 0);
    ASSERT_EQ(Hold(L"L-BRK110", 6, true, fresh), S_OK) << WideToUtf8(Description());
    EXPECT_EQ(Poll(board, fresh), 0);
}

} // namespace
