/*
 * Cell leader board generation answers E_NOTIMPL, whatever its arguments.
 */
#include "OstrelCellLeaderBoard.h"

#include "PDDatabase.h"

HRESULT OstrelCellLeaderBoard::Generate(PDDatabase&, const HCString&, const HCDateEx&, std::wstring&)
{
    return E_NOTIMPL;
}
