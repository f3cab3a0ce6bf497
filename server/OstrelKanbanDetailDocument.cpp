/*
 * Kanban detail document generation answers E_NOTIMPL, whatever its arguments.
 */
#include "OstrelKanbanDetailDocument.h"

#include "PDDatabase.h"

HRESULT OstrelKanbanDetailDocument::Generate(PDDatabase&, const HCString&, int32_t, std::wstring&)
{
    return E_NOTIMPL;
}
