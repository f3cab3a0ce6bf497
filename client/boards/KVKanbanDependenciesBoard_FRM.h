#pragma once
// Placeholder of the board window: it keeps what it was asked to show.
#include "boards/KVBoardNavigation.h"
#include "framework/KVBase_FRM.h"

class TKVKanbanDependenciesBoardForm : public TKVBaseForm
{
    VCL_CLASS(TKVKanbanDependenciesBoardForm, TKVBaseForm)

    explicit TKVKanbanDependenciesBoardForm(TComponent* AOwner);

    void SetNavigationContext(const String& AKanbanID, int ASequenceNumber);

    TKVBoardNavigationList Navigations;
};
