/*
 * Automation calls forwarded to the production-leveling board's window.
 */
#include "boards/KVProductionLevelingBoard_CO.h"

#include "com/Bstr.h"

TKVProductionLeveling::TKVProductionLeveling() {}

HRESULT TKVProductionLeveling::SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double AStartDate,
                                                    int32_t AHorizo)
{
    // The board calls run inside SafeCall, and its HRESULT is what the caller gets.
    return kvbase_detail::SafeCall(
        [&]
        {
            Board().SetNavigationContext(BstrToWide(AProductionCellID), AMode, AStartDate, AHorizo);
            // Shown only after the context is set, so the window opens on that cell, mode, start
            // date and horizon.
            Board().Show();
        });
}

HRESULT TKVProductionLeveling::SetReadOnly()
{
    return kvbase_detail::SafeCall([&] { Board().SetReadOnly(); });
}
