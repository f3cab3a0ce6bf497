#pragma once
// The automation object of the board, owning its window.
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "framework/KVBoardObject_CO.h"

class TKVKanbanDetailBoard final : public TKVBoardObject<IKVKanbanDetail, TKVKanbanDetailBoardForm>
{
public:
    TKVKanbanDetailBoard();
    HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) override;

protected:
    // The detail board never reports itself closed, so it stays in the open-board table.
    bool FormIsClosed() const override { return false; }
};
