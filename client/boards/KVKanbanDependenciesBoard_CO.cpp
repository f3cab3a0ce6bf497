/*
 * Forwards an automation request to the board window: converts the BSTR id, sets the navigation
 * context and shows the window, all wrapped in SafeCall, whose result is returned.
 */
#include "boards/KVKanbanDependenciesBoard_CO.h"

#include "com/Bstr.h"

TKVKanbanDependenciesBoard::TKVKanbanDependenciesBoard() {}

HRESULT TKVKanbanDependenciesBoard::SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber)
{
    return kvbase_detail::SafeCall(
        [&]
        {
            Board().SetNavigationContext(BstrToWide(AKanbanID), ASequenceNumber);
            Board().Show();
        });
}
