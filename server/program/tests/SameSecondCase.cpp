/*
 * Drives the same-second timing case against a running server. InOneSecond starts each attempt at
 * the beginning of a wall-clock second, runs two steps and then the checks. ExpectBothDirections
 * uses it to build both orders of a board read and another client's change from BoardStamp, Hold
 * and Poll. The stamp read from the board's document is what Poll and Hold send back, and held
 * tracks whether the kanban is on hold in the server so that each Hold asks for the opposite
 * state.
 */
#include "program/tests/SameSecondCase.h"
#include "program/tests/ServerFixture.h"

#include "model/PDErrorCode.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace
{

using Clock = std::chrono::system_clock;

int64_t WholeSecond(Clock::time_point prmTime)
{
    // Truncates to whole seconds since the epoch; for any time after the epoch this is the second
    // it falls in, so 12.997 s gives 12.
    return std::chrono::duration_cast<std::chrono::seconds>(prmTime.time_since_epoch()).count();
}

void NextSecond()
{
    const auto now = Clock::now();
    // Wakes 5 ms past the next whole second, e.g. from 12.997 s to 13.005 s, so the steps that
    // follow have almost a full second ahead of them.
    std::this_thread::sleep_until(Clock::time_point(std::chrono::seconds(WholeSecond(now) + 1)) +
                                  std::chrono::milliseconds(5));
}

} // namespace

SameSecondCase::SameSecondCase(ComPtr<IOstrelManager> prmBoard, Kanban prmKanban)
    : board_(std::move(prmBoard)), kanban_(std::move(prmKanban))
{
}

VARIANT SameSecondCase::BoardStamp(const ComPtr<IOstrelManager>& prmManager) const
{
    const BStr cell(kanban_.cell);
    BStr xml;
    EXPECT_EQ(
        prmManager->GenerateCLB(cell.get(), DateVariant(kanban_.year, kanban_.month, kanban_.day), xml.Out()),
        S_OK);
    // A null document becomes empty text, for which DocumentStamp answers VT_EMPTY and the check
    // below fails, showing at most the first 200 characters.
    const std::wstring board = xml.get() != nullptr ? xml.ToWide() : L"";
    const VARIANT stamp = DocumentStamp(board);
    EXPECT_EQ(stamp.vt, VT_DATE) << WideToUtf8(board.substr(0, 200));
    return stamp;
}

HRESULT SameSecondCase::Hold(const ComPtr<IOstrelManager>& prmManager, bool prmHold,
                             const VARIANT& prmStamp) const
{
    const BStr id(kanban_.id);
    const BStr reason(prmHold ? kanban_.reasonCode : L"");
    // HoldKanban takes the stamp by pointer, so a local copy is passed and prmStamp stays as the
    // caller gave it; the duration, unit and status written back are not checked.
    VARIANT stamp = prmStamp;
    double duration = 0;
    int32_t unit = 0;
    int32_t status = 0;
    const HRESULT hr = prmManager->HoldKanban(id.get(), kanban_.seqNo, reason.get(), prmHold ? 1 : 0, &stamp,
                                              &duration, &unit, &status);
    // Clears the error details the call left on the thread, so they do not reach a later check.
    TakeErrorDetails();
    return hr;
}

int32_t SameSecondCase::Poll(const VARIANT& prmStamp) const
{
    const BStr cell(kanban_.cell);
    int32_t stale = -1;
    EXPECT_EQ(board_->CellNeedRefresh(cell.get(), DateVariant(kanban_.year, kanban_.month, kanban_.day), 1,
                                      prmStamp, &stale),
              S_OK);
    return stale;
}

void SameSecondCase::ExpectBothDirections(const std::function<void(bool)>& prmOther) const
{
    bool held = false;
    VARIANT stamp{};
    // A change, then a board: the board shows it, its polls answer 0 and its change goes through.
    InOneSecond([&] { prmOther(held = !held); }, [&] { stamp = BoardStamp(board_); },
                [&]
                {
                    EXPECT_EQ(Poll(stamp), 0) << "a board stale at birth";
                    EXPECT_EQ(Hold(board_, !held, stamp), S_OK) << "a change from a fresh board refused";
                    // held follows the server only after an accepted change; the refused change in
                    // the second case leaves it as it was.
                    held = !held;
                });
    // A board, then another client's change: the board's polls answer 1 and its change is refused.
    InOneSecond([&] { stamp = BoardStamp(board_); }, [&] { prmOther(held = !held); },
                [&]
                {
                    EXPECT_EQ(Poll(stamp), 1) << "a change the board never showed";
                    EXPECT_EQ(Hold(board_, !held, stamp), PD_E_KANBAN_CHANGED)
                        << "a change the board never showed undone";
                });
}

void SameSecondCase::InOneSecond(const std::function<void()>& prmFirst,
                                 const std::function<void()>& prmSecond,
                                 const std::function<void()>& prmCheck)
{
    constexpr int attempts = 6;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        NextSecond();
        const auto from = Clock::now();
        prmFirst();
        prmSecond();
        // The steps count as one second only when the second they started in is still the current
        // one; the checks run either way.
        const bool oneSecond = WholeSecond(from) == WholeSecond(Clock::now());
        prmCheck();
        // Any recorded failure, in this attempt or earlier in the test, ends the retries instead
        // of repeating a case that already failed.
        if (oneSecond || ::testing::Test::HasFailure())
            return;
    }
    ADD_FAILURE() << "none of " << attempts << " attempts fitted both steps into one second";
}
