#include "boards/KVKanbanStatusBoard_FRM.h"

TKVKanbanStatusBoardForm::TKVKanbanStatusBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetCaption(L"Kanban Status Board");
}

void TKVKanbanStatusBoardForm::SetNavigationContext(const String& AKanbanID, int ASequenceNumber)
{
    Navigations.push_back(TKVBoardNavigation{AKanbanID, 0, 0, 0, ASequenceNumber});
}

