/*
 * Checks the thread's pending error details. SetErrorDetails stores them, while TakeErrorDetails
 * and ComErrorFromThread remove them as they read. SetErrorInfo with null discards them, and
 * another thread never sees them.
 */
#include "com/ErrorInfo.h"
#include "com/ComPtr.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{

const ErrorDetails kDetails{GUID_NULL, L"Plandeck.TestBoard.1", L"Zelle \u00E9 fehlt", L"board.hlp", 42};

TEST(ErrorInfo, ReadingTakesItSoItCannotReachTheNextCall)
{
    ASSERT_EQ(SetErrorDetails(kDetails), S_OK);
    EXPECT_EQ(TakeErrorDetails(), kDetails);
    ComPtr<IErrorInfo> none;
    // Taking left nothing behind, so GetErrorInfo finds no object and answers S_FALSE.
    EXPECT_EQ(GetErrorInfo(0, none.Put()), S_FALSE);
    EXPECT_EQ(none.get(), nullptr);

    SetErrorDetails(kDetails);
    SetErrorInfo(0, nullptr);
    EXPECT_FALSE(TakeErrorDetails().has_value()) << "SetErrorInfo(null) clears";
}

TEST(ErrorInfo, BelongsToTheThreadThatSetIt)
{
    SetErrorDetails(kDetails);
    bool otherSawOne = true;
    std::thread([&] { otherSawOne = TakeErrorDetails().has_value(); }).join();
    EXPECT_FALSE(otherSawOne);
    // The other thread's take must not have consumed them, so this thread still finds its own
    // details afterwards.
    EXPECT_TRUE(TakeErrorDetails().has_value());
}

TEST(ErrorInfo, ComErrorCarriesDescriptionAndSourceAndClears)
{
    SetErrorDetails(kDetails);
    const ComError error = ComErrorFromThread(static_cast<HRESULT>(0x800C0101u));
    EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x800C0101u));
    EXPECT_EQ(error.Description(), kDetails.description);
    EXPECT_EQ(error.Source(), kDetails.source);
    EXPECT_FALSE(TakeErrorDetails().has_value());
    // With nothing pending, the description comes back empty rather than as a failure.
    EXPECT_EQ(ComErrorFromThread(E_FAIL).Description(), L"");
}

} // namespace
