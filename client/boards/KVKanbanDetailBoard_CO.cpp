/*
 * Turns an automation call into a navigation of the board's window followed by Show, both run
 * inside kvbase_detail::SafeCall, whose result is returned.
 */
#include "boards/KVKanbanDetailBoard_CO.h"

#include "com/Bstr.h"

TKVKanbanDetailBoard::TKVKanbanDetailBoard() : TKVBoardObject(false) {}

HRESULT TKVKanbanDetailBoard::SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber)
{
    return kvbase_detail::SafeCall(
        [&]
        {
            Board().SetNavigationContext(BstrToWide(AKanbanID), ASequenceNumber);
            Board().Show();
        });
}
