// Faults for tests: creations refused by name, calls failing or answering a status.

#include "ErpTestSupport.h"
#include "erp/ErpFaults.h"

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

} // namespace
