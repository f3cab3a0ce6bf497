#pragma once
// The automation object of the board, owning its window.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "framework/KVBoardObject_CO.h"

class TKVCellLeader final : public TKVBoardObject<IKVCellLeader, TKVCellLeaderBoardForm>
{
public:
    TKVCellLeader();
    HRESULT SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double ADate) override;
};
