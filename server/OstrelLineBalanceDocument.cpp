/*
 * Line-balance document generation, which answers E_NOTIMPL and leaves its output text untouched.
 */
#include "OstrelLineBalanceDocument.h"

#include "PDDatabase.h"

HRESULT OstrelLineBalanceDocument::Generate(PDDatabase&, const HCString&, const HCString&, int32_t,
                                            const HCDateEx&, std::wstring&)
{
    return E_NOTIMPL;
}
