// The business-object database: its classes, its connect and load, its documents and forwards.
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOISupplierKanban.h"
#include "boi/tests/BOITestPlant.h"
#include "model/PDClass.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDMeta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace
{
// Gives the index of the first log line that starts with the prefix, or -1. The rfind at position
// 0 is a starts-with test. For the log {"clock(x)", "items.114(ACME)"} and the prefix "clock(" it
// gives 0.
int Position(const FakeDispatch::CallLog& prmLog, const std::wstring& prmPrefix)
{
    const auto pos =
        std::find_if(prmLog.begin(), prmLog.end(),
                     [&](const std::wstring& prmLine) { return prmLine.rfind(prmPrefix, 0) == 0; });
    return pos == prmLog.end() ? -1 : static_cast<int>(pos - prmLog.begin());
}
} // namespace

TEST(PDBOIDatabaseTest, SeventeenClassesInIdOrderOverSeventeenEmptyTables)
{
    BOITestPlant plant;
    PDBOIDatabase& database = plant.Connect();
    EXPECT_EQ(database.GetDatabaseType(), 2);
    EXPECT_EQ(database.GetObjectTableCount(), 17u);
    const HCPointerVector<PDClass>& classes = database.GetMetaP()->GetClassPV();
    ASSERT_EQ(classes.size(), 17u);
    const char* const names[] = {
        "PDBOIItem",           "PDBOICalendar",       "PDBOICalendarLine",   "PDBOIMultiModelCell",
        "PDBOIMixedModelCell", "PDBOIProductionCell", "PDBOICellAssignment", "PDBOILineBalanceInfo",
        "PDBOIResource",       "PDBOIAdjustment",     "PDBOISalesOrder",     "PDBOIProductionKanban",
        "PDBOISupplierKanban", "PDBOIKanban",         "PDBOISchedule",       "PDBOICompleteSchedule",
        "PDBOIReasonCode"};
    // Ids run 0 to 16 in the order of the table. The type name is only searched, because typeid
    // names are implementation-defined and may be decorated.
    for (int32_t id = 0; id < 17; ++id)
    {
        EXPECT_EQ(classes[static_cast<std::size_t>(id)]->GetClsId(), id);
        EXPECT_NE(std::string(typeid(*classes[static_cast<std::size_t>(id)]).name()).find(names[id]),
                  std::string::npos)
            << id;
    }
    // Every manager heard nothing yet: the BusComponent goes with the first load.
    EXPECT_EQ(plant.Manager(boi::items).Calls().size(), 0u);
}

TEST(PDBOIDatabaseTest, AManagerThatCannotBeCreatedEndsTheClassesWithItsProgIdAndKeepsThoseBefore)
{
    BOITestPlant plant;
    // Refusing the line balance manager stops class creation at it. The PDException carries the
    // prog id as its text.
    plant.Fakes().Refuse(boi::lineBalances);
    try
    {
        plant.Connect();
        FAIL() << "connected";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), static_cast<HRESULT>(0x800C0112u));
        EXPECT_EQ(e.GetText(), boi::lineBalances);
    }
    const HCPointerVector<PDClass>& classes = plant.Database().GetMetaP()->GetClassPV();
    // The seven classes made before it, ids 0 to 6, are kept, and the line balance class and all
    // later ones are absent.
    ASSERT_EQ(classes.size(), 7u);
    EXPECT_EQ(classes.back()->GetClsId(), 6);
}

TEST(PDBOIDatabaseTest, TheTimeKeptIsTheErpTimeReadBeforeTheFirstClassLoads)
{
    // The clock steps with every read: the time kept tells when it was read.
    BOITestPlant plant({L"2024/03/04 08:00:00", L"2024/03/04 08:00:07"});
    plant.Records(boi::calendars) = {boi::Calendar(L"CAL")};
    plant.Connect();
    plant.Load();
    const FakeDispatch::CallLog& log = *plant.Fakes().Log();
    const int clock = Position(log, L"clock(");
    // If the items load is missing, firstLoad is -1 and the EXPECT_LT below fails, so the order
    // check also demands the load call.
    const int firstLoad = Position(log, std::wstring(boi::items) + L".114(ACME)");
    ASSERT_GE(clock, 0);
    EXPECT_LT(clock, firstLoad);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::wstring& l) { return l.rfind(L"clock(", 0) == 0; }),
              1);
    // The time kept is the first of the two clock values, which agrees with the single clock call
    // counted above.
    EXPECT_EQ(plant.Database().GetLastUpdate().AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()),
              L"2024/03/04 08:00:00");
    EXPECT_NE(plant.Database().FindCalendar(L"CAL"), nullptr);
}

TEST(PDBOIDatabaseTest, TheReasonCodeDocumentKeepsTheHoldReasonsEscapedAndTrimmed)
{
    BOITestPlant plant;
    // R1 and R"2 carry 20 and appear in the document, while N1 with 10 is left out. Trailing
    // spaces are trimmed from codes and descriptions, and &, <, >, " and ' are escaped. Each line
    // is tab-prefixed and ends in CRLF.
    plant.Records(boi::remarks) = {boi::Remark(L"R1", L"Tools & dies <late>  ", 20),
                                   boi::Remark(L"N1", L"A note", 10), boi::Remark(L"R\"2 ", L"Q'A", 20)};
    PDBOIDatabase& database = plant.Connect();
    HCString text;
    database.GetReasonCodesXML(text);
    EXPECT_EQ(text, L"\t<ReasonCode Code=\"R1\" Description=\"Tools &amp; dies &lt;late&gt;\"/>\r\n"
                    L"\t<ReasonCode Code=\"R&quot;2\" Description=\"Q&apos;A\"/>\r\n");
    FakeDispatch& remarks = plant.Manager(boi::remarks);
    ASSERT_GE(remarks.Calls().size(), 3u);
    // Reading the remarks starts with dispid 118 and ends with dispid 124.
    EXPECT_EQ(remarks.Calls().front().id, 118);
    EXPECT_EQ(remarks.Calls().back().id, 124);

    // The model keeps every remark as a reason code.
    plant.Load();
    EXPECT_NE(database.FindReasonCode(L"N1"), nullptr);
    EXPECT_NE(database.FindReasonCode(L"R1"), nullptr);

    // A code twice would stand twice in the list.
    plant.Records(boi::remarks).push_back(boi::Remark(L"r1", L"Again", 20));
    HCString again;
    try
    {
        database.GetReasonCodesXML(again);
        ADD_FAILURE() << "listed";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetText(), L"Table kvcom001 repeats the key reco=r1");
    }
}

TEST(PDBOIDatabaseTest, TheSuppliersComeFromTheSupplierLoader)
{
    BOITestPlant plant;
    plant.Records(boi::items) = {boi::Item(L"I1")};
    // B2 is loaded first but listed last, so the list comes out ordered by code. A1 appears once
    // with the description of S2, the first row that names it. The row with an empty code is left
    // out.
    plant.Records(boi::purchaseKanbans) = {boi::PurchaseKanban(L"S1", 1, L"I1", L"B2", L"Beta & Co  "),
                                           boi::PurchaseKanban(L"S2", 1, L"I1", L"A1", L"Alpha"),
                                           boi::PurchaseKanban(L"S3", 1, L"I1", L"A1", L"Alpha again"),
                                           boi::PurchaseKanban(L"S4", 1, L"I1", L"", L"None")};
    PDBOIDatabase& database = plant.Connect();
    plant.Load();
    HCString suppliers;
    database.GetSuppliersXML(suppliers);
    EXPECT_EQ(suppliers, L"\t<Supplier Code=\"A1\" Description=\"Alpha\"/>\r\n"
                         L"\t<Supplier Code=\"B2\" Description=\"Beta &amp; Co\"/>\r\n");
    const auto* loaderP =
        dynamic_cast<const PDBOISupplierKanban*>(database.GetMetaP()->GetClassP(PD_CLASS_SUPPLIER_KANBAN));
    ASSERT_NE(loaderP, nullptr);
    // The loader's map is keyed by item and supplier code, joined by "||".
    EXPECT_EQ(loaderP->GetSupplierNamesMap().count(L"I1||A1"), 1u);
}
