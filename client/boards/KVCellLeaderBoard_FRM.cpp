#include "boards/KVCellLeaderBoard_FRM.h"

int TKVCellLeaderBoardForm::SavesSoFar = 0;

TKVCellLeaderBoardForm::TKVCellLeaderBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetCaption(L"Cell Leader Board");
}

void TKVCellLeaderBoardForm::SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime ADate)
{
    Navigations.push_back(TKVBoardNavigation{AProductionCellID, AMode, ADate, 0, 0});
}


void TKVCellLeaderBoardForm::Save()
{
    ++SaveCalls;
    SaveSequence = ++SavesSoFar;
    TKVBaseForm::Save();
}
