#pragma once
// The fake ERP plant of the change-list tests (board date 2024/03/04, items I1 and I2, calendar CAL
// with 8 hours on the board date, multi-model cell C1 with line balance LB1 of I1, mixed-model cell
// M1 with line balance LB1 without item, each staffed with two flow lines, sales-order line ORD1:2,
// reason code R1), loaded, with the helpers that apply one notification or run one pass.
#include "boi/tests/BOITestPlant.h"
#include "model/PDClass.h"
#include "model/PDException.h"
#include "model/PDMeta.h"
#include "model/PDNotification.h"
#include "model/PDProductionCell.h"
#include "model/tests/support/BoardClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

using Fields = std::vector<std::pair<const wchar_t*, Variant>>;

class BOINetList : public ::testing::Test
{
protected:
    // prmMore adds records of the test's own before the load.
    explicit BOINetList(const std::function<void(BOITestPlant&)>& prmMore = nullptr)
        : clock_(L"2024/03/04"), plant_({L"2024/03/04 08:00:00", L"2024/03/04 08:05:00"})
    {
        plant_.Records(boi::items) = {boi::Item(L"I2"), boi::Item(L"I1")};
        plant_.Records(boi::calendars) = {boi::Calendar(L"CAL")};
        plant_.Records(boi::calendarLines) = {boi::CalendarLine(L"CAL", L"2024-03-04", 8.0)};
        plant_.Records(boi::cells) = {boi::Cell(L"C1", 20), boi::Cell(L"M1", 10)};
        plant_.Records(boi::resources) = {boi::Resource(L"C1", 1), boi::Resource(L"M1", 1)};
        plant_.Records(boi::lineBalances) = {boi::LineBalance(L"C1", L"I1", L"LB1"),
                                             boi::LineBalance(L"M1", L"", L"LB1")};
        plant_.Records(boi::remarks) = {boi::Remark(L"R1", L"Material", 20)};
        plant_.Records(boi::salesOrders) = {boi::SalesOrder(L"ORD1", 2)};

        const std::shared_ptr<FakeDispatch::CallLog> logP = plant_.Fakes().Log();
        criteriaP_ = FakeDispatch::Make(L"criteria", logP);
        criteriaP_->On(105, Variant()).On(117, Variant()).On(118, Variant());
        periodP_ = FakeDispatch::Make(L"period", logP);
        periodP_->On(113, Variant()).On(105, Variant());
        periodP_->OnObject(103, FakeComponents::Date(L"2024/03/04 08:00:00"));
        periodP_->OnObject(109, FakeComponents::Date(L"2024/03/04 08:05:00"));
        plant_.Fakes().Register(PDBOIDatabase::theCriteriaProgId, criteriaP_.get());
        plant_.Fakes().Register(PDBOIDatabase::thePeriodProgId, periodP_.get());
        // The single-item fetch knows I3 only.
        plant_.Manager(boi::items)
            .On(102,
                [](const std::vector<Variant>& prmArgs, Variant& prmResult)
                {
                    if (BstrToWide(prmArgs.at(0).bstrVal) == L"I3")
                    {
                        prmResult.vt = VT_DISPATCH;
                        prmResult.pdispVal = boi::Item(L"I3").Detach();
                    }
                    return S_OK;
                });
        if (prmMore)
            prmMore(plant_);
        plant_.Connect(L"[DatabaseConnection]\nNetListRefreshRate=0\n[TimeHorizon]\nFrontTimeFence=10\n");
        plant_.Load();
    }

    PDBOIDatabase& Database() { return plant_.Database(); }
    PDClass& Loader(int32_t prmId) { return *Database().GetMetaP()->GetClassP(prmId); }
    PDProductionCell& Cell(const wchar_t* prmCode)
    {
        PDProductionCell* cellP = Database().FindProductionCell(prmCode);
        EXPECT_NE(cellP, nullptr) << prmCode;
        return *cellP;
    }
    // One notification applied by its class, as a pass would.
    void Apply(int32_t prmClassId, int32_t prmAction, const Fields& prmKeys, const Fields& prmValues = {})
    {
        PDNotification notification(prmClassId, prmAction);
        for (const auto& [name, value] : prmKeys)
            notification.SetKeyField(name, value);
        for (const auto& [name, value] : prmValues)
            notification.SetValueField(name, value);
        Loader(prmClassId).ApplyNotification(&notification);
    }
    // The code the apply fails with; 0 when it does not.
    HRESULT ApplyFailure(int32_t prmClassId, int32_t prmAction, const Fields& prmKeys,
                         const Fields& prmValues = {})
    {
        try
        {
            Apply(prmClassId, prmAction, prmKeys, prmValues);
            return S_OK;
        }
        catch (const PDException& e)
        {
            return e.GetCode();
        }
    }
    // A change row: its action letter, the getters and a companion record unless prmCompanion is false.
    static ComPtr<FakeDispatch> Row(DISPID prmActionId, DISPID prmCompanionId, const wchar_t* prmLetter,
                                    std::map<DISPID, Variant> prmFields, bool prmCompanion = true)
    {
        prmFields[prmActionId] = Variant(prmLetter);
        ComPtr<FakeDispatch> rowP = FakeDispatch::Record(prmFields);
        if (prmCompanion)
            rowP->OnObject(prmCompanionId, FakeDispatch::Record({}));
        else
            rowP->On(prmCompanionId, Variant());
        return rowP;
    }
    HRESULT Pass()
    {
        try
        {
            Database().ApplyNetList();
            return S_OK;
        }
        catch (const PDException& e)
        {
            return e.GetCode();
        }
    }
    double Capacity(const wchar_t* prmCell, const wchar_t* prmDate)
    {
        PDProductionCell& cell = Cell(prmCell);
        cell.GenerateDailyBucket(TestDate(prmDate), TestDate(prmDate));
        const PDDailyBucket* bucketP = cell.FindDailyBucket(TestDate(prmDate));
        return bucketP != nullptr ? bucketP->GetCapacity().Value() : -1.0;
    }

    BoardClock clock_;
    BOITestPlant plant_;
    ComPtr<FakeDispatch> criteriaP_, periodP_;
};
