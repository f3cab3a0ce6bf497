#pragma once
// The automation object of the board, owning its window.
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "framework/KVBoardObject_CO.h"

class TKVKanbanStatusBoard final : public TKVBoardObject<IKVKanbanStatus, TKVKanbanStatusBoardForm>
{
public:
    TKVKanbanStatusBoard();
    HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) override;
};
