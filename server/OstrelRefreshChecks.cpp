/*
 * Refresh checks for a cell, a kanban status board and a list of kanbans; each answers E_NOTIMPL
 * without reading its arguments or setting its count output.
 */
#include "OstrelRefreshChecks.h"

#include "PDDatabase.h"

HRESULT OstrelRefreshChecks::Cell(PDDatabase&, const HCString&, const HCDateEx&, int32_t, const HCDateTimeEx&,
                                  int32_t&)
{
    return E_NOTIMPL;
}

HRESULT OstrelRefreshChecks::KSB(PDDatabase&, const std::vector<HCString>&, const std::vector<HCString>&,
                                 const HCDateTimeEx&, int32_t, int32_t&)
{
    return E_NOTIMPL;
}

HRESULT OstrelRefreshChecks::Kanban(PDDatabase&, const std::vector<HCString>&, const std::vector<int32_t>&,
                                    const HCDateTimeEx&, int32_t&)
{
    return E_NOTIMPL;
}
