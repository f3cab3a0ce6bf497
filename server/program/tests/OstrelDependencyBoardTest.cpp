// The dependency documents: which kanbans and sales-order lines the walks list, at which levels and
// in which order, the lines as the board reads them, and the refusals through the manager.

#include "program/OstrelDependencyBoard.h"

#include "model/tests/support/BoardClock.h"
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"
#include "program/tests/DocumentAnswer.h"
#include "program/tests/ManagerFixture.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{

// A plant with one cell and one item for the kanbans of a case.
TestPlant Plant()
{
    // One item A, one calendar CAL and one mixed cell C1 on that calendar. Each case adds its
    // kanbans on top of this plant.
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    return plant;
}

// The document's lines as "element id level", one a line, read back by an XML parser.
std::wstring Outline(const std::wstring& prmXml)
{
    // A document that does not parse becomes a message rather than an outline, so the failed
    // comparison shows the parser's reason.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = ParseDocument(document, prmXml);
    if (!parsed)
        return L"does not parse: " + HCString::FromUtf8(parsed.description()).str();
    std::wostringstream outline;
    // Every child of the root gives a line. The id is read from KanbanId for Kanban elements and
    // from SalesOrderId for any other element. Level is read with as_int, which yields 0 when the
    // attribute is absent. Stored blanks stay, so "P 1 " at level -1 prints as "Kanban P 1  -1".
    for (const pugi::xml_node line : document.document_element().children())
    {
        const std::wstring element = HCString::FromUtf8(line.name()).str();
        const char* id = element == L"Kanban" ? "KanbanId" : "SalesOrderId";
        outline << element << L' ' << HCString::FromUtf8(line.attribute(id).value()).str() << L' '
                << line.attribute("Level").as_int() << L'\n';
    }
    return outline.str();
}

// number is the sequence number for a kanban and the line position for a sales-order line.
struct Request
{
    bool salesOrder; // a sales-order line, else a kanban
    const wchar_t* id;
    int32_t number;
};

// Picks the dependency walk by salesOrder. Failure is only a non-fatal check, so the text returned
// may then be empty.
std::wstring Generate(PDDatabase& prmDatabase, const Request& prmRequest)
{
    BStr xml;
    const HRESULT hr =
        prmRequest.salesOrder
            ? OstrelDependencyBoard::SalesOrder(prmDatabase, prmRequest.id, prmRequest.number, xml)
            : OstrelDependencyBoard::Kanban(prmDatabase, prmRequest.id, prmRequest.number, xml);
    EXPECT_EQ(hr, S_OK);
    return xml.ToWide();
}

// A plant built for the case, the document asked for, its outline compared.
struct WalkCase
{
    const char* what;
    std::function<void(TestPlant&)> build;
    Request request;
    const wchar_t* outline;
};

// Each case builds a fresh plant and loads it into a new database, so no case sees another's
// kanbans.
void ExpectOutlines(std::initializer_list<WalkCase> prmCases)
{
    for (const WalkCase& c : prmCases)
    {
        SCOPED_TRACE(c.what);
        TestPlant plant = Plant();
        c.build(plant);
        auto db = plant.Load();
        EXPECT_EQ(Outline(Generate(*db, c.request)), c.outline);
    }
}

// Levels count from the kanban or line asked for at 0: ancestors go negative and descendants
// positive.
TEST(OstrelDependencyBoard, TheWalksListEachOneTimeKanbanAtItsLevel)
{
    ExpectOutlines({
        {"a lone one-time kanban",
         [](TestPlant& p) { p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime(); },
         {false, L"K", 1},
         L"Kanban K 0\n"},
        {"a replenishment kanban asked for: only the lines above it",
         [](TestPlant& p)
         {
             // Asking for the replenishment kanban R lists no line for R itself. P appears above
             // it at -1, and C, below R, is not listed.
             p.ProductionKanban(L"P", 1, L"A", L"C1").OneTime();
             p.ProductionKanban(L"R", 1, L"A", L"C1").Parent(L"P", 1);
             p.ProductionKanban(L"C", 1, L"A", L"C1").OneTime().Parent(L"R", 1);
         },
         {false, L"R", 1},
         L"Kanban P -1\n"},
        {"a replenishment parent is passed through without a line",
         [](TestPlant& p)
         {
             // R has no line, yet it still counts as a level, so G lands at -2 rather than -1.
             p.ProductionKanban(L"G", 1, L"A", L"C1").OneTime();
             p.ProductionKanban(L"R", 1, L"A", L"C1").Parent(L"G", 1);
             p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime().Parent(L"R", 1);
         },
         {false, L"K", 1},
         L"Kanban G -2\nKanban K 0\n"},
        {"parents first, then the sales-order lines, the topmost first",
         [](TestPlant& p)
         {
             // SOP belongs to P at -1, so it sits at -2. SOK belongs to K, so it sits at -1. The
             // parents come first, then the sales-order lines from the topmost down.
             p.SalesOrder(L"SOP", 1).SalesOrder(L"SOK", 2);
             p.ProductionKanban(L"P", 1, L"A", L"C1").OneTime().Order(L"SOP", 1);
             p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime().Order(L"SOK", 2).Parent(L"P", 1);
         },
         {false, L"K", 1},
         L"Kanban P -1\nSalesOrder SOP -2\nSalesOrder SOK -1\nKanban K 0\n"},
        {"children in list order; supplier kanbans and replenishment kanbans end their branch",
         [](TestPlant& p)
         {
             // C1 and C1A go down to levels 1 and 2. R ends its branch unlisted, so UNDER-R does
             // not appear. S is listed at 1, and SR, a replenishment supplier kanban, is not.
             p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime();
             p.ProductionKanban(L"C1", 1, L"A", L"C1").OneTime().Parent(L"K", 1);
             p.ProductionKanban(L"C1A", 1, L"A", L"C1").OneTime().Parent(L"C1", 1);
             p.ProductionKanban(L"R", 1, L"A", L"C1").Parent(L"K", 1);
             p.ProductionKanban(L"UNDER-R", 1, L"A", L"C1").OneTime().Parent(L"R", 1);
             p.SupplierKanban(L"S", 1, L"A", L"SUP").OneTime().Parent(L"K", 1);
             p.SupplierKanban(L"SR", 1, L"A", L"SUP").Parent(L"K", 1);
         },
         {false, L"K", 1},
         L"Kanban K 0\nKanban C1 1\nKanban C1A 2\nKanban S 1\n"},
        {"a sales-order line: production kanbans with their trees, then supplier kanbans",
         [](TestPlant& p)
         {
             // P1 and P2 are each followed by their supplier kanbans at level 2. S3, attached to
             // the order directly, comes at level 1. PR, a replenishment kanban, gets no line.
             p.SalesOrder(L"SO", 10);
             p.ProductionKanban(L"P1", 1, L"A", L"C1").OneTime().Order(L"SO", 10);
             p.SupplierKanban(L"S1", 1, L"A", L"SUP").OneTime().Parent(L"P1", 1);
             p.ProductionKanban(L"P2", 1, L"A", L"C1").OneTime().Order(L"SO", 10);
             p.SupplierKanban(L"S2", 1, L"A", L"SUP").OneTime().Parent(L"P2", 1);
             p.SupplierKanban(L"S3", 1, L"A", L"SUP").OneTime().Order(L"SO", 10);
             p.ProductionKanban(L"PR", 1, L"A", L"C1").Order(L"SO", 10);
         },
         {true, L"SO", 10},
         L"SalesOrder SO 0\nKanban P1 1\nKanban S1 2\nKanban P2 1\nKanban S2 2\nKanban S3 1\n"},
        {"a sales-order line without kanbans",
         [](TestPlant& p) { p.SalesOrder(L"SO", 1); },
         {true, L"SO", 1},
         L"SalesOrder SO 0\n"},
    });
}

// ERP data may link kanbans in a ring; the walks must end and list every kanban once.
TEST(OstrelDependencyBoard, ParentLinksInARingListEveryKanbanOnce)
{
    ExpectOutlines({
        {"its own parent",
         [](TestPlant& p) { p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime().Parent(L"K", 1); },
         {false, L"K", 1},
         L"Kanban K 0\n"},
        {"two kanbans, each the other's parent",
         [](TestPlant& p)
         {
             // K and P name each other as parent. P is listed once above K and is not repeated
             // below it.
             p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime().Parent(L"P", 1);
             p.ProductionKanban(L"P", 1, L"A", L"C1").OneTime().Parent(L"K", 1);
         },
         {false, L"K", 1},
         L"Kanban P -1\nKanban K 0\n"},
        {"a ring through a replenishment kanban, with sales-order lines",
         [](TestPlant& p)
         {
             p.SalesOrder(L"SO", 1);
             // The ring K to R to P to K: P sits at -2 through the unlisted R, and SO at -1 as K's
             // order. K is not listed a second time.
             p.ProductionKanban(L"K", 1, L"A", L"C1").OneTime().Order(L"SO", 1).Parent(L"R", 1);
             p.ProductionKanban(L"R", 1, L"A", L"C1").Parent(L"P", 1);
             p.ProductionKanban(L"P", 1, L"A", L"C1").OneTime().Parent(L"K", 1);
         },
         {false, L"K", 1},
         L"Kanban P -2\nSalesOrder SO -1\nKanban K 0\n"},
        {"a ring below a sales-order line",
         [](TestPlant& p)
         {
             p.SalesOrder(L"SO", 1);
             // A1 and B1 are on the same line and are each other's parent. B1 is listed once, at
             // level 2 under A1, and not again at level 1.
             p.ProductionKanban(L"A1", 1, L"A", L"C1").OneTime().Order(L"SO", 1).Parent(L"B1", 1);
             p.ProductionKanban(L"B1", 1, L"A", L"C1").OneTime().Order(L"SO", 1).Parent(L"A1", 1);
         },
         {true, L"SO", 1},
         L"SalesOrder SO 0\nKanban A1 1\nKanban B1 2\n"},
    });
}

// A chain with every kind of line and value the documents write. K&1 hangs under P (on hold, with
// a schedule, a sales-order line and a priority), P under a replenishment kanban R, R under G.
TestPlant ChainPlant()
{
    TestPlant plant;
    plant.Item(L"A<1>", L"Part").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    // P1's description carries an ampersand, quotes and a trailing blank. It returns as P's
    // PriorityDescription, while H is the hold reason.
    plant.ReasonCode(L"P1", L"Rush & \"soon\" ").ReasonCode(L"H", L"Held");
    plant.SalesOrder(L"SO&1", 10).SalesOrder(L"SO2", 1);
    // Only SO&1 gets a delivery date. SO2's stays unset, and the document writes it as an empty
    // DeliveryDate.
    plant.salesOrders.front().deliveryDate = TestDate(L"2024/03/20");
    plant.ProductionKanban(L"G", 1, L"B", L"C1")
        .OneTime()
        .Order(L"SO2", 1)
        .Quantity(8, 2.5)
        .Status(PD_KANBAN_IN_PROCESS);
    // back() is the kanban added just before, so these dates apply to G.
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/05");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/15");
    plant.ProductionKanban(L"R", 1, L"B", L"C1").Parent(L"G", 1);
    plant.ProductionKanban(L"P 1 ", 2, L"A<1>", L"C1")
        .OneTime()
        .Order(L"SO&1", 10)
        .Parent(L"R", 1)
        .OnHold(L"H");
    plant.productionKanbans.back().salesOrderPriority = L"P1";
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/06");
    // P's schedule on 2024/03/07 is the StartDate the document writes, not the stored 2024/03/06.
    plant.Schedule(L"P 1 ", 2, L"2024/03/07", 1);
    plant.ProductionKanban(L"K&1", 1, L"A<1>", L"C1").OneTime().Parent(L"P 1 ", 2).Quantity(4);
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/04");
    plant.productionKanbans.back().salesOrderPriority = L"ZZ"; // no such reason code
    plant.ProductionKanban(L"C1", 1, L"B", L"C1").OneTime().Parent(L"K&1", 1);
    // The second Quantity value, 3, comes back as S1's ReceivedQuantity.
    plant.SupplierKanban(L"S1", 3, L"B", L"SUP")
        .OneTime()
        .Parent(L"C1", 1)
        .Quantity(6, 3)
        .Status(PD_KANBAN_AVAILABLE);
    plant.supplierKanbans.back().dueDate = TestDate(L"2024/03/02");
    plant.SupplierKanban(L"S3", 1, L"B", L"SUP").OneTime().Order(L"SO&1", 10);
    return plant;
}

TEST(OstrelDependencyBoard, DocumentsMatchTheirGoldenText)
{
    // With the clock held at this day, the time stamp reads 2024/03/04 09:00:00.000.
    BoardClock clock(L"2024/03/04");
    auto db = ChainPlant().Load();

    const std::wstring kdb = Generate(*db, {false, L"K&1", 1});
    ExpectGolden("kdb-chain.xml", kdb);
    // R is passed through at -2, so G sits at -3 and G's order SO2 at -4. P's order SO&1 sits at
    // -2. Below K&1, C1 is at 1 and S1 at 2.
    EXPECT_EQ(Outline(kdb), L"Kanban P 1  -1\nKanban G -3\nSalesOrder SO2 -4\nSalesOrder SO&1 -2\n"
                            L"Kanban K&1 0\nKanban C1 1\nKanban S1 2\n");

    pugi::xml_document document;
    ASSERT_TRUE(ParseDocument(document, kdb));
    const pugi::xml_node root = document.child("KDBData");
    EXPECT_STREQ(root.attribute("TimeStamp").value(), "2024/03/04 09:00:00.000");
    const pugi::xml_node parent = root.find_child_by_attribute("Kanban", "KanbanId", "P 1 ");
    EXPECT_STREQ(parent.attribute("StartDate").value(), "2024/03/07") << "the effective schedule's day";
    EXPECT_STREQ(parent.attribute("OnHold").value(), "1");
    EXPECT_STREQ(parent.attribute("PriorityDescription").value(), "Rush & \"soon\" ");
    EXPECT_STREQ(parent.attribute("Item").value(), "A<1>");
    const pugi::xml_node supplier = root.find_child_by_attribute("Kanban", "KanbanId", "S1");
    EXPECT_STREQ(supplier.attribute("ReceivedQuantity").value(), "3.000000000000000");
    EXPECT_STREQ(supplier.attribute("ParentKanbanId").value(), "C1");
    EXPECT_STREQ(supplier.attribute("OnHold").value(), "0");
    EXPECT_STREQ(
        root.find_child_by_attribute("SalesOrder", "SalesOrderId", "SO2").attribute("DeliveryDate").value(),
        "")
        << "an unset date";

    // From SO&1 the walk goes down P, K&1, C1 and S1 at levels 1 to 4. S3, on the line directly,
    // is listed last at level 1.
    const std::wstring sodb = Generate(*db, {true, L"SO&1", 10});
    ExpectGolden("sodb-order.xml", sodb);
    EXPECT_EQ(Outline(sodb),
              L"SalesOrder SO&1 0\nKanban P 1  1\nKanban K&1 2\nKanban C1 3\nKanban S1 4\nKanban S3 1\n");
}

// ---- Through the manager

class DependencyManagerTest : public ManagerTest
{
protected:
    // The plant is set before Connect so the manager sees sales-order line SO1:4 and kanban K1 on
    // it.
    void SetUp() override
    {
        ManagerTest::SetUp();
        plant_ = Plant();
        plant_.SalesOrder(L"SO1", 4);
        plant_.ProductionKanban(L"K1", 1, L"A", L"C1").OneTime().Order(L"SO1", 4);
        Connect();
    }

    // The refusal's code, document and error description are gathered into one answer.
    DocumentAnswer Kdb(const wchar_t* prmId, int32_t prmSeqNo)
    {
        const BStr id(prmId);
        BStr xml;
        const HRESULT hr = manager_->GenerateKDB(id.get(), prmSeqNo, xml.Out());
        return TakeDocumentAnswer(hr, xml);
    }

    DocumentAnswer Sodb(const wchar_t* prmId, int32_t prmPosition)
    {
        const BStr id(prmId);
        BStr xml;
        const HRESULT hr = manager_->GenerateSODB(id.get(), prmPosition, xml.Out());
        return TakeDocumentAnswer(hr, xml);
    }
};

TEST_F(DependencyManagerTest, AnswersRefusalsAndLogLines)
{
    struct Case
    {
        const char* what;
        std::function<DocumentAnswer()> call;
        HRESULT hr;
        const wchar_t* description;
        const wchar_t* logged; // a label the log holds; none: the log stays empty
    };
    // A refusal's description is "id:number". Unknown kanbans are logged, while an unknown
    // sales-order line and the empty-id argument checks log nothing.
    const Case cases[] = {
        {"a kanban", [&] { return Kdb(L"K1", 1); }, S_OK, L"<none>", L"Generate Kanban Dependency Board"},
        {"a sales-order line", [&] { return Sodb(L"SO1", 4); }, S_OK, L"<none>",
         L"Generate Sales Order Dependency Board"},
        {"an unknown kanban", [&] { return Kdb(L"K100", 3); }, PD_E_KANBAN_NOT_FOUND, L"K100:3",
         L"Unknown Kanban Error from GenerateKDB Function in OstrelManager"},
        {"an unknown sequence number", [&] { return Kdb(L"K1", -2); }, PD_E_KANBAN_NOT_FOUND, L"K1:-2",
         L"Unknown Kanban Error from GenerateKDB Function in OstrelManager"},
        {"an unknown sales-order line", [&] { return Sodb(L"SO1", 5); }, PD_E_SALES_ORDER_NOT_FOUND, L"SO1:5",
         nullptr},
        {"an empty kanban id", [&] { return Kdb(L"", 1); }, E_INVALIDARG, L"<none>", nullptr},
        {"an empty order id", [&] { return Sodb(L"", 4); }, E_INVALIDARG, L"<none>", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so an empty log proves that this case alone wrote nothing.
        LogCapture log(2);
        const DocumentAnswer answer = c.call();
        EXPECT_EQ(answer.hr, c.hr);
        EXPECT_EQ(answer.description, c.description);
        // The document is empty or "<unset>" exactly when the code is a failure.
        EXPECT_EQ(answer.xml.empty() || answer.xml == L"<unset>", FAILED(c.hr))
            << "a document only with S_OK";
        if (c.logged != nullptr)
        {
            // The label must be followed by a space, as in the timing line written after it.
            EXPECT_NE(log.Text().find(std::wstring(c.logged) + L" "), std::wstring::npos) << log.Text();
        }
        else
        {
            EXPECT_EQ(log.Text(), L"");
        }
    }
}

// Both dependency documents succeed beside a read lock. Behind an update lock, both time out with
// the lock's time-out text.
TEST_F(DependencyManagerTest, ReadersRunBesideOthersAndTimeOutBehindAChange)
{
    {
        auto [holder, release] = HoldLock(PD_READ);
        EXPECT_EQ(Kdb(L"K1", 1).hr, S_OK);
        EXPECT_EQ(Sodb(L"SO1", 4).hr, S_OK);
        release.set_value();
        holder.join();
    }
    auto [holder, release] = HoldLock(PD_UPDATE);
    // Both calls run before the loop starts, while the update lock is still held.
    for (const DocumentAnswer& answer : {Kdb(L"K1", 1), Sodb(L"SO1", 4)})
    {
        EXPECT_EQ(answer.hr, PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(answer.description, PDDBLock::theTimeOutText);
    }
    // The lock is released and its thread joined so that it does not outlive the test.
    release.set_value();
    holder.join();
}

} // namespace
