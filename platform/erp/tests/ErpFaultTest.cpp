// Faults for tests: creations refused by name, calls failing or answering a status, the database
// short of memory, calls held by a hook.

#include "ErpTestSupport.h"
#include "erp/ErpFaults.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using ErpFaultTest = ErpTest;

const std::wstring remarks = L"Q77bkvcomRemarks.RemarksManager";

TEST_F(ErpFaultTest, CreationIsRefusedByTheVariableAndByTheApi)
{
    ComPtr<IDispatch> object;
    setenv("ERPSIM_REFUSE_CREATE", "PDHelper.HelpInfo,q77bkvcomremarks.remarksmanager", 1);
    EXPECT_EQ(TryCreate(remarks, &object), E_FAIL);
    EXPECT_NE(ErrorText().find(L"refused"), std::wstring::npos);
    EXPECT_EQ(TryCreate(L"Q77bkvcomCalendars.CalendarsManager", &object), S_OK);
    unsetenv("ERPSIM_REFUSE_CREATE");
    EXPECT_EQ(TryCreate(remarks, &object), S_OK);

    ErpFaults::RefuseCreation(L"NetListSelectionCriteria.NetListIn", true);
    EXPECT_EQ(TryCreate(L"NetListSelectionCriteria.NetListIn", &object), E_FAIL);
    ErpFaults::RefuseCreation(L"NetListSelectionCriteria.NetListIn", false);
    EXPECT_EQ(TryCreate(L"NetListSelectionCriteria.NetListIn", &object), S_OK);
}

TEST_F(ErpFaultTest, ACallFailsWithItsCodeForTheNextCalls)
{
    ErpFaults::AddCallFault(Erp().Db(), WideToUtf8(remarks), 101,
                            {static_cast<int32_t>(0x800C0110u), "the ERP is offline", std::nullopt}, 2);
    ComPtr<IDispatch> manager = Manager(remarks, 118);
    for (int i = 0; i < 2; ++i)
    {
        Variant result;
        EXPECT_EQ(Invoke(manager.get(), 101, {Variant(L""), Variant(L"zzz")}, &result),
                  static_cast<HRESULT>(0x800C0110u));
        EXPECT_NE(ErrorText().find(L"the ERP is offline"), std::wstring::npos);
    }
    Call(manager.get(), 101, {Variant(L""), Variant(L"zzz")});
    Call(manager.get(), 124); // other dispids are not touched
}

TEST_F(ErpFaultTest, ACallAnswersAStatusAlways)
{
    ErpFaults::AddCallFault(Erp().Db(), WideToUtf8(remarks), 124, {0, "", 3}, std::nullopt);
    ComPtr<IDispatch> manager = Manager(remarks, 118);
    for (int i = 0; i < 3; ++i)
    {
        // The status is the call's HRESULT, and its result as an integer.
        Variant status;
        EXPECT_EQ(Invoke(manager.get(), 124, {}, &status), 3);
        ASSERT_EQ(status.vt, VT_I4);
        EXPECT_EQ(status.lVal, 3);
    }
    ErpFaults::ClearCallFaults(Erp().Db());
    EXPECT_EQ(Call(manager.get(), 124).vt, VT_EMPTY);
}

// SQLite short of memory is memory that ran out, as for any call: E_OUTOFMEMORY with SQLite's word for
// it, whether the database opens or a call reads it; with room again the same calls succeed.
TEST_F(ErpFaultTest, AnErpDatabaseShortOfMemoryAnswersOutOfMemory)
{
    struct Unlimited
    {
        ~Unlimited()
        {
            setenv("ERPSIM_HEAP_LIMIT", "0", 1);
            ErpFaults::ApplyHeapLimit();
            unsetenv("ERPSIM_HEAP_LIMIT");
        }
    } unlimited;
    ComPtr<IDispatch> opened = Manager(remarks, 118);
    ComPtr<IDispatch> unopened = Create(L"Q77bkvcomCalendars.CalendarsManager");
    setenv("ERPSIM_HEAP_LIMIT", "1", 1);
    ErpFaults::ApplyHeapLimit();
    struct Case
    {
        const char* what;
        IDispatch* object;
        DISPID id;
        std::vector<Variant> args;
    };
    const Case cases[] = {
        {"a query", opened.get(), 101, {Variant(L""), Variant(L"zzz")}},
        {"the opening", unopened.get(), 116, {Variant(L"100")}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Variant result;
        EXPECT_EQ(Invoke(test.object, test.id, test.args, &result), E_OUTOFMEMORY);
        EXPECT_NE(ErrorText().find(L"out of memory"), std::wstring::npos) << WideToUtf8(ErrorText());
    }
    setenv("ERPSIM_HEAP_LIMIT", "0", 1);
    ErpFaults::ApplyHeapLimit();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Variant result;
        EXPECT_EQ(Invoke(test.object, test.id, test.args, &result), S_OK) << WideToUtf8(ErrorText());
    }
}

// The hook sees every call by the component's ProgID and dispatch id before the call runs, and a call
// it holds does not hold the component: another thread's call on it is answered meanwhile.
TEST_F(ErpFaultTest, AHookedCallIsHeldOutsideItsComponent)
{
    ComPtr<IDispatch> manager = Manager(remarks, 118);
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::pair<std::wstring, int32_t>> seen;
    bool otherDone = false;
    ErpFaults::SetCallHook(
        [&](const std::wstring& prmSource, int32_t prmDispid)
        {
            std::unique_lock<std::mutex> lock(mutex);
            seen.emplace_back(prmSource, prmDispid);
            if (prmDispid != 124 || seen.size() != 1)
                return;
            std::thread other(
                [&]
                {
                    Call(manager.get(), 101, {Variant(L""), Variant(L"zzz")});
                    const std::lock_guard<std::mutex> done(mutex);
                    otherDone = true;
                    answered.notify_all();
                });
            answered.wait_for(lock, std::chrono::seconds(30), [&] { return otherDone; });
            lock.unlock();
            other.join();
        });
    Call(manager.get(), 124);
    ErpFaults::SetCallHook(nullptr);
    Call(manager.get(), 124);
    EXPECT_TRUE(otherDone) << "the held call kept the other thread's call waiting";
    const std::vector<std::pair<std::wstring, int32_t>> expected = {{remarks, 124}, {remarks, 101}};
    EXPECT_EQ(seen, expected);
}

} // namespace
