/*
 * Builds the replenishment-type filter dialog in code and maps its three boxes to and from Mask
 * around the modal run. The constructor lays out a group box of three check boxes and turns Help
 * into an entry to What's this?. Execute first sets the boxes from Mask, then runs the dialog, and
 * writes Mask back only on OK.
 */
#include "boards/KVCategories_DLG.h"

#include "boards/KVWhatsThis.h"

namespace
{
// Creates one check box owned by the dialog and placed inside the group. The left edge and size
// are fixed, and only the top differs: 24, 52 and 80, that is 28 pixels apart.
TCheckBox* CategoryBox(TKVCategoriesDLG* prmDialog, TGroupBox* prmGroup, const wchar_t* prmName,
                       const wchar_t* prmCaption, const wchar_t* prmKeyword, int prmTop)
{
    auto* box = new TCheckBox(prmDialog);
    box->SetName(prmName);
    box->SetCaption(prmCaption);
    box->HelpKeyword = prmKeyword;
    box->SetParent(prmGroup);
    box->SetBounds(16, prmTop, 180, 17);
    return box;
}
} // namespace

TKVCategoriesDLG::TKVCategoriesDLG(TComponent* AOwner) : TKVModalForm(AOwner)
{
    SetName(L"KVCategoriesDLG");
    SetCaption(L"Filter");
    SetBorderStyle(bsDialog);
    SetConstraints(TSizeConstraints{224, 172, 0, 0});
    SetClientWidth(255);
    SetClientHeight(172);
    Buttons = {mbOK, mbCancel, mbHelp};

    ReplenishmentTypeGroupBox = new TGroupBox(this);
    ReplenishmentTypeGroupBox->SetName(L"ReplenishmentTypeGroupBox");
    ReplenishmentTypeGroupBox->SetCaption(L" Replenishment type ");
    ReplenishmentTypeGroupBox->SetParent(this);
    ReplenishmentTypeGroupBox->SetBounds(8, 8, 239, 112);
    NormalCheckBox =
        CategoryBox(this, ReplenishmentTypeGroupBox, L"NormalCheckBox", L"Normal", L"^normal", 24);
    TemporaryCheckBox =
        CategoryBox(this, ReplenishmentTypeGroupBox, L"TemporaryCheckBox", L"Temporary", L"^temporary", 52);
    NoFillCheckBox =
        CategoryBox(this, ReplenishmentTypeGroupBox, L"NoFillCheckBox", L"No fill", L"^nofill", 80);
    // ButtonOf may give no button, and then the Help wiring is skipped.
    if (TButton* help = ButtonOf(mbHelp))
    {
        // Help opens What's this? and leaves the dialog open.
        help->ModalResult = mrNone;
        help->OnClick = Handler(this, &TKVCategoriesDLG::HelpButtonClick);
    }
}

TModalResult TKVCategoriesDLG::Execute()
{
    // Bit 1 checks Normal, bit 2 Temporary and bit 4 No fill, so the default 15 checks all three.
    NormalCheckBox->SetChecked((Mask & 1) != 0);
    TemporaryCheckBox->SetChecked((Mask & 2) != 0);
    NoFillCheckBox->SetChecked((Mask & 4) != 0);
    const TModalResult result = TKVModalForm::Execute();
    if (result == mrOk)
    {
        // Bit 8 is set on every OK whatever was checked, so kanbans of other categories stay in.
        // For example, Normal and No fill checked give 8|1|4 = 13.
        Mask = 8 | (NormalCheckBox->Checked() ? 1 : 0) | (TemporaryCheckBox->Checked() ? 2 : 0) |
               (NoFillCheckBox->Checked() ? 4 : 0);
    }
    return result;
}

String TKVCategoriesDLG::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/filtercategories";
}

void TKVCategoriesDLG::HelpButtonClick(TObject*)
{
    EnterWhatsThisMode();
}
