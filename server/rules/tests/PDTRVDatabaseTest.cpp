#include "rules/tests/RuleTestSupport.h"

#include "model/PDErrorCode.h"
#include "rules/PDKanbanPV.h"
#include "rules/PDTRVDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
class TRVDatabaseTest : public RuleTest
{
protected:
    using KanbanCall = std::function<bool(HCString&, long&)>;
    // The services that find a list of kanbans and change them: reserve, write back, stamp.
    std::vector<KanbanCall> KanbanCalls(PDKanbanPV& prmKanbans)
    {
        return {
            [this, &prmKanbans](HCString& m, long& c)
            { return PDTRVDatabase::SetBeingScheduled(db_.get(), run_->Handle(), &prmKanbans, true, m, c); },
            [this, &prmKanbans](HCString& m, long& c)
            { return PDTRVDatabase::UpdateTRV(db_.get(), &prmKanbans, m, c); },
            [this, &prmKanbans](HCString& m, long& c)
            { return PDTRVDatabase::SetTimeStamp(db_.get(), &prmKanbans, m, c); }};
    }
};

TEST_F(TRVDatabaseTest, FinderMissesSayWhatIsMissing)
{
    PDProductionCell* cellP = nullptr;
    PDKanban* kanbanP = nullptr;
    HCString message;
    EXPECT_FALSE(PDTRVDatabase::GetProductionCell(db_.get(), L"NOPE", cellP, message));
    EXPECT_EQ(message, L"The production cell NOPE does not exist!");
    EXPECT_FALSE(PDTRVDatabase::GetKanban(db_.get(), L"NOPE", 3, kanbanP, message));
    EXPECT_EQ(message, L"The kanban NOPE:3 does not exist!");
    EXPECT_EQ(kanbanP, nullptr);
}

TEST_F(TRVDatabaseTest, AKanbanIsReservedByOneRequestOnly)
{
    int32_t other = 0;
    db_->CreateRequestStatus(other);
    PDKanbanPV first;
    first.PushBack(K(L"K1"));
    PDKanbanPV second;
    second.PushBack(K(L"K2"));
    second.PushBack(K(L"K1"));
    HCString message;
    long code = 0;
    ASSERT_TRUE(PDTRVDatabase::SetBeingScheduled(db_.get(), run_->Handle(), &first, true, message, code));
    EXPECT_EQ(code, PDTRVDatabase::theBeingScheduledCode);
    const HCString refusal = L"Kanban is being scheduled by another user, KanbanId= K1, Sequence Number= 1";

    code = 0;
    EXPECT_FALSE(PDTRVDatabase::SetBeingScheduled(db_.get(), other, &second, true, message, code));
    EXPECT_EQ(message, refusal);
    EXPECT_EQ(code, 12159);
    EXPECT_FALSE(K(L"K2")->IsBeingScheduled());
    EXPECT_EQ(K(L"K1")->GetRequestNumber(), run_->Handle());

    // The same request twice is refused the same way.
    EXPECT_FALSE(PDTRVDatabase::SetBeingScheduled(db_.get(), run_->Handle(), &first, true, message, code));
    EXPECT_EQ(message, refusal);

    EXPECT_TRUE(PDTRVDatabase::SetBeingScheduled(db_.get(), run_->Handle(), &first, false, message, code));
    EXPECT_FALSE(K(L"K1")->IsBeingScheduled());
    db_->ReleaseRequestStatus(other);
}

TEST_F(TRVDatabaseTest, UpdateOfAnUnreservedKanbanIsRefused)
{
    PDKanbanPV kanbans;
    kanbans.PushBack(K(L"K1"));
    HCString message;
    long code = 0;
    EXPECT_FALSE(PDTRVDatabase::UpdateTRV(db_.get(), &kanbans, message, code));
    EXPECT_EQ(message, L"-2146696946||K1:1");
    EXPECT_EQ(code, static_cast<long>(PD_E_TRV_DIFFERS));
    EXPECT_EQ(code, -2146696946L);
}

TEST_F(TRVDatabaseTest, ServicesTakeTheirOwnLockAndStampTheKanbans)
{
    PDKanbanPV kanbans;
    kanbans.PushBack(K(L"S1"));
    HCString message = L"before";
    long code = 0;
    ASSERT_TRUE(PDTRVDatabase::SetTimeStamp(db_.get(), &kanbans, message, code));
    EXPECT_EQ(message, L"");
    EXPECT_NE(K(L"S1")->GetLastUpdate(), HCDateTimeEx::minimum);
    EXPECT_EQ(db_->GetDBLockCount(), 0);
    EXPECT_FALSE(PDTRVDatabase::SetTimeStamp(nullptr, &kanbans, message, code));
    EXPECT_FALSE(PDTRVDatabase::SetTimeStamp(db_.get(), nullptr, message, code));
}

TEST_F(TRVDatabaseTest, LockTwiceHoldsOneLock)
{
    EXPECT_TRUE(run_->Manager().Lock());
    EXPECT_TRUE(run_->Manager().Lock());
    EXPECT_EQ(db_->GetDBLockCount(), 1);
    EXPECT_EQ(db_->GetDBLockType(), PD_UPDATE);
    run_->Manager().Unlock();
    EXPECT_EQ(db_->GetDBLockCount(), 0);
    run_->Manager().Unlock();
    EXPECT_EQ(db_->GetDBLockCount(), 0);
}

// While the run holds the lock, a locking service does not wait out the tries for it.
TEST_F(TRVDatabaseTest, LockingServicesUnderTheRunsLockAnswerAtOnce)
{
    // Waiting out the tries would take 60 s: far more than a busy machine adds.
    db_->SetDBLockRetries(200, 300);
    PDKanbanPV kanbans;
    kanbans.PushBack(K(L"K1"));
    PDRunContext::Scope scope(run_->Context());
    ASSERT_TRUE(run_->Manager().Lock());
    const auto start = std::chrono::steady_clock::now();
    using Service = bool (*)(PDDatabase*, PDKanbanPV*, HCString&, long&);
    for (Service service : {Service(&PDTRVDatabase::UpdateTRV), Service(&PDTRVDatabase::SetTimeStamp)})
    {
        HCString message;
        long code = 0;
        EXPECT_FALSE(service(db_.get(), &kanbans, message, code));
        EXPECT_EQ(message, L"-2146696937||");
        EXPECT_EQ(code, -2146696937L);
    }
    HCString message;
    long code = 0;
    EXPECT_FALSE(PDTRVDatabase::SetBeingScheduled(db_.get(), run_->Handle(), &kanbans, true, message, code));
    EXPECT_EQ(code, -2146696937L);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(K(L"K1")->IsBeingScheduled());
}

// A vector keeps its kanbans' keys: a kanban removed since it was added refuses the vector.
TEST_F(TRVDatabaseTest, AVectorWhoseKanbanIsGoneIsRefused)
{
    PDKanbanPV kanbans;
    kanbans.PushBack(K(L"K2"));
    kanbans.PushBack(K(L"K1"));
    {
        PDDBLock lock(db_.get(), PD_UPDATE);
        db_->RemoveObject(K(L"K1"));
    }
    for (const KanbanCall& call : KanbanCalls(kanbans))
    {
        HCString message;
        long code = 0;
        EXPECT_FALSE(call(message, code));
        EXPECT_EQ(message, L"-2146696955||K1:1");
        EXPECT_EQ(code, -2146696955L);
    }
    EXPECT_FALSE(kanbans[0]->IsBeingScheduled());
    EXPECT_EQ(kanbans[0]->GetLastUpdate(), HCDateTimeEx::minimum);
}

// A refresh pass that would remove a kanban while a service works on it has to wait until the work
// is done: the service finds the kanbans again and changes them in one hold of the lock.
TEST_F(TRVDatabaseTest, ARefreshPassCannotRemoveAKanbanBetweenItsFindingAndItsChange)
{
    PDKanban* kanbanP = K(L"K1");
    bool removed = false;
    bool waited = false;
    db_->SetApplyNetList(
        [&]
        {
            try
            {
                PDDBLock lock(db_.get(), PD_UPDATE);
                db_->RemoveObject(kanbanP);
                removed = true;
            }
            catch (const PDException& e)
            {
                waited = e.GetCode() == PD_E_LOCK_TIMEOUT;
            }
        });
    // The pass runs in the moment between the finding and the change, and tries the lock once.
    PDTRVDatabase::SetFoundSeam(
        [&]
        {
            db_->SetDBLockRetries(1, 0);
            std::thread([&] { db_->ApplyNetList(); }).join();
            db_->SetDBLockRetries(200, 50);
        });
    PDKanbanPV kanbans;
    kanbans.PushBack(kanbanP);
    for (const KanbanCall& call : KanbanCalls(kanbans))
    {
        removed = waited = false;
        HCString message;
        long code = 0;
        EXPECT_TRUE(call(message, code)) << message.ToUtf8();
        EXPECT_FALSE(removed);
        EXPECT_TRUE(waited);
    }
    PDTRVDatabase::SetFoundSeam(nullptr);
    EXPECT_TRUE(kanbanP->IsBeingScheduled());
    EXPECT_NE(kanbanP->GetLastUpdate(), HCDateTimeEx::minimum);

    // Once the services are done, the pass removes the kanban, and the vector is refused from then on.
    db_->ApplyNetList();
    EXPECT_TRUE(removed);
    HCString message;
    long code = 0;
    EXPECT_FALSE(PDTRVDatabase::SetTimeStamp(db_.get(), &kanbans, message, code));
    EXPECT_EQ(message, L"-2146696955||K1:1");
}
} // namespace
