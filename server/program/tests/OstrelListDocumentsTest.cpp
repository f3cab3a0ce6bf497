// The list documents of the selection dialogs through the manager over the test back end: their
// lines, escaping and order, the objects that left the model, and what the back end writes.
#include "program/tests/ManagerFixture.h"

#include "model/PDProductionCell.h"
#include "model/PDSalesOrder.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

namespace
{

using ListMethod = HRESULT (COstrelManager::*)(BSTR*);

// The XML declaration and its CRLF, with which every list document begins; each expected document
// below appends its root's tags to it.
const std::wstring declaration = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

class ListDocumentsTest : public ManagerTest
{
protected:
    // Calls one list method through a member pointer and returns its document as wide text. A
    // failed HRESULT or a leftover error object only fails the test, so the caller still compares
    // whatever text came back.
    std::wstring List(ListMethod prmMethod)
    {
        BStr xml;
        EXPECT_EQ((manager_->*prmMethod)(xml.Out()), S_OK);
        EXPECT_FALSE(TakeErrorDetails()) << "a list that succeeds leaves no error object";
        return xml.ToWide();
    }
};

TEST_F(ListDocumentsTest, AnEmptyPlantGivesTheDeclarationAndTheRootsTwoTags)
{
    // Supplier kanbans give the test back end no supplier map, as with the OLE DB back end.
    plant_.Item(L"A").SupplierKanban(L"S1", 1, L"A", L"ACME");
    Connect();
    const struct
    {
        ListMethod method;
        const wchar_t* root;
    } cases[] = {
        {&COstrelManager::GetAllCells, L"GetAllCellsData"},
        {&COstrelManager::GetAllSuppliers, L"GetAllSuppliersData"},
        {&COstrelManager::GetAllReasonCodes, L"GetAllReasonCodesData"},
        {&COstrelManager::GetAllSalesOrders, L"GetAllSalesData"},
    };
    for (const auto& c : cases)
    {
        const std::wstring root = c.root;
        // With nothing listed, only the root's open and close tags remain, each ended by CRLF: for
        // example, declaration + "<GetAllCellsData>\r\n</GetAllCellsData>\r\n".
        EXPECT_EQ(List(c.method), declaration + L"<" + root + L">\r\n</" + root + L">\r\n") << root;
    }
}

TEST_F(ListDocumentsTest, CellsAreListedInIdOrderEscapedAndWithoutTheRemovedOnes)
{
    // The cells are added in the order C20, C10, B5, A1 but are expected in id order. The trailing
    // blanks of "C10   " and of its description are trimmed in the output. The multi cell shows
    // Type 20 and the mixed cells show Type 10.
    plant_.Calendar(L"CAL").MultiCell(L"C20", L"CAL").MixedCell(L"C10   ", L"CAL");
    plant_.cells.back().description = L"Paint & <dry>   ";
    plant_.MixedCell(L"B5", L"CAL").MixedCell(L"A1", L"CAL");
    plant_.cells.back().description = L"\"Press\" 'one'";
    Connect();
    // B5 is removed after loading, so the back end still has it but the model does not, and the
    // list must leave it out.
    database_->RemoveObject(database_->FindProductionCell(L"B5"));

    const std::wstring xml = List(&COstrelManager::GetAllCells);
    EXPECT_EQ(xml, declaration + L"<GetAllCellsData>\r\n"
                                 L"\t<ProductionCell CellId=\"A1\" "
                                 L"Description=\"&quot;Press&quot; &apos;one&apos;\" Type=\"10\"/>\r\n"
                                 L"\t<ProductionCell CellId=\"C10\" Description=\"Paint &amp; &lt;dry&gt;\" "
                                 L"Type=\"10\"/>\r\n"
                                 L"\t<ProductionCell CellId=\"C20\" Description=\"\" Type=\"20\"/>\r\n"
                                 L"</GetAllCellsData>\r\n");
    // Parsing the document back as wide text proves that &quot; and &apos; return the original
    // quotes.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(xml.data(), xml.size() * sizeof(wchar_t), pugi::parse_default,
                                     pugi::encoding_wchar));
    EXPECT_STREQ(document.child("GetAllCellsData").child("ProductionCell").attribute("Description").value(),
                 "\"Press\" 'one'");
}

TEST_F(ListDocumentsTest, SalesOrderLinesFollowTheIndexOrderOfOrderAndPosition)
{
    // Positions sort as numbers, so SO-1/5 comes before SO-1/20. "SO<&>  " is trimmed and sorts
    // after SO-2 because '<' (0x3C) is above '-' (0x2D).
    plant_.SalesOrder(L"SO-2", 10).SalesOrder(L"SO-1", 20).SalesOrder(L"SO-1", 5).SalesOrder(L"SO<&>  ", 1);
    plant_.SalesOrder(L"SO-1", 7);
    Connect();
    // SO-1/7 leaves the model only after loading, as B5 does above.
    database_->RemoveObject(database_->FindSalesOrder(L"SO-1", 7));

    EXPECT_EQ(List(&COstrelManager::GetAllSalesOrders),
              declaration + L"<GetAllSalesData>\r\n"
                            L"\t<SalesOrder OrderId=\"SO-1\" PositionNumber=\"5\"/>\r\n"
                            L"\t<SalesOrder OrderId=\"SO-1\" PositionNumber=\"20\"/>\r\n"
                            L"\t<SalesOrder OrderId=\"SO-2\" PositionNumber=\"10\"/>\r\n"
                            L"\t<SalesOrder OrderId=\"SO&lt;&amp;&gt;\" PositionNumber=\"1\"/>\r\n"
                            L"</GetAllSalesData>\r\n");
}

TEST_F(ListDocumentsTest, ReasonCodesAreTheBackEndsLinesInItsOrder)
{
    // The expected lines keep the back end's order, MNT before CUS, not sorted by code. "CUS  " is
    // trimmed, and the apostrophe comes out as &apos;.
    plant_.ReasonCode(L"MNT", L"Maintenance & repair").ReasonCode(L"CUS  ", L"Held at customer's request");
    Connect();
    EXPECT_EQ(List(&COstrelManager::GetAllReasonCodes),
              declaration +
                  L"<GetAllReasonCodesData>\r\n"
                  L"\t<ReasonCode Code=\"MNT\" Description=\"Maintenance &amp; repair\"/>\r\n"
                  L"\t<ReasonCode Code=\"CUS\" Description=\"Held at customer&apos;s request\"/>\r\n"
                  L"</GetAllReasonCodesData>\r\n");
}

} // namespace
