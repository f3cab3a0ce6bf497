#include "boards/KVKanbanDependenciesBoard_FRM.h"

TKVKanbanDependenciesBoardForm::TKVKanbanDependenciesBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetCaption(L"Kanban Dependencies Board");
}

void TKVKanbanDependenciesBoardForm::SetNavigationContext(const String& AKanbanID, int ASequenceNumber)
{
    Navigations.push_back(TKVBoardNavigation{AKanbanID, 0, 0, 0, ASequenceNumber});
}

