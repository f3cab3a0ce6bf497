/*
 * Leveling board generation answers E_NOTIMPL, whatever its arguments.
 */
#include "OstrelLevelingBoard.h"

#include "PDDatabase.h"

HRESULT OstrelLevelingBoard::Generate(PDDatabase&, const HCString&, const HCDateEx&, int32_t, std::wstring&)
{
    return E_NOTIMPL;
}
