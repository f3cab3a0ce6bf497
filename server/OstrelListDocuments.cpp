/*
 * Builds the XML list documents for cells, suppliers, reason codes and sales orders. Cells and
 * sales orders are written here one element per object from the database's indexes, skipping null
 * and removed entries. Suppliers and reason codes get their lines from the database's own XML
 * methods and are only wrapped in a root element. Each function returns the finished text.
 */
#include "OstrelListDocuments.h"

#include "PDDatabase.h"
#include "PDProductionCell.h"
#include "PDSalesOrder.h"
#include "PDXMLWriter.h"

namespace
{

// The lines of an index's objects; a removed object may still hold its place in the index.
template <class T, class Write> void EachActive(const PDIterator<T>* prmIndexP, Write prmWrite)
{
    // A missing index gives an empty list rather than an error.
    if (prmIndexP == nullptr)
    {
        return;
    }
    for (const T* objP : *prmIndexP)
    {
        if (objP != nullptr && !objP->IsRemoved())
        {
            prmWrite(*objP);
        }
    }
}

// A list whose lines the database writes.
std::wstring FromDatabase(const wchar_t* prmRoot, const HCString& prmLines)
{
    PDXMLWriter writer(prmRoot, false);
    writer.Append(prmLines);
    return writer.Finish();
}

} // namespace

std::wstring OstrelListDocuments::Cells(PDDatabase& prmDatabase)
{
    PDXMLWriter writer(L"GetAllCellsData", false);
    EachActive(prmDatabase.GetProductionCellIndexP(),
               [&](const PDProductionCell& prmCell)
               {
                   // Each cell becomes one empty element; the ID and description go through
                   // Escaped, the cell type is written as a number.
                   writer.Open(1, L"ProductionCell")
                       .Escaped(L"CellId", prmCell.GetCellId())
                       .Escaped(L"Description", prmCell.GetDescription())
                       .Integer(L"Type", prmCell.GetProductionCellType())
                       .EndEmpty();
               });
    return writer.Finish();
}

std::wstring OstrelListDocuments::Suppliers(PDDatabase& prmDatabase)
{
    HCString lines;
    prmDatabase.GetSuppliersXML(lines);
    return FromDatabase(L"GetAllSuppliersData", lines);
}

std::wstring OstrelListDocuments::ReasonCodes(PDDatabase& prmDatabase)
{
    HCString lines;
    prmDatabase.GetReasonCodesXML(lines);
    return FromDatabase(L"GetAllReasonCodesData", lines);
}

std::wstring OstrelListDocuments::SalesOrders(PDDatabase& prmDatabase)
{
    PDXMLWriter writer(L"GetAllSalesData", false);
    EachActive(prmDatabase.GetSalesOrderIndexP(),
               [&](const PDSalesOrder& prmOrder)
               {
                   // The order number goes out under the attribute name OrderId; orders come in
                   // the index's own order.
                   writer.Open(1, L"SalesOrder")
                       .Escaped(L"OrderId", prmOrder.GetOrderNumber())
                       .Integer(L"PositionNumber", prmOrder.GetPositionNumber())
                       .EndEmpty();
               });
    return writer.Finish();
}
