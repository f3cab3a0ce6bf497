// The Kanban Status Board document: its text over one small plant (golden), the board's filters
// through the manager, the refusals, the lock of the documents of this board and its dialogs, the
// log lines, and the documents of the demo plant through the OLE DB back end.
#include "program/tests/DocumentAnswer.h"
#include "program/tests/ManagerFixture.h"

#include "program/OstrelStatusBoard.h"

#include "model/tests/support/BoardClock.h"
#include "model/tests/support/KanbanSourcesCheck.h"
#include "model/tests/support/LogCapture.h"
#include "program/OstrelArguments.h"

#include "model/PDErrorCode.h"
#include "model/PDProductionKanban.h"
#include "model/PDSupplierKanban.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Builds a date-time from its parts with the zone fixed to UTC, for the dates that
// CompleteGoldenPlant sets on kanbans.
HCDateTimeEx Utc(int prmYear, int prmMonth, int prmDay, int prmHour, int prmMinute, int prmSecond)
{
    return HCDateTimeEx(HCDateEx::FromYMD(prmYear, prmMonth, prmDay), prmHour, prmMinute, prmSecond,
                        HCTimeZone::GetUTC());
}

// The kanbans of a document in its order: the loop's point of origin and the kanban's id.
using Listed = std::vector<std::pair<std::string, std::string>>;

// Parses the document and walks KSBData, then each KanbanLoop, then its KanbanList's Kanban nodes
// in document order. Each kanban is paired with its loop's PointOfOriginCode, so two kanbans of
// one loop repeat that code. A missing attribute reads as "" through pugixml. A document that does
// not parse fails the test but still returns a list, which is then empty.
Listed KanbansOf(const std::wstring& prmXml)
{
    pugi::xml_document document;
    EXPECT_TRUE(ParseDocument(document, prmXml));
    Listed listed;
    for (const pugi::xml_node loop : document.child("KSBData").children("KanbanLoop"))
    {
        // The board is expected to open a loop only around kanbans it lists, so an empty loop
        // counts as a failure even when the pairs match.
        EXPECT_FALSE(loop.child("KanbanList").children("Kanban").empty()) << "a loop without kanbans";
        for (const pugi::xml_node kanban : loop.child("KanbanList").children("Kanban"))
        {
            listed.emplace_back(loop.attribute("PointOfOriginCode").value(),
                                kanban.attribute("KanbanId").value());
        }
    }
    return listed;
}

// What a board's filters keep of the board order, read kanban by kanban, as the board lists it.
Listed KeptInBoardOrder(const PDDatabase& prmDatabase, int32_t prmMode, int32_t prmCategory,
                        const std::wstring& prmSources, int32_t prmType)
{
    // The expected side turns the raw source list into a set of codes. An empty set means no
    // source filter at all.
    const std::vector<HCString> codes = OstrelArguments::Codes(BStr(prmSources).get());
    const std::set<HCString> sources(codes.begin(), codes.end());
    Listed listed;
    // Walks the board index in its own order and keeps what the board should list. Removed kanbans
    // are skipped. Type 10 keeps only production kanbans, type 20 only supplier kanbans, and any
    // other type keeps both. Mode 0 keeps one-time kanbans and any other mode keeps replenishment
    // ones. A kanban with an empty origin passes any source list. The category mask filters only
    // in mode 1; the cases below pair mask 4 with category 30, and 9 with categories 10 and 40.
    for (const PDKanban* kanbanP : *prmDatabase.GetKanbanBoardIndexP())
    {
        const HCString& origin = kanbanP->GetPointOfOriginCode();
        if (kanbanP->IsRemoved() || (prmType == 10 && !kanbanP->GetIsProduction()) ||
            (prmType == 20 && kanbanP->GetIsProduction()) ||
            (prmMode == 0 ? !kanbanP->GetIsOneTime() : !kanbanP->GetIsReplenishment()) ||
            (!sources.empty() && !origin.empty() && !sources.contains(origin)) ||
            (prmMode == 1 && (prmCategory & kanbanP->GetCategoryMask()) == 0))
            continue;
        listed.emplace_back(origin.ToUtf8(), kanbanP->GetKanbanId().ToUtf8());
    }
    return listed;
}

// Every board of the filters, of each mode, kind and category and of the lists of sources, lists
// what the board order keeps of them.
void ExpectEveryBoardAsTheBoardOrder(COstrelManager& prmManager,
                                     std::initializer_list<const wchar_t*> prmSourceLists)
{
    // Covers 2 modes, 3 category masks, each source list and 3 types. With the five lists the
    // callers pass, that is 90 documents per call, each compared with the model walk. An ASSERT
    // failure here leaves only this helper, not the calling test.
    for (const int32_t mode : {0, 1})
    {
        for (const int32_t category : {4, 9, 15})
        {
            for (const wchar_t* sourceList : prmSourceLists)
            {
                for (const int32_t type : {0, 10, 20})
                {
                    const BStr sources(sourceList);
                    BStr xml;
                    ASSERT_EQ(prmManager.GenerateKSB(mode, category, sources.get(), type, xml.Out()), S_OK);
                    EXPECT_EQ(KanbansOf(xml.ToWide()),
                              KeptInBoardOrder(*prmManager.GetDatabaseP(), mode, category, sourceList, type))
                        << "mode " << mode << " category " << category << " sources \""
                        << HCString(sourceList).ToUtf8() << "\" type " << type;
                }
            }
        }
    }
}

// Production and supplier kanbans of two cells and a supplier: two warehouses of one cell and
// item, a kanban without cell, a completed one, one without schedule, ids and codes with blanks.
TestPlant GoldenPlant()
{
    // Item "B  " and kanban "P3   " carry trailing blanks. The golden test expects the item code
    // trimmed and the kanban id kept as it is. The ampersands and angle brackets in names check
    // the document's escaping.
    TestPlant plant;
    plant.Item(L"A", L"Axle & hub").Item(L"B  ", L"Bolt <M8>").Item(L"C", L"Cover");
    plant.Calendar(L"CAL").MixedCell(L"C1", L"CAL").MultiCell(L"C2", L"CAL");
    plant.ReasonCode(L"MAT", L"Material & parts").ReasonCode(L"RUSH", L"Rush <1 day>  ");

    // P1:1 is on hold with reason MAT and priority RUSH, so its kanban shows both descriptions. Of
    // its two schedules, the first is fully completed, so the golden test expects ScheduledDate
    // 2024/03/05 and 6 remaining.
    plant.ProductionKanban(L"P1", 1, L"A", L"C1").Warehouse(L"W1").Quantity(10, 4).Status(30).OnHold(L"MAT");
    plant.productionKanbans.back().salesOrderPriority = L"RUSH";
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/04");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/06");
    plant.Schedule(L"P1", 1, L"2024/03/04", 4);
    plant.schedules.back().completedQuantity = 4;
    plant.Schedule(L"P1", 1, L"2024/03/05", 6);
    // P1:2 is the completed kanban: CompleteGoldenPlant gives it a complete date, and the log test
    // expects no "without schedule" line for it.
    plant.ProductionKanban(L"P1", 2, L"A", L"C1").Warehouse(L"W1").Quantity(10, 10).Status(40).Category(20);
    // P2 is C1's item A in warehouse W2, which opens a second loop beside W1. Having no schedule,
    // it is the kanban the log test expects to be named.
    plant.ProductionKanban(L"P2", 1, L"A", L"C1").Warehouse(L"W2").Quantity(5).Status(10);
    plant.ProductionKanban(L"P3   ", 1, L"B  ", L"C2").Quantity(3).Status(20);
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/07");
    plant.Schedule(L"P3   ", 1, L"2024/03/07", 3);
    // P4 has no cell, so its origin is "" and it comes first in the board order of the golden
    // test.
    plant.ProductionKanban(L"P4", 1, L"C", L"").Quantity(2).Category(30);
    plant.Schedule(L"P4", 1, L"2024/03/08", 2);

    // S1's reason code LATE has no ReasonCode entry in this plant, so the golden test expects an
    // empty ReasonDescription.
    plant.SupplierKanban(L"S1", 1, L"A", L"ACME").Warehouse(L"W1").Quantity(20, 5).Category(40);
    plant.supplierKanbans.back().reasonCode = L"LATE";
    plant.supplierKanbans.back().salesOrderPriority = L"RUSH";
    plant.supplierKanbans.back().startDate = TestDate(L"2024/03/01");
    plant.supplierKanbans.back().dueDate = TestDate(L"2024/03/05");
    plant.SupplierKanban(L"S2", 1, L"B  ", L"ACME").Status(10);
    return plant;
}

// What the back end reads beside the rows of the test plant.
void CompleteGoldenPlant(PDDatabase& prmDatabase)
{
    // Sets what the test plant rows do not carry: release and complete dates, the supplier's name,
    // acknowledged quantity, ack, shipping and receipt dates, and the PO number and position. The
    // casts rely on GoldenPlant having made P1 production kanbans and S1 a supplier kanban.
    auto* p11 = static_cast<PDProductionKanban*>(prmDatabase.FindKanban(L"P1", 1));
    p11->SetReleaseDate(Utc(2024, 3, 1, 7, 30, 0));
    auto* p12 = static_cast<PDProductionKanban*>(prmDatabase.FindKanban(L"P1", 2));
    p12->SetCompleteDate(Utc(2024, 3, 3, 16, 45, 10));
    auto* s1 = static_cast<PDSupplierKanban*>(prmDatabase.FindKanban(L"S1", 1));
    // This name comes back as the Item partnumber of S1's loop, with its ampersand escaped in the
    // text.
    s1->SetSupplierName(L"ACME A-100 & co");
    s1->SetAcknowledgedQuantity(20);
    s1->SetReleaseDate(Utc(2024, 2, 28, 12, 0, 0));
    s1->SetAckDate(HCDateEx::FromYMD(2024, 3, 2));
    s1->SetShippedDate(HCDateEx::FromYMD(2024, 3, 4));
    s1->SetReceiptDate(Utc(2024, 3, 5, 8, 0, 0));
    // The trailing blanks of the PO number are kept in the document.
    s1->SetPONumber(L"PO-77  ");
    s1->SetPOPosition(3);
}

TEST(OstrelStatusBoard, TheReplenishmentBoardMatchesItsGoldenDocument)
{
    // The board's TimeStamp attribute is taken from this clock, which keeps the golden text the
    // same from run to run.
    BoardClock clock(L"2024/03/04");
    const std::unique_ptr<TestDatabase> databaseP = GoldenPlant().Load();
    CompleteGoldenPlant(*databaseP);
    BStr text;
    // Mode 1 is the replenishment board, mask 15 is every category, no sources means no source
    // filter, and type 0 means both kinds.
    ASSERT_EQ(OstrelStatusBoard::Generate(*databaseP, 1, 15, {}, 0, text), S_OK);
    const std::wstring xml = text.ToWide();
    ExpectGolden("ksb-replenishment.xml", xml);

    pugi::xml_document document;
    ASSERT_TRUE(ParseDocument(document, xml));
    const pugi::xml_node root = document.child("KSBData");
    EXPECT_STREQ(root.attribute("TimeStamp").value(), "2024/03/04 09:00:00.000");
    // Loops come in origin order: "" first, then ACME, C1 and C2. P1 appears twice because P1:1
    // and P1:2 share one loop.
    EXPECT_EQ(KanbansOf(xml), (Listed{{"", "P4"},
                                      {"ACME", "S1"},
                                      {"ACME", "S2"},
                                      {"C1", "P1"},
                                      {"C1", "P1"},
                                      {"C1", "P2"},
                                      {"C2", "P3   "}}));
    // The six loops, in order: 0 is P4, 1 is S1 (ACME, item A), 2 is S2 (ACME, item B), 3 is
    // C1/A/W1 with P1:1 and P1:2, 4 is C1/A/W2 with P2, and 5 is C2/B with P3.
    const std::vector<pugi::xml_node> loops(root.children("KanbanLoop").begin(),
                                            root.children("KanbanLoop").end());
    ASSERT_EQ(loops.size(), 6u) << "C1's item A in two warehouses opens two loops";
    EXPECT_STREQ(loops[3].child("Warehouse").attribute("code").value(), "W1");
    EXPECT_STREQ(loops[4].child("Warehouse").attribute("code").value(), "W2");
    EXPECT_STREQ(loops[1].attribute("Type").value(), "1");
    EXPECT_STREQ(loops[1].child("Item").attribute("partnumber").value(), "ACME A-100 & co");
    EXPECT_STREQ(loops[5].child("Item").attribute("code").value(), "B") << "an item code loses its blanks";
    EXPECT_STREQ(loops[5].child("Item").attribute("description").value(), "Bolt <M8>");

    // The first kanban of loop 3 is P1:1. The RemainingQty values are printed with fifteen
    // decimals.
    const pugi::xml_node onHold = loops[3].child("KanbanList").first_child();
    EXPECT_STREQ(onHold.attribute("ReasonDescription").value(), "Material & parts");
    EXPECT_STREQ(onHold.attribute("PriorityDescription").value(), "Rush <1 day>  ");
    EXPECT_STREQ(onHold.attribute("ScheduledDate").value(), "2024/03/05") << "the first open schedule";
    EXPECT_STREQ(onHold.attribute("RemainingQty").value(), "6.000000000000000");
    const pugi::xml_node completed = onHold.next_sibling();
    EXPECT_STREQ(completed.attribute("RemainingQty").value(), "0.000000000000000");
    EXPECT_STREQ(completed.attribute("CompleteDate").value(), "2024/03/03 16:45:10");
    // S1 is a supplier kanban, so it has neither a scheduled date nor a complete date.
    const pugi::xml_node supplier = loops[1].child("KanbanList").first_child();
    EXPECT_STREQ(supplier.attribute("ScheduledDate").value(), "");
    EXPECT_STREQ(supplier.attribute("CompleteDate").value(), "");
    EXPECT_STREQ(supplier.attribute("PONumber").value(), "PO-77  ");
    EXPECT_STREQ(supplier.attribute("ReasonDescription").value(), "") << "a code that names no reason";
}

// Replenishment and one-time kanbans of every category on two cells, two suppliers and without cell.
class StatusBoardFilterTest : public ManagerTest
{
protected:
    // Nine kanbans: six production and three supplier. Each OneTime() call follows the kanban that
    // mode 0 lists in the cases below: P-O, P-NO and S-O. The plant is complete before Connect
    // loads it into the manager.
    void SetUp() override
    {
        ManagerTest::SetUp();
        plant_.Item(L"A").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL").MixedCell(L"C2", L"CAL");
        auto production = [this](const wchar_t* prmId, const wchar_t* prmCell, int32_t prmCategory)
        { plant_.ProductionKanban(prmId, 1, L"A", prmCell).Category(prmCategory); };
        auto supplier = [this](const wchar_t* prmId, const wchar_t* prmSupplier, int32_t prmCategory)
        { plant_.SupplierKanban(prmId, 1, L"B", prmSupplier).Category(prmCategory); };
        // P-R10 alone gets a schedule.
        production(L"P-R10", L"C1", 10);
        plant_.Schedule(L"P-R10", 1, L"2024/03/05", 1);
        production(L"P-R20", L"C1", 20);
        production(L"P-O", L"C1", 10);
        plant_.OneTime();
        // P-N and P-NO have no cell, so they pass every source list.
        production(L"P-N", L"", 30);
        production(L"P-NO", L"", 30);
        plant_.OneTime();
        production(L"Q-R40", L"C2", 40);
        supplier(L"S-R10", L"ACME", 10);
        supplier(L"S-O", L"ACME", 20);
        plant_.OneTime();
        supplier(L"T-R30", L"BOLT", 30);
        Connect();
    }
};

TEST_F(StatusBoardFilterTest, TheFiltersKeepTheKanbansOfTheBoardInBoardOrder)
{
    // Each case gives the mode, category mask, comma-separated sources, type, and the (origin, id)
    // pairs expected in board order.
    const struct
    {
        const char* what;
        int32_t mode;
        int32_t category;
        const wchar_t* sources;
        int32_t type;
        Listed expected;
    } cases[] = {
        {"one-time kanbans of both kinds", 0, 0, L"", 0, {{"", "P-NO"}, {"ACME", "S-O"}, {"C1", "P-O"}}},
        {"the categories do not filter one-time kanbans",
         0,
         4,
         L"",
         0,
         {{"", "P-NO"}, {"ACME", "S-O"}, {"C1", "P-O"}}},
        {"every replenishment kanban",
         1,
         15,
         L"",
         0,
         {{"", "P-N"},
          {"ACME", "S-R10"},
          {"BOLT", "T-R30"},
          {"C1", "P-R10"},
          {"C1", "P-R20"},
          {"C2", "Q-R40"}}},
        {"category 30 only", 1, 4, L"", 0, {{"", "P-N"}, {"BOLT", "T-R30"}}},
        {"categories 10 and 40", 1, 9, L"", 0, {{"ACME", "S-R10"}, {"C1", "P-R10"}, {"C2", "Q-R40"}}},
        {"no category", 1, 0, L"", 0, {}},
        {"one cell; the kanban without cell passes",
         1,
         15,
         L"C1",
         0,
         {{"", "P-N"}, {"C1", "P-R10"}, {"C1", "P-R20"}}},
        {"a list with empty parts",
         1,
         15,
         L",,C2,,ACME,",
         0,
         {{"", "P-N"}, {"ACME", "S-R10"}, {"C2", "Q-R40"}}},
        {"an unknown source", 1, 15, L"NONE", 0, {{"", "P-N"}}},
        {"production only", 1, 15, L"", 10, {{"", "P-N"}, {"C1", "P-R10"}, {"C1", "P-R20"}, {"C2", "Q-R40"}}},
        {"supplier only", 1, 15, L"", 20, {{"ACME", "S-R10"}, {"BOLT", "T-R30"}}},
        {"one-time supplier kanbans of one supplier", 0, 0, L"ACME", 20, {{"ACME", "S-O"}}},
        {"a supplier list on the production board", 1, 15, L"ACME", 10, {{"", "P-N"}}},
    };
    for (const auto& c : cases)
    {
        const BStr sources(c.sources);
        BStr xml;
        ASSERT_EQ(manager_->GenerateKSB(c.mode, c.category, sources.get(), c.type, xml.Out()), S_OK)
            << c.what;
        EXPECT_EQ(KanbansOf(xml.ToWide()), c.expected) << c.what;
        // An empty board still carries its KSBData element. Everything after the line that opens
        // it must be exactly the closing tag.
        if (c.expected.empty())
        {
            const std::wstring text = xml.ToWide();
            EXPECT_EQ(text.substr(text.find(L">\r\n", text.find(L"<KSBData")) + 3), L"</KSBData>\r\n")
                << c.what;
        }
    }
}

// However a kanban moves, whatever leaves the model, every board lists what the board order keeps.
TEST_F(StatusBoardFilterTest, EveryBoardListsWhatTheBoardOrderKeepsAsTheKanbansMove)
{
    const auto kanban = [&](const wchar_t* prmId) -> PDKanban& { return *database_->FindKanban(prmId, 1); };
    const auto production = [&](const wchar_t* prmId) -> PDProductionKanban&
    { return static_cast<PDProductionKanban&>(kanban(prmId)); };
    // HoldKanban takes this stamp by pointer, so it is a variable shared by every hold.
    Variant stamp = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
    const auto hold = [&](const wchar_t* prmId, int32_t prmOnHold)
    {
        const BStr id(prmId);
        const BStr reason(L"MAT");
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        ASSERT_EQ(
            manager_->HoldKanban(id.get(), 1, reason.get(), prmOnHold, &stamp, &duration, &unit, &status),
            S_OK);
    };
    // The changes accumulate in this order, so each later check runs on the model the earlier
    // changes left. The last two leave P-N removed but still indexed, and T-R30 out of both the
    // model and the board order.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"as loaded", [] {}},
        {"held", [&] { hold(L"P-R10", 1); }},
        {"released", [&] { hold(L"P-R10", 0); }},
        {"moved to another cell",
         [&]
         {
             production(L"P-R20").SetProductionCellP(database_->FindProductionCell(L"C2"));
             // Each field change is followed by a re-sort of that kanban, because the expected
             // lists are read from the board order.
             database_->SortKanbansByBoardOrder(kanban(L"P-R20"));
         }},
        {"made replenishment",
         [&]
         {
             kanban(L"P-O").SetPolicy(PD_REPLENISHMENT);
             database_->SortKanbansByBoardOrder(kanban(L"P-O"));
         }},
        {"another category",
         [&]
         {
             kanban(L"Q-R40").SetCategory(30);
             database_->SortKanbansByBoardOrder(kanban(L"Q-R40"));
         }},
        {"moved to another supplier",
         [&]
         {
             static_cast<PDSupplierKanban&>(kanban(L"S-O")).SetSupplierCode(L"BOLT");
             database_->SortKanbansByBoardOrder(kanban(L"S-O"));
         }},
        {"every kanban sorted again", [&] { database_->SortKanbansByBoardOrder(); }},
        {"left the model, still in the board order", [&] { database_->RemoveObject(&kanban(L"P-N")); }},
        {"left the model and the board order",
         [&]
         {
             // The reference is taken before the kanban is unindexed and then removed.
             PDKanban& gone = kanban(L"T-R30");
             ASSERT_TRUE(database_->UnindexKanban(L"T-R30", 1));
             database_->RemoveObject(&gone);
         }},
    };
    // After each change, the sources and all 90 boards are checked against the board order as it
    // now stands.
    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE(what);
        change();
        ExpectSourcesFollowTheBoardOrder(*database_);
        ExpectEveryBoardAsTheBoardOrder(*manager_, {L"", L"C1", L"C2,ACME", L",BOLT,", L"NONE"});
    }
}

// Removing P-R20 from the model leaves it out of the production board. A null source list acts
// like an empty one: every cell passes.
TEST_F(StatusBoardFilterTest, AKanbanThatLeftTheModelIsNotListed)
{
    database_->RemoveObject(database_->FindKanban(L"P-R20", 1));
    BStr xml;
    ASSERT_EQ(manager_->GenerateKSB(1, 15, nullptr, 10, xml.Out()), S_OK);
    EXPECT_EQ(KanbansOf(xml.ToWide()), (Listed{{"", "P-N"}, {"C1", "P-R10"}, {"C2", "Q-R40"}}));
}

TEST_F(StatusBoardFilterTest, AModeOrTypeOutsideItsValuesIsRefusedBeforeTheLock)
{
    // A writer holds the model: a refusal that waited for the lock would time out instead.
    auto [holder, release] = HoldLock(PD_UPDATE);
    // Modes outside 0 and 1, and types outside 0, 10 and 20, paired with valid values of the other
    // argument.
    const std::pair<int32_t, int32_t> refused[] = {{-1, 0}, {2, 0}, {1, 1}, {1, 30}, {0, -10}, {0, 15}};
    for (const auto& [mode, type] : refused)
    {
        BStr xml;
        EXPECT_EQ(manager_->GenerateKSB(mode, 15, nullptr, type, xml.Out()), E_INVALIDARG)
            << mode << "/" << type;
        // A refusal hands back no document and sets no error object.
        EXPECT_EQ(xml.get(), nullptr);
        EXPECT_FALSE(TakeErrorDetails()) << "a refused argument leaves no error object";
    }
    // Lets the holder thread release its lock and end before the fixture is torn down.
    release.set_value();
    holder.join();
}

TEST_F(StatusBoardFilterTest, TheDocumentsReadBesideOtherReadersAndWaitForWriters)
{
    const BStr none;
    // Each of the five documents is read under the manager's lock, so each should behave the same
    // against a reader and a writer.
    const std::pair<const char*, std::function<HRESULT(BSTR*)>> documents[] = {
        {"GenerateKSB", [&](BSTR* prmXml) { return manager_->GenerateKSB(1, 15, none.get(), 0, prmXml); }},
        {"GetAllCells", [&](BSTR* prmXml) { return manager_->GetAllCells(prmXml); }},
        {"GetAllSuppliers", [&](BSTR* prmXml) { return manager_->GetAllSuppliers(prmXml); }},
        {"GetAllReasonCodes", [&](BSTR* prmXml) { return manager_->GetAllReasonCodes(prmXml); }},
        {"GetAllSalesOrders", [&](BSTR* prmXml) { return manager_->GetAllSalesOrders(prmXml); }},
    };
    {
        // While another reader holds the lock, every document still loads.
        auto [holder, release] = HoldLock(PD_READ);
        for (const auto& [name, call] : documents)
        {
            BStr xml;
            EXPECT_EQ(call(xml.Out()), S_OK) << name;
            EXPECT_NE(xml.get(), nullptr) << name;
        }
        release.set_value();
        holder.join();
    }
    // While a writer holds the lock, every document times out. It hands back nothing and leaves an
    // error object carrying the lock's timeout text.
    auto [holder, release] = HoldLock(PD_UPDATE);
    for (const auto& [name, call] : documents)
    {
        BStr xml;
        EXPECT_EQ(call(xml.Out()), PD_E_LOCK_TIMEOUT) << name;
        EXPECT_EQ(xml.get(), nullptr) << name << ": a document handed over after a failure";
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->description, PDDBLock::theTimeOutText) << name;
    }
    release.set_value();
    holder.join();
}

TEST(OstrelStatusBoard, TheBoardLogsItsKindAndCountAndTheKanbansWithoutSchedule)
{
    const std::unique_ptr<TestDatabase> databaseP = GoldenPlant().Load();
    // Captures the log while both boards are generated.
    LogCapture log(2);
    BStr xml;
    // The replenishment board lists the seven kanbans of the golden list, and the log is expected
    // to count "Nb:7".
    ASSERT_EQ(OstrelStatusBoard::Generate(*databaseP, 1, 15, {}, 0, xml), S_OK);
    // The one-time board of supplier ACME finds no kanban, since GoldenPlant marks none one-time,
    // so the log is expected to count "Nb:0".
    ASSERT_EQ(OstrelStatusBoard::Generate(*databaseP, 0, 15, {HCString(L"ACME")}, 20, xml), S_OK);
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"  Generate KSB type:RP, Nb:7   Elapsed Time: "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"  Generate KSB type:OT, Nb:0   Elapsed Time: "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Production Kanban with No Schedule In PD: P2:1"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"No Schedule In PD: P1:2"), std::wstring::npos) << "a completed kanban needs none";
}

// The demo plant through the OLE DB back end, in this process.
class DemoPlantDocumentsTest : public ManagerTest
{
protected:
    // Uses the manager's own database factory over a demo database file and its configuration,
    // then connects as a user. Every test of this fixture therefore starts on a loaded demo plant.
    void SetUp() override
    {
        ManagerTest::SetUp();
        manager_->SetDatabaseFactory(&COstrelManager::CreateDatabase);
        CreateDemoDatabase(root_.Path() + "/demo.db");
        WriteFile("Ostrel.ini", DemoConfiguration(root_.Path() + "/demo.db"));
        const BStr user(L"ann");
        ASSERT_EQ(manager_->InitDbConnection(user.get(), nullptr, nullptr, nullptr), S_OK);
    }
    // Clears the current date the demo run may have set, so that later tests do not see it.
    void TearDown() override
    {
        ManagerTest::TearDown();
        SetCurrentDate(HCDateEx::null);
    }
};

// Fixes the board clock to the demo plant's day, which keeps the golden documents stable.
TEST_F(DemoPlantDocumentsTest, TheListsAndBoardsOfTheDemoPlantMatchTheirGoldenDocuments)
{
    BoardClock clock(L"2027/03/17");
    const std::pair<const char*, std::function<HRESULT(BSTR*)>> lists[] = {
        {"lists-demo-cells.xml", [&](BSTR* prmXml) { return manager_->GetAllCells(prmXml); }},
        {"lists-demo-suppliers.xml", [&](BSTR* prmXml) { return manager_->GetAllSuppliers(prmXml); }},
        {"lists-demo-reason-codes.xml", [&](BSTR* prmXml) { return manager_->GetAllReasonCodes(prmXml); }},
        {"lists-demo-sales-orders.xml", [&](BSTR* prmXml) { return manager_->GetAllSalesOrders(prmXml); }},
    };
    // Each list must match its golden text and also parse as XML.
    for (const auto& [name, call] : lists)
    {
        BStr xml;
        ASSERT_EQ(call(xml.Out()), S_OK) << name;
        ExpectGolden(name, xml.ToWide());
        pugi::xml_document document;
        EXPECT_TRUE(ParseDocument(document, xml.ToWide())) << name;
    }
    BStr reasons;
    ASSERT_EQ(manager_->GetAllReasonCodes(reasons.Out()), S_OK);
    // The apostrophe in a reason description is escaped as &apos;.
    EXPECT_NE(reasons.ToWide().find(L"Description=\"Held at customer&apos;s request\""), std::wstring::npos);

    // Counts the kanbans of both boards. Their sum should equal the board index, so each indexed
    // kanban appears on exactly one board.
    std::size_t listed = 0;
    for (const auto& [name, mode] :
         {std::pair{"ksb-demo-replenishment.xml", 1}, {"ksb-demo-one-time.xml", 0}})
    {
        BStr xml;
        ASSERT_EQ(manager_->GenerateKSB(mode, 15, nullptr, 0, xml.Out()), S_OK) << name;
        ExpectGolden(name, xml.ToWide());
        listed += KanbansOf(xml.ToWide()).size();
    }
    EXPECT_EQ(listed, manager_->GetDatabaseP()->GetKanbanBoardIndexP()->size())
        << "every kanban of the demo is on one of the two boards";
}

// The boards of some sources list what the board order keeps, as loaded and after the Cell Leader
// Board's changes.
TEST_F(DemoPlantDocumentsTest, EveryBoardOfTheDemoPlantListsWhatTheBoardOrderKeepsAsTheBoardsChange)
{
    BoardClock clock(L"2027/03/17");
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK100");
    const BStr held(L"L-BRK110");
    const BStr reason(L"MAT");
    // The stamp comes from the fixed clock, so every change is made at the same moment.
    Variant stamp = Variant::Date(clock.Stamp(0).ToVariantTime(HCTimeZone::GetUTC()));
    double duration = 0;
    int32_t unit = 0;
    int32_t status = 0;
    // These changes also accumulate: L-BRK100 is scheduled and then held, and L-BRK110 is
    // released. Each must succeed before the boards are compared.
    const std::pair<const char*, std::function<HRESULT()>> changes[] = {
        {"as loaded", [] { return S_OK; }},
        {"scheduled",
         [&]
         {
             return manager_->ScheduleKanban(cell.get(), DateVariant(2027, 3, 19), kanban.get(), 6, 1, 1.0,
                                             &stamp, &status);
         }},
        {"held",
         [&] {
             return manager_->HoldKanban(kanban.get(), 7, reason.get(), 1, &stamp, &duration, &unit, &status);
         }},
        {"released", [&]
         { return manager_->HoldKanban(held.get(), 6, reason.get(), 0, &stamp, &duration, &unit, &status); }},
    };
    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE(what);
        ASSERT_EQ(change(), S_OK);
        ExpectSourcesFollowTheBoardOrder(*manager_->GetDatabaseP());
        // After each change, the sources are checked and every board of these five source lists is
        // compared with the board order.
        ExpectEveryBoardAsTheBoardOrder(*manager_, {L"", L"ASM-1", L"ASM-2,DUNMORE", L"HARWICK", L"NONE"});
    }
}

} // namespace
