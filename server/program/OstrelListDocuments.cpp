/*
 * Builds the selection lists as XML. Cells and sales orders are written by walking a database
 * index through ListOf, with a lambda writing each element's attributes. Suppliers and reason
 * codes take lines the database writes and wrap them in a root element.
 */
#include "program/OstrelListDocuments.h"

#include "model/PDDatabase.h"
#include "model/PDProductionCell.h"
#include "model/PDSalesOrder.h"
#include "model/PDXMLWriter.h"

namespace
{

// One empty element a line per object of an index, in the index's order; a removed object may
// still hold its place there and is left out. prmWrite writes the element's attributes.
template <class T, class Write>
BStr ListOf(const wchar_t* prmRoot, const wchar_t* prmElement, const PDIterator<T>* prmIndexP, Write prmWrite)
{
    PDXMLWriter writer(prmRoot);
    // Without an index the document is the root alone.
    if (prmIndexP != nullptr)
    {
        for (const T* objP : *prmIndexP)
        {
            if (objP != nullptr && !objP->IsRemoved())
            {
                // Open hands the writer back, so the lambda chains its attributes onto the element
                // before EndEmpty closes it.
                prmWrite(writer.Open(1, PDXMLWriter::Literal(prmElement)), *objP);
                writer.EndEmpty();
            }
        }
    }
    return writer.Finish();
}

// A list whose lines the database writes.
BStr FromDatabase(const wchar_t* prmRoot, const HCString& prmLines)
{
    PDXMLWriter writer(prmRoot);
    // The lines go in unchanged, so they must already be well-formed XML.
    writer.Append(prmLines);
    return writer.Finish();
}

} // namespace

BStr OstrelListDocuments::Cells(PDDatabase& prmDatabase)
{
    return ListOf(L"GetAllCellsData", L"ProductionCell", prmDatabase.GetProductionCellIndexP(),
                  [](PDXMLWriter& prmWriter, const PDProductionCell& prmCell)
                  {
                      prmWriter.Escaped(L"CellId", prmCell.GetCellId())
                          .Escaped(L"Description", prmCell.GetDescription())
                          .Integer(L"Type", prmCell.GetProductionCellType());
                  });
}

BStr OstrelListDocuments::Suppliers(PDDatabase& prmDatabase)
{
    HCString lines;
    prmDatabase.GetSuppliersXML(lines);
    return FromDatabase(L"GetAllSuppliersData", lines);
}

BStr OstrelListDocuments::ReasonCodes(PDDatabase& prmDatabase)
{
    HCString lines;
    prmDatabase.GetReasonCodesXML(lines);
    return FromDatabase(L"GetAllReasonCodesData", lines);
}

BStr OstrelListDocuments::SalesOrders(PDDatabase& prmDatabase)
{
    return ListOf(L"GetAllSalesData", L"SalesOrder", prmDatabase.GetSalesOrderIndexP(),
                  [](PDXMLWriter& prmWriter, const PDSalesOrder& prmOrder)
                  {
                      prmWriter.Escaped(L"OrderId", prmOrder.GetOrderNumber())
                          .Integer(L"PositionNumber", prmOrder.GetPositionNumber());
                  });
}
