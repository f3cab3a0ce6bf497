// The refresh pass over classes of the test's own: the order of the changes, what a failure leaves,
// a change that cannot be applied, the log lines, a forced refresh.
#include "boi/tests/BOITestPlant.h"
#include "model/PDClass.h"
#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDMeta.h"
#include "model/PDNotification.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace
{
using namespace std::chrono_literals;

// A class whose change list is what the test gives and which records what it is asked to apply.
class PassClass : public PDClass
{
public:
    using NetList = std::function<void(PassClass&)>;
    // Keeps a reference to the fixture's vector, which every applied notification is recorded in;
    // the vector must outlive the class.
    PassClass(PDMeta* prmMetaP, int32_t prmClsId, std::vector<std::wstring>& prmApplied)
        : PDClass(prmMetaP, prmClsId), applied_(prmApplied)
    {
    }
    // Loading makes no objects; only the change list and the notifications matter in these tests.
    PDObj* NewObject(const bool&) override { return nullptr; }
    void LoadAllObjects() override {}
    // The change list is whatever the test put in netList; without one the class queues nothing.
    void GetNetList(const HCDateTimeEx&, const HCDateTimeEx&) override
    {
        if (netList)
            netList(*this);
    }
    // Records "class:action:key", for example 1:1:i1 for an insert of i1 on class 1. The failing
    // key instead throws PD_E_ITEM_NOT_FOUND with text I9 and is not recorded.
    void ApplyNotification(PDNotification* prmNotificationP) override
    {
        const std::wstring key = BstrToWide(prmNotificationP->GetKeyFields().at(L"key").bstrVal);
        if (key == failingKey)
            throw PDException(PD_E_ITEM_NOT_FOUND, L"I9");
        applied_.push_back(std::to_wstring(GetClsId()) + L":" +
                           std::to_wstring(prmNotificationP->GetAction()) + L":" + key);
    }
    // Queues a notification on the database with the single key field "key", which
    // ApplyNotification reads back.
    void Add(int32_t prmAction, const wchar_t* prmKey)
    {
        auto* notificationP = new PDNotification(GetClsId(), prmAction);
        notificationP->SetKeyField(L"key", Variant(prmKey));
        GetDatabaseP()->AddNotification(notificationP);
    }

    NetList netList;
    // A notification with this key throws instead of being recorded.
    std::wstring failingKey;

private:
    std::vector<std::wstring>& applied_;
};

class RefreshPass : public ::testing::Test
{
public:
    // The plant is given the time of the load and then the time of the pass, 08:00 and 08:05;
    // LastUpdate shows them before and after a pass.
    RefreshPass() : plant_({L"2024/03/04 08:00:00", L"2024/03/04 08:05:00"})
    {
        ComPtr<FakeDispatch> criteriaP = FakeDispatch::Make(L"criteria", plant_.Fakes().Log());
        // The criteria fake answers call 105 with an empty value.
        criteriaP->On(105, Variant());
        plant_.Fakes().Register(PDBOIDatabase::theCriteriaProgId, criteriaP.get());
        periodP_ = FakeDispatch::Make(L"period", plant_.Fakes().Log());
        // Shared by all four handlers: each setter stores its first argument under its getter's
        // id, and that getter returns it.
        auto dates = std::make_shared<std::map<DISPID, Variant>>();
        for (const auto& [setter, getter] : {std::pair<DISPID, DISPID>{113, 103}, {105, 109}})
        {
            // A plain copy of the structured binding, so the lambdas below can capture it by
            // value.
            const DISPID get = getter;
            periodP_->On(setter,
                         [dates, get](const std::vector<Variant>& prmArgs, Variant&)
                         {
                             (*dates)[get] = prmArgs.at(0);
                             return S_OK;
                         });
            periodP_->On(getter,
                         [dates, get](const std::vector<Variant>&, Variant& prmResult)
                         {
                             prmResult = (*dates)[get];
                             return S_OK;
                         });
        }
        plant_.Fakes().Register(PDBOIDatabase::thePeriodProgId, periodP_.get());

        databaseP_ = std::make_unique<PDBOIDatabase>();
        databaseP_->SetNetListRefreshRate(0);
        databaseP_->SetBusComponent(L"ACME");
        databaseP_->Connect(L"", L"", L"", L"", L"");
        // One PassClass per class id, added before Load, so every class the pass visits is one of
        // the test's own.
        for (int32_t id = 0; id < PD_CLASS_COUNT; ++id)
        {
            classes_.push_back(new PassClass(databaseP_->GetMetaP(), id, applied_));
            databaseP_->GetMetaP()->GetClassPV().push_back(classes_.back());
        }
        databaseP_->Load();
    }

    PassClass& Class(int32_t prmId) { return *classes_[static_cast<std::size_t>(prmId)]; }
    // Formats the last update in local time and in the plant's format, so it can be compared with
    // the plant's times directly.
    std::wstring LastUpdate() const
    {
        return databaseP_->GetLastUpdate().AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()).str();
    }
    // The pass's failure, or 0.
    HRESULT Pass()
    {
        // Any PDException from the pass becomes its code; other exceptions are not caught here.
        try
        {
            databaseP_->ApplyNetList();
            return S_OK;
        }
        catch (const PDException& e)
        {
            return e.GetCode();
        }
    }

    BOITestPlant plant_;
    ComPtr<FakeDispatch> periodP_;
    std::unique_ptr<PDBOIDatabase> databaseP_;
    std::vector<PassClass*> classes_;
    std::vector<std::wstring> applied_;
};
} // namespace

TEST_F(RefreshPass, AppliesUnrecognisedFirstThenDeletesDownwardThenInsertsAndUpdatesUpward)
{
    Class(2).netList = [](PassClass& c)
    {
        c.Add(PD_NOTIFY_UPDATE, L"u2");
        c.Add(PD_NOTIFY_INSERT, L"i2");
    };
    Class(1).netList = [](PassClass& c)
    {
        c.Add(PD_NOTIFY_INSERT, L"i1");
        c.Add(PD_NOTIFY_DELETE, L"d1");
    };
    Class(9).netList = [](PassClass& c)
    {
        c.Add(PD_NOTIFY_DELETE, L"d9");
        c.Add(PD_NOTIFY_UPDATE, L"u9");
    };
    Class(16).netList = [](PassClass& c)
    {
        c.Add(PD_NOTIFY_DELETE, L"d16");
        c.Add(PD_NOTIFY_UNKNOWN, L"x16");
    };
    EXPECT_EQ(Pass(), S_OK);
    // Actions print as −1 unknown, 0 delete, 1 insert and 2 update. The unknown goes first, then
    // deletes by falling class id (16, 9, 1), then inserts and updates by rising id. Class 2's
    // insert comes before its update although it was added after it.
    EXPECT_EQ(applied_, (std::vector<std::wstring>{L"16:-1:x16", L"16:0:d16", L"9:0:d9", L"1:0:d1", L"1:1:i1",
                                                   L"2:1:i2", L"2:2:u2", L"9:2:u9"}));
    EXPECT_TRUE(databaseP_->GetNotificationPV().empty());
    EXPECT_EQ(LastUpdate(), L"2024/03/04 08:05:00");
    // A successful pass moves the last update to the pass time and records a refresh.
    EXPECT_FALSE(databaseP_->GetLastRefresh().IsNull());
    // The period handed to the criteria runs from the time of the load to the time of the pass.
    ASSERT_EQ(periodP_->CountOf(113), 1u);
    // The first period call's argument is a fake whose tag is the load time.
    EXPECT_EQ(dynamic_cast<FakeDispatch*>(periodP_->Calls()[0].args[0].pdispVal)->tag,
              L"2024/03/04 08:00:00");
}

TEST_F(RefreshPass, AFailedPassStoresItsErrorAndLeavesTheTimesAndAnEmptyQueue)
{
    struct Case
    {
        const char* name;
        std::function<void(RefreshPass&)> arrange;
        HRESULT code;
        std::wstring text;
    };
    // A COM error in a change list becomes PD_E_COM_ERROR and keeps its text. A held lock with few
    // retries gives PD_E_LOCK_TIMEOUT. Any other exception gives E_FAIL and a fixed text.
    const Case cases[] = {
        {"change-list COM error",
         [](RefreshPass& t) { t.Class(3).netList = [](PassClass&) { throw ComError(E_FAIL, L"erp down"); }; },
         PD_E_COM_ERROR, L""},
        {"lock time-out", [](RefreshPass& t) { t.databaseP_->SetDBLockRetries(2, 1); }, PD_E_LOCK_TIMEOUT,
         L""},
        {"foreign exception",
         [](RefreshPass& t) { t.Class(3).netList = [](PassClass&) { throw std::runtime_error("boom"); }; },
         E_FAIL, L"Unknown Error in Ostrel."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset between cases, because the fixture and its classes are shared by all of them.
        for (PassClass* classP : classes_)
            classP->netList = nullptr;
        // Class 1 always has an insert, so an empty applied list shows that the failure kept it
        // from being applied.
        Class(1).netList = [](PassClass& pc) { pc.Add(PD_NOTIFY_INSERT, L"i1"); };
        c.arrange(*this);
        applied_.clear();
        std::unique_ptr<PDDBLock> heldP;
        if (c.code == PD_E_LOCK_TIMEOUT)
            heldP = std::make_unique<PDDBLock>(databaseP_.get(), PD_READ);
        EXPECT_EQ(Pass(), c.code);
        // The lock is released and the retries restored before the checks and the next case.
        heldP.reset();
        databaseP_->SetDBLockRetries(200, 50);
        EXPECT_EQ(databaseP_->GetLastRefreshErrorCode(), c.code);
        if (!c.text.empty())
        {
            EXPECT_EQ(databaseP_->GetLastRefreshErrorText(), c.text);
        }
        else if (c.code == PD_E_COM_ERROR)
        {
            EXPECT_NE(databaseP_->GetLastRefreshErrorText().str().find(L"erp down"), std::wstring::npos);
        }
        // Not even class 1's insert was applied, although class 1 comes before the failing class
        // 3.
        EXPECT_TRUE(applied_.empty());
        EXPECT_TRUE(databaseP_->GetNotificationPV().empty());
        EXPECT_TRUE(databaseP_->GetLastRefresh().IsNull());
        EXPECT_EQ(LastUpdate(), L"2024/03/04 08:00:00");
    }
}

TEST_F(RefreshPass, AChangeThatCannotBeAppliedIsLoggedAndSkippedAndThePassGoesOn)
{
    LogCapture log(1);
    Class(0).netList = [](PassClass& c)
    {
        c.Add(PD_NOTIFY_INSERT, L"a");
        c.Add(PD_NOTIFY_INSERT, L"bad");
        c.Add(PD_NOTIFY_INSERT, L"c");
    };
    Class(0).failingKey = L"bad";
    Class(4).netList = [](PassClass& c) { c.Add(PD_NOTIFY_UPDATE, L"z"); };
    EXPECT_EQ(Pass(), S_OK);
    // a, c and z were applied; the throwing "bad" was skipped.
    ASSERT_EQ(applied_.size(), 3u);
    EXPECT_EQ(applied_.back(), L"4:2:z");
    // Although a change failed, the pass moves the last update and stores that change's code.
    EXPECT_EQ(LastUpdate(), L"2024/03/04 08:05:00");
    EXPECT_EQ(databaseP_->GetLastRefreshErrorCode(), PD_E_ITEM_NOT_FOUND);
    const std::wstring text = log.Text();
    // Class 0's notifications are logged under the class name Item.
    EXPECT_NE(text.find(L"NetList change of Item (key=bad) not applied: 0x800C0103 I9"), std::wstring::npos)
        << text;
    EXPECT_NE(text.find(L"lastUpdate: 2024/03/04 08:00:00"), std::wstring::npos);
    EXPECT_NE(text.find(L"currentDate: 2024/03/04 08:05:00"), std::wstring::npos);
    // The period lines carry the load time and the pass time.
    for (const wchar_t* label : {L"DATE 1: 2024/03/04 08:05:00", L"DATE 3: 2024/03/04 08:00:00",
                                 L"DATE 2: 2024/03/04 08:00:00", L"DATE 4: 2024/03/04 08:05:00"})
        EXPECT_NE(text.find(label), std::wstring::npos) << label;
}

TEST_F(RefreshPass, WritesNoPeriodLinesAtLogLevelZero)
{
    LogCapture log(0);
    EXPECT_EQ(Pass(), S_OK);
    EXPECT_EQ(log.Text(), L"");
    // The period still reaches the criteria.
    EXPECT_EQ(periodP_->CountOf(113), 1u);
    // 103 reads back the stored start. At level 0 it is never read, though 113 sets it once.
    EXPECT_EQ(periodP_->CountOf(103), 0u);
}

TEST_F(RefreshPass, AForcedRefreshAnswersAsSoonAsAPassStartedAfterItEnds)
{
    // The thread's own next pass is 300 s away; the bounds, far under it, leave a busy machine room.
    databaseP_->SetNetListRefreshRate(300);
    ASSERT_TRUE(databaseP_->StartRefreshThread());
    HRESULT code = -1;
    HCString text;
    auto start = std::chrono::steady_clock::now();
    // Waits up to 60000 for a pass that started after the call; the elapsed time must stay under
    // 60 s.
    ASSERT_TRUE(databaseP_->ForceRefreshPass(60000, code, text));
    EXPECT_EQ(code, S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    const uint64_t ended = databaseP_->GetRefreshPassesEnded();
    // At least one pass has ended, which is the count the second forced pass must exceed.
    EXPECT_GE(ended, 1u);

    // Class 5's change list now fails, so the next forced pass reports PD_E_COM_ERROR with the COM
    // text.
    Class(5).netList = [](PassClass&) { throw ComError(E_FAIL, L"erp down"); };
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(databaseP_->ForceRefreshPass(60000, code, text));
    EXPECT_EQ(code, PD_E_COM_ERROR);
    EXPECT_NE(text.str().find(L"erp down"), std::wstring::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    // The count grew, showing that the answer came from a later pass than the first.
    EXPECT_GT(databaseP_->GetRefreshPassesEnded(), ended);
    // Stops the refresh thread started above.
    databaseP_->StopRefresh();
}
