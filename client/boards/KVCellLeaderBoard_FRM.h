#pragma once
// Placeholder of the board window: it keeps what it was asked to show.
#include "boards/KVBoardNavigation.h"
#include "framework/KVBase_FRM.h"

class TKVCellLeaderBoardForm : public TKVBaseForm
{
    VCL_CLASS(TKVCellLeaderBoardForm, TKVBaseForm)

    explicit TKVCellLeaderBoardForm(TComponent* AOwner);

    void SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime ADate);

    void Save() override;

    TKVBoardNavigationList Navigations;
    int SaveCalls = 0;
    // The place of the last save among all saves of these boards.
    int SaveSequence = 0;
    static int SavesSoFar;
};
