/*
 * Tests PDDBLock, a database-wide lock whose current type and holder count live on the
 * TestDatabase, and the process-wide counter behind request-status handles. Two helpers request a
 * lock and release it at once: LockElsewhere does so on another thread and reports whether it got
 * in, and LockCode does so on the calling thread and returns S_OK or the exception's code. Each
 * lock test first calls SetDBLockRetries, so a refused request gives up after a few short pauses.
 * Because all lock state sits on the shared database, the tests release holders and then check
 * GetDBLockType and GetDBLockCount.
 */
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDDBLock.h"
#include "model/PDRequestStatus.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace
{
// Builds the lock on another thread and answers whether it was had.
std::future<bool> LockElsewhere(PDDatabase& prmDatabase, int32_t prmType)
{
    // std::launch::async forces a real thread, so the attempt competes with locks the test thread
    // holds. The database is captured by reference and must outlive the future's get().
    return std::async(std::launch::async,
                      [&prmDatabase, prmType]
                      {
                          try
                          {
                              // The lock is released again when the lambda returns, so a
                              // successful probe leaves the holder count as it found it.
                              PDDBLock lock(&prmDatabase, prmType);
                              return true;
                          }
                          catch (const PDException& e)
                          {
                              // A refusal must be the timeout with its fixed text; any other
                              // exception escapes the lambda and get() rethrows it on the test
                              // thread.
                              EXPECT_EQ(e.GetCode(), PD_E_LOCK_TIMEOUT);
                              EXPECT_EQ(e.GetText(), PDDBLock::theTimeOutText);
                              return false;
                          }
                      });
}

// Runs on the caller's own thread, which shows that a thread already holding the lock is still
// refused.
HRESULT LockCode(PDDatabase& prmDatabase, int32_t prmType)
{
    try
    {
        PDDBLock lock(&prmDatabase, prmType);
        return S_OK;
    }
    catch (const PDException& e)
    {
        return e.GetCode();
    }
}
} // namespace

class PDDBLockTest : public ::testing::Test
{
protected:
    TestDatabase db_;
};

TEST_F(PDDBLockTest, SharedHoldersShareAndAnUpdateWaitsForAll)
{
    // Three tries with a 1 ms pause, so a refused probe fails after about two pauses instead of
    // blocking the test.
    db_.SetDBLockRetries(3, 1);
    // std::optional with in_place lets each reader be released separately with reset(), in a
    // chosen order.
    std::optional<PDDBLock> first(std::in_place, &db_, PD_READ);
    std::optional<PDDBLock> second(std::in_place, &db_, PD_READ);
    EXPECT_EQ(db_.GetDBLockType(), PD_READ);
    EXPECT_EQ(db_.GetDBLockCount(), 2);
    EXPECT_TRUE(LockElsewhere(db_, PD_READ).get()) << "a third reader gets in";
    EXPECT_FALSE(LockElsewhere(db_, PD_UPDATE).get()) << "an update times out while readers hold";
    first.reset();
    EXPECT_EQ(db_.GetDBLockCount(), 1);
    // A single remaining reader is still enough to keep an update out.
    EXPECT_FALSE(LockElsewhere(db_, PD_UPDATE).get());
    second.reset();
    EXPECT_EQ(db_.GetDBLockType(), PD_UNLOCKED);
    EXPECT_EQ(db_.GetDBLockCount(), 0);
    // An update gets in only once the count is back to zero and the type reads PD_UNLOCKED.
    EXPECT_TRUE(LockElsewhere(db_, PD_UPDATE).get());
}

TEST_F(PDDBLockTest, AnUpdateExcludesEveryone)
{
    db_.SetDBLockRetries(3, 1);
    {
        PDDBLock update(&db_, PD_UPDATE);
        EXPECT_EQ(update.GetLockType(), PD_UPDATE);
        EXPECT_EQ(db_.GetDBLockType(), PD_UPDATE);
        EXPECT_FALSE(LockElsewhere(db_, PD_READ).get());
        EXPECT_FALSE(LockElsewhere(db_, PD_UPDATE).get());
        // Not reentrant: the holder's own second request waits out its tries.
        EXPECT_EQ(LockCode(db_, PD_UPDATE), PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(LockCode(db_, PD_READ), PD_E_LOCK_TIMEOUT);
    }
    EXPECT_EQ(db_.GetDBLockType(), PD_UNLOCKED);
    EXPECT_EQ(LockCode(db_, PD_READ), S_OK);
}

TEST_F(PDDBLockTest, AWaitingRequestGetsInOnceTheHolderLeaves)
{
    // 200 tries of 5 ms give a waiting thread about a second, far longer than the 30 ms check plus
    // the holder's release.
    db_.SetDBLockRetries(200, 5);
    std::future<bool> reader;
    {
        PDDBLock update(&db_, PD_UPDATE);
        reader = LockElsewhere(db_, PD_READ);
        // A timeout from wait_for means the other thread is still retrying, not that it was
        // refused.
        EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout)
            << "the reader waits while the update holds";
    }
    // get() blocks until the retrying reader gets in, which can only happen after the update's
    // destructor runs.
    EXPECT_TRUE(reader.get());

    std::future<bool> writer;
    {
        PDDBLock read1(&db_, PD_READ);
        PDDBLock read2(&db_, PD_READ);
        writer = LockElsewhere(db_, PD_UPDATE);
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    }
    // The writer enters only after both readers have left their scope.
    EXPECT_TRUE(writer.get());
}

TEST_F(PDDBLockTest, TheBudgetIsTriesTimesThePause)
{
    db_.SetDBLockRetries(4, 20);
    PDDBLock update(&db_, PD_UPDATE);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LockElsewhere(db_, PD_UPDATE).get());
    auto waited = std::chrono::steady_clock::now() - start;
    // Three pauses between four tries.
    EXPECT_GE(waited, std::chrono::milliseconds(60));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(PDDBLockTest, AnUnknownTypeNeverGetsIn)
{
    db_.SetDBLockRetries(2, 1);
    LogCapture log(1);
    // Neither a type outside the lock's cases nor PD_UNLOCKED is ever granted; each uses up its
    // tries and times out.
    EXPECT_EQ(LockCode(db_, 3), PD_E_LOCK_TIMEOUT);
    EXPECT_EQ(LockCode(db_, PD_UNLOCKED), PD_E_LOCK_TIMEOUT);
    EXPECT_NE(log.Text().find(L"ERROR: (\"Default assertion failed\", 0)\nFILE: Src/PDDBLock"),
              std::wstring::npos);
    // Refused requests leave the lock state untouched.
    EXPECT_EQ(db_.GetDBLockType(), PD_UNLOCKED);
    EXPECT_EQ(db_.GetDBLockCount(), 0);
}

TEST(PDRequestStatus, HandlesCountUpAndAreNeverReused)
{
    TestDatabase db;
    int32_t first = 0;
    int32_t second = 0;
    // CreateRequestStatus returns the new handle through its reference argument.
    db.CreateRequestStatus(first);
    db.CreateRequestStatus(second);
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    PDRequestStatus* statusP = db.GetRequestStatus(first);
    ASSERT_NE(statusP, nullptr);
    EXPECT_EQ(statusP->GetHandle(), first);
    EXPECT_FALSE(statusP->IsQuestionPending());
    EXPECT_FALSE(statusP->IsRunning());
    EXPECT_FALSE(statusP->IsFinished());
    EXPECT_EQ(statusP->GetResult(), L"");

    db.ReleaseRequestStatus(first);
    EXPECT_EQ(db.GetRequestStatus(first), nullptr);
    EXPECT_NE(db.GetRequestStatus(second), nullptr);
    // Releasing a handle that is already gone is a no-op and does not disturb other handles.
    db.ReleaseRequestStatus(first); // a second release finds nothing
    int32_t third = 0;
    db.CreateRequestStatus(third);
    // Numbering continues from the last handle issued, so the released first handle is not handed
    // out again.
    EXPECT_EQ(third, second + 1);
    EXPECT_EQ(db.GetRequestStatus(12345678), nullptr);

    // The counter belongs to the process, not to one database.
    TestDatabase other;
    int32_t fourth = 0;
    other.CreateRequestStatus(fourth);
    // A fresh database still continues the count: fourth is exactly third + 1.
    EXPECT_EQ(fourth, third + 1);
}
