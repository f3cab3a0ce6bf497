// The ERP clock as the server reads it: fixed and stepped, or the system clock with an offset, and read
// only once every change stamped before it is committed.

#include "erp/ErpClock.h"
#include "ErpTestSupport.h"
#include "erp/ErpTableWriter.h"
#include "erp/ErpTime.h"

#include <chrono>
#include <thread>

namespace
{

class ErpClockTest : public ErpTest
{
protected:
    std::wstring ServerTime()
    {
        if (!serverDate_)
        {
            ComPtr<IDispatch> manager = Manager(L"Q77bGENServerDate.ServerDateManager", 114);
            serverDate_ = Object(Call(manager.get(), 113));
        }
        const OLECHAR* name = u"getServerUTC";
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(serverDate_->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
        const ComPtr<IDispatch> clock = Object(Call(serverDate_.get(), id));
        name = u"getOutc";
        EXPECT_EQ(clock->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
        return DateText(Object(Call(clock.get(), id)).get());
    }

    ComPtr<IDispatch> serverDate_;
};

TEST_F(ErpClockTest, AFixedClockStepsAtEachServerTimeRead)
{
    EXPECT_EQ(ServerTime(), L"2024/03/05 08:00:01");
    EXPECT_EQ(ServerTime(), L"2024/03/05 08:00:02");
    ErpClock::SetStep(Erp().Db(), 60);
    EXPECT_EQ(ServerTime(), L"2024/03/05 08:01:02");
    // A writer's stamp reads the clock without stepping it.
    EXPECT_EQ(ErpClock::Now(Erp().Db()), *ErpTime::ParseSlashed("2024/03/05 08:01:02"));
}

TEST_F(ErpClockTest, TheSystemClockWithAnOffset)
{
    ErpClock::SetSystem(Erp().Db(), -86400);
    const auto expected =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        86400;
    const auto answered = ErpTime::ParseSlashed(WideToUtf8(ServerTime()));
    ASSERT_TRUE(answered);
    EXPECT_LE(std::abs(*answered - expected), 2);
}

TEST_F(ErpClockTest, TheServerTimeWaitsForAWriterAndFollowsItsChange)
{
    Erp().SampleRows();
    ErpDatabase writer(Dir() + "/erp.db", ErpDatabase::Open::Existing);
    ErpTransaction transaction(writer);
    ErpTableWriter::Update(writer, *FindErpEntity("kvpcd003"), {"CELL-1", "2024-03-05"}, {{"dutn", "90"}});

    std::wstring answered;
    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            answered = ServerTime();
            done = true;
            CoUninitialize();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the server time was read while a write was open";
    transaction.Commit();
    reader.join();
    EXPECT_EQ(answered, L"2024/03/05 08:00:01");

    // The change is stamped before the answered time, so the period up to it holds it.
    ComPtr<IDispatch> manager = Manager(L"Q77bkvpcdAdjustments.AdjustmentsManager", 115);
    const auto rows =
        Walk(Object(Call(manager.get(), 132,
                         {Variant(L"kvpcd003"), ObjectArg(Criteria(L"2024/03/05 07:59:00", answered).get())}))
                 .get());
    bool updated = false;
    for (const auto& row : rows)
    {
        updated = updated || Text(row.get(), 116) == L"I"; // inserted and updated within the period
    }
    EXPECT_TRUE(updated);
    EXPECT_DOUBLE_EQ(Call(rows[0].get(), 124).dblVal, 90.0);
}

} // namespace
