#pragma once
// The replenishment-type filter of the Kanban Status Board: which categories of replenishment
// kanbans the board asks the server for, as a mask (1 normal, 2 temporary, 4 no fill, 8 other).
#include "framework/KVModal_FRM.h"

#include "vcl/controls/TCheckBox.h"
#include "vcl/controls/TGroupBox.h"

class TKVCategoriesDLG : public TKVModalForm
{
    VCL_CLASS(TKVCategoriesDLG, TKVModalForm)

    explicit TKVCategoriesDLG(TComponent* AOwner);

    // Read before and, after OK, written by Execute. Kanbans of other categories are always kept.
    int Mask = 15;

    TModalResult Execute() override;
    String GetHelpSessionID() override;
    int GetDefaultHeight() override { return 172; }
    int GetDefaultWidth() override { return 255; }
    void HelpButtonClick(TObject* Sender);

    TGroupBox* ReplenishmentTypeGroupBox;
    TCheckBox* NormalCheckBox;
    TCheckBox* TemporaryCheckBox;
    TCheckBox* NoFillCheckBox;
};
