/*
 * Dependency boards for a kanban or a sales order both answer E_NOTIMPL, whatever their arguments.
 */
#include "OstrelDependencyBoard.h"

#include "PDDatabase.h"

HRESULT OstrelDependencyBoard::Kanban(PDDatabase&, const HCString&, int32_t, std::wstring&)
{
    return E_NOTIMPL;
}

HRESULT OstrelDependencyBoard::SalesOrder(PDDatabase&, const HCString&, int32_t, std::wstring&)
{
    return E_NOTIMPL;
}
