#pragma once
// Placeholder of the board window: it keeps what it was asked to show.
#include "boards/KVBoardNavigation.h"
#include "framework/KVBase_FRM.h"

class TKVProductionLevelingBoardForm : public TKVBaseForm
{
    VCL_CLASS(TKVProductionLevelingBoardForm, TKVBaseForm)

    explicit TKVProductionLevelingBoardForm(TComponent* AOwner);

    void SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime AStartDate, int AHorizon);
    void SetReadOnly();
    int ReadOnlyCalls = 0;
    TKVBoardNavigationList Navigations;
};
