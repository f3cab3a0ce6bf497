/*
 * Passes an automation navigation request to the board window and shows the window. SafeCall runs
 * both steps and supplies the HRESULT returned.
 */
#include "boards/KVCellLeaderBoard_CO.h"

#include "com/Bstr.h"

TKVCellLeader::TKVCellLeader() {}

HRESULT TKVCellLeader::SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double ADate)
{
    return kvbase_detail::SafeCall(
        [&]
        {
            Board().SetNavigationContext(BstrToWide(AProductionCellID), AMode, ADate);
            Board().Show();
        });
}
