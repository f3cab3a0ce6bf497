// The server's connection on the business-object back end, in the test's own process over the fake
// ERP: InitDbConnection creates and loads the database, a forced refresh answers with the outcome
// of its pass, a manager the environment refuses fails the connection naming it.
#include "boi/tests/BOITestPlant.h"
#include "model/PDErrorCode.h"
#include "program/OstrelManager.h"
#include "program/tests/ServerFixture.h"

#include "com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Each test runs in a temporary root that serves as PLANDECK_HOME and as the working directory.
// Its Ostrel.ini selects the BOI back end for bus component ACME, with one item and one purchase
// kanban. The criteria and period components answer empty for the dispids called.
class BOIConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("PLANDECK_HOME", root_.Path().c_str(), 1);
        ASSERT_EQ(chdir(root_.Path().c_str()), 0);
        WriteFile("Ostrel.ini",
                  "[DatabaseConnection]\nConnectionType=BOI\nBusComponent=ACME\nReasonCode=YES\n"
                  "NetListRefreshRate=300\nNetListTimeOut=3000\n");
        // A callback that does nothing is installed for the process end.
        COstrelManager::SetProcessEnd([] {});
        plant_.Records(boi::items) = {boi::Item(L"I1")};
        plant_.Records(boi::purchaseKanbans) = {boi::PurchaseKanban(L"S1", 1, L"I1", L"B1", L"Beta")};
        criteriaP_ = FakeDispatch::Make(L"criteria");
        // The criteria object stays a member so that a test can later make dispid 105 fail.
        criteriaP_->On(105, Variant()).On(117, Variant()).On(118, Variant());
        plant_.Fakes().Register(PDBOIDatabase::theCriteriaProgId, criteriaP_.get());
        ComPtr<FakeDispatch> periodP = FakeDispatch::Make(L"period");
        periodP->On(113, Variant()).On(105, Variant());
        plant_.Fakes().Register(PDBOIDatabase::thePeriodProgId, periodP.get());
        manager_ = new COstrelManager();
    }
    void TearDown() override
    {
        manager_->Release();
        // The working directory is left so that it no longer sits inside the temporary root.
        chdir("/");
    }
    HRESULT Connect()
    {
        const BStr user(L"ann");
        return manager_->InitDbConnection(user.get(), nullptr, nullptr, nullptr);
    }
    static std::wstring Description()
    {
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        return error ? error->description : L"<none>";
    }

    TempFolder root_;
    BOITestPlant plant_;
    ComPtr<FakeDispatch> criteriaP_;
    COstrelManager* manager_ = nullptr;
};
} // namespace

TEST_F(BOIConnection, ConnectsLoadsAndAnswersAForcedRefreshWithItsPassesOutcome)
{
    ASSERT_EQ(Connect(), S_OK) << Description();
    auto* databaseP = dynamic_cast<PDBOIDatabase*>(manager_->GetDatabaseP());
    ASSERT_NE(databaseP, nullptr);
    EXPECT_EQ(databaseP->GetBusComponent(), L"ACME");
    EXPECT_NE(databaseP->FindItem(L"I1"), nullptr);
    // The reason codes were read once at the connection, and again by the load.
    EXPECT_EQ(plant_.Manager(boi::remarks).CountOf(118), 2u);
    BStr suppliers;
    ASSERT_EQ(manager_->GetAllSuppliers(suppliers.Out()), S_OK);
    EXPECT_NE(BstrToWide(suppliers.get()).find(L"<Supplier Code=\"B1\" Description=\"Beta\"/>"),
              std::wstring::npos);

    // The first forced refresh succeeds. Once criteria dispid 105 fails, the refresh returns
    // PD_E_COM_ERROR with the callee's description.
    EXPECT_EQ(manager_->ForceNetListRefresh(), S_OK) << Description();
    criteriaP_->Fail(105, E_FAIL, L"criteria refused");
    EXPECT_EQ(manager_->ForceNetListRefresh(), PD_E_COM_ERROR);
    EXPECT_NE(Description().find(L"criteria refused"), std::wstring::npos);
}

TEST_F(BOIConnection, AManagerTheEnvironmentRefusesFailsTheConnectionWithItsProgId)
{
    // Refusing the schedules manager makes the connection return PD_E_COMPONENT_CREATION with its
    // prog id as the description, and no database is kept.
    plant_.Fakes().Refuse(boi::schedules);
    EXPECT_EQ(Connect(), PD_E_COMPONENT_CREATION);
    EXPECT_EQ(Description(), boi::schedules);
    EXPECT_EQ(manager_->GetDatabaseP(), nullptr);
}
