#pragma once
// The automation object of the board, owning its window.
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "framework/KVBoardObject_CO.h"

class TKVKanbanDependenciesBoard final
    : public TKVBoardObject<IKVKanbanDependencies, TKVKanbanDependenciesBoardForm>
{
public:
    TKVKanbanDependenciesBoard();
    HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) override;
};
