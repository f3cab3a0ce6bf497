#pragma once
// The automation object of the board, owning its window.
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "framework/KVBoardObject_CO.h"

class TKVProductionLeveling final
    : public TKVBoardObject<IKVProductionLeveling, TKVProductionLevelingBoardForm>
{
public:
    TKVProductionLeveling();
    HRESULT SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double AStartDate,
                                 int32_t AHorizo) override;
    HRESULT SetReadOnly() override;
};
