#include "boards/KVKanbanDetailBoard_FRM.h"

TKVKanbanDetailBoardForm::TKVKanbanDetailBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetCaption(L"Kanban Detail Board");
}

void TKVKanbanDetailBoardForm::SetNavigationContext(const String& AKanbanID, int ASequenceNumber)
{
    Navigations.push_back(TKVBoardNavigation{AKanbanID, 0, 0, 0, ASequenceNumber});
}

