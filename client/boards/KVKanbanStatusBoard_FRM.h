#pragma once
// Placeholder of the board window: it keeps what it was asked to show.
#include "boards/KVBoardNavigation.h"
#include "framework/KVBase_FRM.h"

class TKVKanbanStatusBoardForm : public TKVBaseForm
{
    VCL_CLASS(TKVKanbanStatusBoardForm, TKVBaseForm)

    explicit TKVKanbanStatusBoardForm(TComponent* AOwner);

    void SetNavigationContext(const String& AKanbanID, int ASequenceNumber);

    TKVBoardNavigationList Navigations;
};
