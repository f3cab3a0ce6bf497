/*
 * Turns an automation call into a navigation of the board's window followed by Show, both run
 * inside kvbase_detail::SafeCall.
 */
#include "boards/KVKanbanStatusBoard_CO.h"

#include "com/Bstr.h"

TKVKanbanStatusBoard::TKVKanbanStatusBoard() {}

HRESULT TKVKanbanStatusBoard::SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber)
{
    return kvbase_detail::SafeCall(
        [&]
        {
            Board().SetNavigationContext(BstrToWide(AKanbanID), ASequenceNumber);
            Board().Show();
        });
}
