// The kanban-detail document: the exact line of each kind of kanban, read back by an XML parser,
// and the refusals through the manager.

#include "program/OstrelKanbanDetailDocument.h"

#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"
#include "program/tests/DocumentAnswer.h"
#include "program/tests/ManagerFixture.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDSupplierKanban.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>

namespace
{

// A production kanban with every field the line writes, and a supplier kanban under it that also
// serves the sales-order line.
TestPlant DetailPlant()
{
    // The ids, item, cell, order, reason and PO values hold &, <, >, ' and " and some end in a
    // space. The expected lines therefore check that each is escaped and that trailing spaces are
    // written as they stand.
    TestPlant plant;
    plant.Item(L"A<1>").Item(L"P").Calendar(L"CAL").MixedCell(L"C'1", L"CAL").SalesOrder(L"SO&1", 10);
    // The sales order's delivery date shows up as DeliveryDate on the production kanban's line
    // only.
    plant.salesOrders.back().deliveryDate = TestDate(L"2024/03/20");
    // R1's description becomes "Stop &quot;now&quot; " in ReasonDescription, and P1's "First"
    // becomes K&1's PriorityDescription.
    plant.ReasonCode(L"R1", L"Stop \"now\" ").ReasonCode(L"P1", L"First");
    plant.ProductionKanban(L"P", 1, L"P", L"C'1");
    // Quantity 10 with 2.5 completed is written as CompletedQuantity 2.500000000000000 and
    // RemainingQuantity 7.500000 (10 - 2.5).
    plant.ProductionKanban(L"K&1 ", 1, L"A<1>", L"C'1").Order(L"SO&1", 10).Quantity(10, 2.5).OneTime();
    // The parent is written as "id/seq", here "P/1". Having S1 below it gives K&1 NbChildren="1".
    plant.Parent(L"P", 1).OnHold(L"R1");
    plant.productionKanbans.back().salesOrderPriority = L"P1";
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/04");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/08");
    // Quantity(6, 3) sets the supplier kanban's AvailableQuantity to 3. Although it names the same
    // order, its expected line leaves SalesOrder and DeliveryDate empty and PositionNumber 0.
    plant.SupplierKanban(L"S1", 2, L"A<1>", L"SUP>").Order(L"SO&1", 10).Quantity(6, 3).OneTime();
    plant.Parent(L"K&1 ", 1).Status(PD_KANBAN_AVAILABLE);
    // The priority is still written as stored, with an empty PriorityDescription.
    plant.supplierKanbans.back().salesOrderPriority = L"ZZ"; // no such reason code
    plant.supplierKanbans.back().startDate = TestDate(L"2024/03/01");
    plant.supplierKanbans.back().dueDate = TestDate(L"2024/03/02");
    return plant;
}

// Acknowledged and shipped quantities and the PO fields are set on the loaded model, after
// TestPlant::Load.
std::unique_ptr<TestDatabase> Load()
{
    auto db = DetailPlant().Load();
    // S1/2 is built with SupplierKanban, so the cast to PDSupplierKanban matches the object found.
    auto* supplierP = static_cast<PDSupplierKanban*>(db->FindKanban(L"S1", 2));
    supplierP->SetAcknowledgedQuantity(4);
    // 5.125 is written with fifteen decimals as "5.125000000000000".
    supplierP->SetShippedQuantity(5.125);
    supplierP->SetPONumber(L"PO<7> ");
    supplierP->SetPOPosition(3);
    return db;
}

// The exact text of one line: a tab in front and CRLF at the end, Quantity with six decimals and
// CompletedQuantity with fifteen. A production kanban carries an empty PONumber and POPosition 0.
const wchar_t* const PRODUCTION_LINE =
    L"\t<Kanban KanbanId=\"K&amp;1 \" SeqNo=\"1\" StartDate=\"2024/03/04\" DueDate=\"2024/03/08\" "
    L"Quantity=\"10.000000\" CompletedQuantity=\"2.500000000000000\" Type=\"40\" Item=\"A&lt;1&gt;\" "
    L"Status=\"20\" OriginCode=\"C&apos;1\" ParentKanban=\"P/1\" NbChildren=\"1\" ReasonCode=\"R1\" "
    L"ReasonDescription=\"Stop &quot;now&quot; \" RemainingQuantity=\"7.500000\" SalesOrder=\"SO&amp;1\" "
    L"SalesOrderPriority=\"P1\" PriorityDescription=\"First\" PositionNumber=\"10\" "
    L"DeliveryDate=\"2024/03/20\" "
    L"PONumber=\"\" POPosition=\"0\"/>\r\n";

// A supplier line writes three quantities where the production line writes only CompletedQuantity.
// Every other attribute keeps the same order.
const wchar_t* const SUPPLIER_LINE =
    L"\t<Kanban KanbanId=\"S1\" SeqNo=\"2\" StartDate=\"2024/03/01\" DueDate=\"2024/03/02\" "
    L"Quantity=\"6.000000\" "
    L"AvailableQuantity=\"3.000000000000000\" AcknowledgedQuantity=\"4.000000000000000\" "
    L"ShippedQuantity=\"5.125000000000000\" Type=\"20\" Item=\"A&lt;1&gt;\" Status=\"50\" "
    L"OriginCode=\"SUP&gt;\" "
    L"ParentKanban=\"K&amp;1 /1\" NbChildren=\"0\" ReasonCode=\"\" ReasonDescription=\"\" "
    L"RemainingQuantity=\"0.000000\" SalesOrder=\"\" SalesOrderPriority=\"ZZ\" PriorityDescription=\"\" "
    L"PositionNumber=\"0\" DeliveryDate=\"\" PONumber=\"PO&lt;7&gt; \" POPosition=\"3\"/>\r\n";

// Wraps one line in the ISO-8859-1 declaration and the GetKanbanDetail root, with CRLF after each
// part.
std::wstring Document(const wchar_t* prmLine)
{
    return std::wstring(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GetKanbanDetail>\r\n") +
           prmLine + L"</GetKanbanDetail>\r\n";
}

TEST(OstrelKanbanDetailDocument, WritesTheLineOfEachKindOfKanban)
{
    auto db = Load();
    struct Case
    {
        const wchar_t* id;
        int32_t seqNo;
        const wchar_t* line;
        const char* quantities; // the attribute names between Quantity and Type
        const char* salesOrder;
        const char* deliveryDate;
        int position;
        const char* poNumber;
    };
    const Case cases[] = {
        {L"K&1 ", 1, PRODUCTION_LINE, "CompletedQuantity", "SO&1", "2024/03/20", 10, ""},
        {L"S1", 2, SUPPLIER_LINE, "AvailableQuantity AcknowledgedQuantity ShippedQuantity", "", "", 0,
         "PO<7> "},
    };
    // Each case is compared twice: once as the exact text, and once as the values an XML parser
    // reads back.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(HCString(c.id).ToUtf8());
        BStr text;
        // An ASSERT here ends the whole test, not just this case.
        ASSERT_EQ(OstrelKanbanDetailDocument::Generate(*db, c.id, c.seqNo, text), S_OK);
        const std::wstring xml = text.ToWide();
        EXPECT_EQ(xml, Document(c.line));

        pugi::xml_document document;
        ASSERT_TRUE(ParseDocument(document, xml));
        const pugi::xml_node kanban = document.child("GetKanbanDetail").child("Kanban");
        std::string names;
        // Each name is followed by a space, so the expected list below ends in one too.
        for (const pugi::xml_attribute attribute : kanban.attributes())
            names += std::string(attribute.name()) + " ";
        EXPECT_EQ(names,
                  std::string("KanbanId SeqNo StartDate DueDate Quantity ") + c.quantities +
                      " Type Item Status OriginCode ParentKanban NbChildren ReasonCode ReasonDescription "
                      "RemainingQuantity SalesOrder SalesOrderPriority PriorityDescription PositionNumber "
                      "DeliveryDate PONumber POPosition ");
        // The parser unescapes the values, so "SO&amp;1" reads back as "SO&1".
        EXPECT_STREQ(kanban.attribute("SalesOrder").value(), c.salesOrder);
        EXPECT_STREQ(kanban.attribute("DeliveryDate").value(), c.deliveryDate);
        // With -1 as the default, a missing PositionNumber cannot pass as the supplier case's 0.
        EXPECT_EQ(kanban.attribute("PositionNumber").as_int(-1), c.position);
        // "PO<7> " keeps its trailing space after parsing.
        EXPECT_STREQ(kanban.attribute("PONumber").value(), c.poNumber);
    }
}

// ---- Through the manager

class KanbanDetailManagerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        plant_ = DetailPlant();
        Connect();
    }

    DocumentAnswer Get(const wchar_t* prmId, int32_t prmSeqNo)
    {
        const BStr id(prmId);
        BStr xml;
        const HRESULT hr = manager_->GetKanbanDetail(id.get(), prmSeqNo, xml.Out());
        return TakeDocumentAnswer(hr, xml);
    }
};

TEST_F(KanbanDetailManagerTest, AnswersTheDocumentOrARefusal)
{
    struct Case
    {
        const char* what;
        const wchar_t* id;
        int32_t seqNo;
        int32_t held; // a lock another thread holds meanwhile
        HRESULT hr;
        const wchar_t* description;
    };
    // A read lock held by another thread does not block the detail. An update lock ends in
    // PD_E_LOCK_TIMEOUT. An unknown sequence number gives E_FAIL with a text, and an empty id
    // gives E_INVALIDARG without a description.
    const Case cases[] = {
        {"a kanban", L"K&1 ", 1, PD_UNLOCKED, S_OK, L"<none>"},
        {"beside another reader", L"K&1 ", 1, PD_READ, S_OK, L"<none>"},
        {"an unknown sequence number", L"K&1 ", 2, PD_UNLOCKED, E_FAIL, L"Kanban not found."},
        {"an empty kanban id", L"", 1, PD_UNLOCKED, E_INVALIDARG, L"<none>"},
        {"behind a change", L"K&1 ", 1, PD_UPDATE, PD_E_LOCK_TIMEOUT, PDDBLock::theTimeOutText},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::optional<std::pair<std::thread, std::promise<void>>> lock;
        // The lock is taken before the call so that the request meets it.
        if (c.held != PD_UNLOCKED)
            lock.emplace(HoldLock(c.held));
        const DocumentAnswer answer = Get(c.id, c.seqNo);
        // The holder is released and joined before the checks, so that no lock outlives its case.
        if (lock)
        {
            lock->second.set_value();
            lock->first.join();
        }
        EXPECT_EQ(answer.hr, c.hr);
        EXPECT_EQ(answer.description, c.description);
        // A successful answer through the manager is the same document Generate writes directly.
        EXPECT_EQ(answer.xml, SUCCEEDED(c.hr) ? Document(PRODUCTION_LINE) : L"<unset>");
    }
}

} // namespace
