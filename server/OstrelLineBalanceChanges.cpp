/*
 * Line-balance change entries taking a database, IDs and dates; each of the three answers
 * E_NOTIMPL without reading its arguments or setting any output.
 */
#include "OstrelLineBalanceChanges.h"

#include "PDDatabase.h"

HRESULT OstrelLineBalanceChanges::SetLineBalance(PDDatabase&, const HCString&, const HCDateEx&,
                                                 const HCString&, const HCDateTimeEx&, const HCString&)
{
    return E_NOTIMPL;
}

HRESULT OstrelLineBalanceChanges::RescheduleFlowLine(PDDatabase&, const HCString&, const HCDateEx&, int32_t)
{
    return E_NOTIMPL;
}

HRESULT OstrelLineBalanceChanges::GetNbFlowLine(PDDatabase&, const HCString&, int32_t, int32_t&)
{
    return E_NOTIMPL;
}
