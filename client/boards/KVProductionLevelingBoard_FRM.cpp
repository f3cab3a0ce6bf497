#include "boards/KVProductionLevelingBoard_FRM.h"

TKVProductionLevelingBoardForm::TKVProductionLevelingBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetCaption(L"Production Leveling Board");
}

void TKVProductionLevelingBoardForm::SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime AStartDate, int AHorizon)
{
    Navigations.push_back(TKVBoardNavigation{AProductionCellID, AMode, AStartDate, AHorizon, 0});
}

void TKVProductionLevelingBoardForm::SetReadOnly()
{
    ++ReadOnlyCalls;
}
