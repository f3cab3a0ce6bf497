/*
 * Status-board generation, which answers E_NOTIMPL and leaves its output text untouched.
 */
#include "OstrelStatusBoard.h"

#include "PDDatabase.h"

HRESULT OstrelStatusBoard::Generate(PDDatabase&, int32_t, int32_t, const std::set<HCString>&, int32_t,
                                    std::wstring&)
{
    return E_NOTIMPL;
}
