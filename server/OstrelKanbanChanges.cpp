/*
 * Kanban change requests (schedule, hold, completed quantity, complete) each answer E_NOTIMPL
 * without reading their arguments or touching the database.
 */
#include "OstrelKanbanChanges.h"

#include "PDDatabase.h"

// The output parameters of every method here are left exactly as the caller passed them.
HRESULT OstrelKanbanChanges::Schedule(PDDatabase&, const HCString&, const HCDateEx&, const HCString&, int32_t,
                                      int32_t, double, HCDateTimeEx&, int32_t&)
{
    return E_NOTIMPL;
}

HRESULT OstrelKanbanChanges::Hold(PDDatabase&, const HCString&, int32_t, const HCString&, bool, HCDateTimeEx&,
                                  double&, int32_t&, int32_t&)
{
    return E_NOTIMPL;
}

HRESULT OstrelKanbanChanges::CompletedQuantity(PDDatabase&, const HCString&, int32_t, double, int32_t,
                                               HCDateTimeEx&, double&, double&)
{
    return E_NOTIMPL;
}

HRESULT OstrelKanbanChanges::Complete(PDDatabase&, const HCString&, int32_t, double, HCDateTimeEx&)
{
    return E_NOTIMPL;
}
