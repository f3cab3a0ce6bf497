// The call frame in this process: which handler turns which failure into which answer, the lock
// it holds around the work, and the refusals it makes before the work.

#include "program/OstrelCallFrame.h"
#include "program/OstrelRegistration.h"

#include "model/tests/support/TestDatabase.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"

#include "com/ErrorInfo.h"
#include "halcyn/HCException.h"

#include "program/tests/ServerFixture.h"

#include <future>
#include <stdexcept>

namespace
{

// Each kind pairs a lock, a handler family and a flag; as the last kind shows, a false flag lets
// the work run with no database at all.
constexpr OstrelFrameKind kShared{OstrelLock::Shared, OstrelHandlers::Family, true};
constexpr OstrelFrameKind kUpdateWithCore{OstrelLock::Update, OstrelHandlers::FamilyWithCore, true};
constexpr OstrelFrameKind kNoHandlers{OstrelLock::None, OstrelHandlers::None, true};
constexpr OstrelFrameKind kWithoutDatabase{OstrelLock::Update, OstrelHandlers::Family, false};

class FrameTest : public ::testing::Test
{
protected:
    // Points PLANDECK_HOME at this test's own temporary folder before the plant loads, so the load
    // and every frame call see that folder as home.
    void SetUp() override
    {
        setenv("PLANDECK_HOME", home_.Path().c_str(), 1);
        database_ = TestPlant().Load();
    }

    TempFolder home_;
    std::unique_ptr<TestDatabase> database_;
};

TEST_F(FrameTest, EachKindOfFailureGetsItsHandlersAnswer)
{
    // While registered, every error object names the server as its source, as each case below
    // expects; the registration is undone at the end of this test.
    ASSERT_EQ(OstrelRegistration::Register("/bin/true", 47000), S_OK);
    struct Case
    {
        const char* what;
        OstrelFrameKind kind;
        std::function<void()> fail;
        HRESULT code;
        std::wstring description;
    };
    // Only a server exception keeps its own code and text; every other failure becomes E_FAIL. A
    // core exception keeps its text only under the family with the core handler.
    const std::wstring comError = L"COM Error in Ostrel\nError Description:";
    const Case cases[] = {
        {"server exception", kShared, [] { throw PDException(PD_E_CELL_NOT_FOUND, L"C-7||x"); },
         PD_E_CELL_NOT_FOUND, L"C-7||x"},
        {"core exception, own handler", kUpdateWithCore, [] { throw HCException(L"core text", false); },
         E_FAIL, L"core text"},
        {"core exception, no own handler", kShared, [] { throw HCException(L"core text", false); }, E_FAIL,
         L"Unknown Error in Ostrel"},
        {"COM error without error object", kShared, [] { ThrowComError(E_OUTOFMEMORY); }, E_FAIL,
         comError + L"\nError Message:" + HResultMessage(E_OUTOFMEMORY) + L"\n"},
        {"COM error of a component", kShared,
         [] { ThrowComError(static_cast<HRESULT>(0x80040213u), L"busy"); }, E_FAIL,
         comError + L"busy\nError Message:IDispatch error #19\n"},
        {"COM error without system text", kShared, [] { ThrowComError(static_cast<HRESULT>(0x80ABCDEFu)); },
         E_FAIL, comError + L"\nError Message:Unknown error 0x80ABCDEF\n"},
        {"standard exception", kUpdateWithCore, [] { throw std::runtime_error("boom"); }, E_FAIL,
         L"Unknown Error in Ostrel"},
        {"anything else", kShared, [] { throw 42; }, E_FAIL, L"Unknown Error in Ostrel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The work throws before it can return S_OK, so the returned code comes from the handler
        // of the kind alone.
        EXPECT_EQ(OstrelCallFrame::Run(c.kind, database_.get(),
                                       [&]
                                       {
                                           c.fail();
                                           return S_OK;
                                       }),
                  c.code);
        // Each case must leave exactly this error information; taking it here keeps one case's
        // error from showing in the next.
        EXPECT_EQ(TakeErrorDetails(),
                  (ErrorDetails{GUID_NULL, L"Ostrel.OstrelManager.1", c.description, L"", 0}));
        // A lock count of 0 shows the frame's lock was let go while the exception unwound, not
        // only on a normal return.
        EXPECT_EQ(database_->GetDBLockCount(), 0) << "the lock outlived the failure";
    }

    // Without the server's registration the error object has no source.
    ASSERT_EQ(OstrelRegistration::Unregister(), S_OK);
    // Refuse returns its code through the frame like any answer, and its text becomes the
    // description.
    EXPECT_EQ(
        OstrelCallFrame::Run(kShared, database_.get(), [] { return OstrelCallFrame::Refuse(E_FAIL, L"x"); }),
        E_FAIL);
    EXPECT_EQ(TakeErrorDetails(), (ErrorDetails{GUID_NULL, L"", L"x", L"", 0}));
}

TEST_F(FrameTest, AMethodWithoutHandlersLetsItsFailurePass)
{
    // With no handlers the exception leaves Run as thrown, and no error information is set for it.
    EXPECT_THROW(OstrelCallFrame::Run(kNoHandlers, database_.get(),
                                      []() -> HRESULT { throw PDException(PD_E_CELL_NOT_FOUND, L""); }),
                 PDException);
    EXPECT_FALSE(TakeErrorDetails().has_value());
}

TEST_F(FrameTest, TheWorkRunsUnderTheLockOfItsKind)
{
    struct Case
    {
        OstrelFrameKind kind;
        int32_t lock;
    };
    // A kind without a lock runs its work unlocked; each lock is gone again once Run returns.
    for (const Case& c :
         {Case{kShared, PD_READ}, Case{kUpdateWithCore, PD_UPDATE}, Case{kNoHandlers, PD_UNLOCKED}})
    {
        int32_t seen = -1;
        EXPECT_EQ(OstrelCallFrame::Run(c.kind, database_.get(),
                                       [&]
                                       {
                                           seen = database_->GetDBLockType();
                                           return S_OK;
                                       }),
                  S_OK);
        EXPECT_EQ(seen, c.lock);
        EXPECT_EQ(database_->GetDBLockCount(), 0);
    }
}

TEST_F(FrameTest, WithoutADatabaseOnlyWhatNeedsNoneRuns)
{
    bool ran = false;
    const auto work = [&]
    {
        ran = true;
        return S_OK;
    };
    // The refusal comes before the work, so the work never runs and the description is the frame's
    // own no-connection text.
    EXPECT_EQ(OstrelCallFrame::Run(kShared, nullptr, work), PD_E_NO_CONNECTION);
    EXPECT_FALSE(ran);
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, OstrelCallFrame::theNoConnectionText);
    // Even the kind whose failures otherwise pass answers the missing database with a code, not an
    // exception.
    EXPECT_EQ(OstrelCallFrame::Run(kNoHandlers, nullptr, work), PD_E_NO_CONNECTION)
        << "also without handlers";
    // Only the kind whose flag is false runs its work with no database.
    EXPECT_EQ(OstrelCallFrame::Run(kWithoutDatabase, nullptr, work), S_OK);
    EXPECT_TRUE(ran);
}

TEST_F(FrameTest, ALockHeldPastTheBudgetIsALockTimeOut)
{
    // A short retry budget, so the wait for the held lock ends quickly.
    database_->SetDBLockRetries(3, 10);
    std::promise<void> taken;
    std::promise<void> done;
    // The holder thread takes the update lock and keeps it until told it is done; waiting on taken
    // makes sure Run starts only once the lock is held.
    std::thread holder(
        [&]
        {
            PDDBLock lock(database_.get(), PD_UPDATE);
            taken.set_value();
            done.get_future().wait();
        });
    taken.get_future().wait();
    bool ran = false;
    // The shared lock cannot be had beside the held update lock, so Run gives up after the budget
    // without running the work.
    EXPECT_EQ(OstrelCallFrame::Run(kShared, database_.get(),
                                   [&]
                                   {
                                       ran = true;
                                       return S_OK;
                                   }),
              PD_E_LOCK_TIMEOUT);
    EXPECT_FALSE(ran);
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, PDDBLock::theTimeOutText);
    // The lock is released only after the checks, so the holder thread can end and join returns.
    done.set_value();
    holder.join();
}

} // namespace
