// Board stamps against the real server and its real clock, on both back ends: a board built in the
// second of a change covers that change, and a change made in the second of a board makes that
// board stale. Another client changes a kanban (on the business-object back end, another ERP user
// with the ERP tool and a change-list pass), the board's own client polls and changes it.

#include "program/tests/BusinessObjectFixture.h"

#include "model/PDErrorCode.h"

#include "com/Variant.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCTimeZone.h"

#include <chrono>
#include <functional>
#include <thread>

namespace
{

using Clock = std::chrono::system_clock;

int64_t WholeSecond(Clock::time_point prmTime)
{
    return std::chrono::duration_cast<std::chrono::seconds>(prmTime.time_since_epoch()).count();
}

void NextSecond()
{
    const auto now = Clock::now();
    std::this_thread::sleep_until(Clock::time_point(std::chrono::seconds(WholeSecond(now) + 1)) +
                                  std::chrono::milliseconds(5));
}

class SameSecondStampTest : public BusinessObjectTest
{
protected:
    // The stamp of the Cell Leader Board of ASM-1 on the board date, as the client sends it back: the
    // document's UTC time as a date.
    Variant BoardStamp(const ComPtr<IOstrelManager>& prmManager)
    {
        const std::wstring board = Board(prmManager, 17);
        const std::size_t at = board.find(L"TimeStamp=\"");
        HCDateTimeEx stamp;
        EXPECT_TRUE(at != std::wstring::npos &&
                    stamp.FromString(HCString(board.substr(at + 11, board.find(L'"', at + 11) - at - 11)),
                                     HCTimeZone::GetUTC()))
            << WideToUtf8(board.substr(0, 200));
        return Variant::Date(stamp.ToVariantTime(HCTimeZone::GetUTC()));
    }
    int32_t Poll(const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp)
    {
        const BStr cell(L"ASM-1");
        int32_t stale = -1;
        EXPECT_EQ(prmManager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, 17), 1, prmStamp, &stale),
                  S_OK);
        return stale;
    }
    // The board's own change: L-BRK100/6 put on hold or released with the board's stamp.
    HRESULT Hold(const ComPtr<IOstrelManager>& prmManager, bool prmHold, const Variant& prmStamp)
    {
        const BStr kanban(L"L-BRK100");
        const BStr reason(prmHold ? L"MAT" : L"");
        Variant stamp(prmStamp);
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        const HRESULT hr = prmManager->HoldKanban(kanban.get(), 6, reason.get(), prmHold ? 1 : 0, &stamp,
                                                  &duration, &unit, &status);
        TakeDescription();
        return hr;
    }

    // Runs the two steps back to back until both fell into one second of the wall clock, at most a
    // few times, each followed by the checks. The checks hold whether or not they did, but the case
    // is made only in one second: when no attempt fitted, the test fails rather than pass on what
    // it never tried.
    static void InOneSecond(const std::function<void()>& prmFirst, const std::function<void()>& prmSecond,
                            const std::function<void()>& prmCheck)
    {
        constexpr int attempts = 6;
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            NextSecond();
            const auto from = Clock::now();
            prmFirst();
            prmSecond();
            const bool oneSecond = WholeSecond(from) == WholeSecond(Clock::now());
            prmCheck();
            if (oneSecond || ::testing::Test::HasFailure())
                return;
        }
        ADD_FAILURE() << "none of " << attempts << " attempts fitted both steps into one second";
    }

    // Both directions against one back end; prmOther changes L-BRK100/6 as another user (held or
    // released) and leaves it so in the server's memory.
    void BothDirections(const ComPtr<IOstrelManager>& prmBoard, const std::function<void(bool)>& prmOther)
    {
        bool held = false;
        Variant stamp;
        // A change, then a board: the board shows it, its polls answer 0 and its change goes through.
        InOneSecond([&] { prmOther(held = !held); }, [&] { stamp = BoardStamp(prmBoard); },
                    [&]
                    {
                        EXPECT_EQ(Poll(prmBoard, stamp), 0) << "a board stale at birth";
                        EXPECT_EQ(Hold(prmBoard, !held, stamp), S_OK)
                            << "a change from a fresh board refused";
                        held = !held;
                    });
        // A board, then another user's change: the board's polls answer 1 and its change is refused.
        InOneSecond([&] { stamp = BoardStamp(prmBoard); }, [&] { prmOther(held = !held); },
                    [&]
                    {
                        EXPECT_EQ(Poll(prmBoard, stamp), 1) << "a change the board never showed";
                        EXPECT_EQ(Hold(prmBoard, !held, stamp), PD_E_KANBAN_CHANGED)
                            << "a change the board never showed undone";
                    });
    }
};

TEST_F(SameSecondStampTest, OnTheSqlBackEndABoardCoversTheChangesOfItsSecondAndNoLaterOne)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> board = Activate();
    ComPtr<IOstrelManager> other = Activate();
    ASSERT_EQ(Connect(board, L"ann"), S_OK);
    ASSERT_EQ(Connect(other, L"bob"), S_OK);
    // The other client changes the kanban from a board of its own, fresh.
    BothDirections(board, [&](bool prmHold) { EXPECT_EQ(Hold(other, prmHold, BoardStamp(other)), S_OK); });
}

TEST_F(SameSecondStampTest, OnTheBusinessObjectBackEndABoardCoversThePassOfItsSecondAndNoLaterOne)
{
    ComPtr<IOstrelManager> board = ConnectDemoCompany();
    ASSERT_TRUE(board);
    // Another ERP user holds or releases the kanban, and the server takes it in with a pass.
    BothDirections(board,
                   [&](bool prmHold)
                   {
                       Erp({"--company", "100", "set", "production-kanbans", "L-BRK100", "6",
                            prmHold ? "hold=10" : "hold=20", "reco=MAT"});
                       Erp({"--company", "100", "clock", "step", "60"});
                       EXPECT_EQ(board->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
                   });
}

} // namespace
