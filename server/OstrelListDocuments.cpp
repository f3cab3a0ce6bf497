#include "OstrelListDocuments.h"

#include "PDDatabase.h"

std::wstring OstrelListDocuments::Cells(PDDatabase&)
{
    return std::wstring();
}

std::wstring OstrelListDocuments::Suppliers(PDDatabase&)
{
    return std::wstring();
}

std::wstring OstrelListDocuments::ReasonCodes(PDDatabase&)
{
    return std::wstring();
}

std::wstring OstrelListDocuments::SalesOrders(PDDatabase&)
{
    return std::wstring();
}
