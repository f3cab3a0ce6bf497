// The hours a held kanban needs, on both back ends of the demo plant: they count once, on the board
// date, and not again on the day its kept schedule stands on; a hold and a release move them
// between days of the Production Leveling Board and never change what the horizon requires.

#include "program/tests/BusinessObjectFixture.h"

#include "com/Variant.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCTimeZone.h"

#include <map>
#include <numeric>
#include <regex>

namespace
{

// The required hours of each day of ASM-1's leveling board from the board date, replenishment
// first, then one-time.
struct Required
{
    std::map<std::wstring, double> rep;
    std::map<std::wstring, double> oneTime;

    static double Sum(const std::map<std::wstring, double>& prmDays)
    {
        return std::accumulate(prmDays.begin(), prmDays.end(), 0.0,
                               [](double prmSum, const auto& prmDay) { return prmSum + prmDay.second; });
    }
};

class HeldHoursTest : public BusinessObjectTest
{
protected:
    static Required Hours(const ComPtr<IOstrelManager>& prmManager)
    {
        const BStr cell(L"ASM-1");
        BStr xml;
        EXPECT_EQ(prmManager->GeneratePLB(cell.get(), DateVariant(2027, 3, 17), 14, xml.Out()), S_OK);
        const std::wstring text = xml.ToWide();
        static const std::wregex day(
            L"<Day Date=\"([^\"]*)\" TotRequiredOT=\"([^\"]*)\"[^>]* TotRequiredREP=\"([^\"]*)\"");
        Required required;
        for (std::wsregex_iterator it(text.begin(), text.end(), day), end; it != end; ++it)
        {
            required.oneTime[(*it)[1].str()] = std::stod((*it)[2].str());
            required.rep[(*it)[1].str()] = std::stod((*it)[3].str());
        }
        EXPECT_EQ(required.rep.size(), 14u) << WideToUtf8(text.substr(0, 400));
        return required;
    }

    // Puts a kanban on hold or releases it; the stamp is the one the last change handed back.
    void Hold(const ComPtr<IOstrelManager>& prmManager, const wchar_t* prmKanbanId, int32_t prmSeqNo,
              bool prmHold)
    {
        const BStr kanban(prmKanbanId);
        const BStr reason(prmHold ? L"MAT" : L"");
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        ASSERT_EQ(prmManager->HoldKanban(kanban.get(), prmSeqNo, reason.get(), prmHold ? 1 : 0, &stamp_,
                                         &duration, &unit, &status),
                  S_OK)
            << WideToUtf8(TakeDescription());
    }

    // Every day as before, except the days given, which differ by the hours given.
    static void ExpectMoved(const Required& prmBefore, const Required& prmAfter,
                            const std::map<std::wstring, double>& prmRepMoved = {})
    {
        for (const auto& [date, hours] : prmBefore.rep)
        {
            const auto moved = prmRepMoved.find(date);
            EXPECT_NEAR(prmAfter.rep.at(date), hours + (moved != prmRepMoved.end() ? moved->second : 0.0),
                        1e-9)
                << WideToUtf8(date);
            EXPECT_NEAR(prmAfter.oneTime.at(date), prmBefore.oneTime.at(date), 1e-9) << WideToUtf8(date);
        }
        EXPECT_NEAR(Required::Sum(prmAfter.rep), Required::Sum(prmBefore.rep), 1e-9)
            << "a hold or a release changed what the horizon requires";
    }

    void HoldsMoveHoursAndKeepTheirSum(const ComPtr<IOstrelManager>& prmManager)
    {
        const Required demo = Hours(prmManager);
        EXPECT_NEAR(demo.rep.at(L"2027/03/17"), 20.6333, 1e-9);
        EXPECT_NEAR(demo.rep.at(L"2027/03/22"), 3.8, 1e-9) << "L-BRK110 5 only: 6 is on hold";

        // L-BRK100 4 stands on the board date with its 7 hours: held, it needs the same 7 hours there.
        Hold(prmManager, L"L-BRK100", 4, true);
        ExpectMoved(demo, Hours(prmManager));
        Hold(prmManager, L"L-BRK100", 4, false);
        ExpectMoved(demo, Hours(prmManager));

        // The demo's held L-BRK110 6 counts its 3.8 hours on the board date only; released, they go
        // to the day of its schedule.
        Hold(prmManager, L"L-BRK110", 6, false);
        const Required released = Hours(prmManager);
        ExpectMoved(demo, released, {{L"2027/03/17", -3.8}, {L"2027/03/22", 3.8}});
        Hold(prmManager, L"L-BRK110", 6, true);
        ExpectMoved(released, Hours(prmManager), {{L"2027/03/17", 3.8}, {L"2027/03/22", -3.8}});
    }

    Variant stamp_ = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
};

} // namespace

TEST_F(HeldHoursTest, OnTheSqlBackEndAHeldKanbansHoursCountOnceOnTheBoardDate)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    HoldsMoveHoursAndKeepTheirSum(manager);
}

TEST_F(HeldHoursTest, OnTheBusinessObjectBackEndAHeldKanbansHoursCountOnceOnTheBoardDate)
{
    ComPtr<IOstrelManager> manager = ConnectDemoCompany();
    ASSERT_TRUE(manager);
    HoldsMoveHoursAndKeepTheirSum(manager);
}
