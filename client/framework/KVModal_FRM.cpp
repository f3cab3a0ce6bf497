/*
 * Builds the modal base form's whole button row once, in the constructor. Each standard button
 * sits on its own fixed-width panel inside ButtonPanel and carries the modal result of its kind.
 * Execute then only toggles panel visibility to match Buttons before running ShowModal.
 */
#include "framework/KVModal_FRM.h"

namespace
{
// Name forms the component names (Name plus "Panel" or "Btn"). Caption is the text shown, where
// "&" marks the accelerator of OK and Cancel.
struct ButtonDefinition
{
    const wchar_t* Name;
    const wchar_t* Caption;
};

// In the order of the set, which is also the order on the screen.
const ButtonDefinition Definitions[MsgDlgBtnCount] = {{L"Yes", L"Yes"},
                                                      {L"No", L"No"},
                                                      {L"OK", L"&OK"},
                                                      {L"Cancel", L"&Cancel"},
                                                      {L"Abort", L"Abort"},
                                                      {L"Retry", L"Retry"},
                                                      {L"Ignore", L"Ignore"},
                                                      {L"All", L"All"},
                                                      {L"NoToAll", L"No to All"},
                                                      {L"YesToAll", L"Yes to All"},
                                                      {L"Help", L"Help"}};

constexpr int RowHeight = 31;
// The widths fit together: a 75-pixel button at left 4 leaves 4 pixels on each side of an 83-pixel
// panel, and a 25-high button at top 3 fits the 31-pixel row.
constexpr int PanelWidth = 83;
} // namespace

TKVModalForm::TKVModalForm(TComponent* AOwner) : TKVStyleForm(AOwner)
{
    ButtonPanel = new TPanel(this);
    ButtonPanel->SetName(L"ButtonPanel");
    ButtonPanel->SetBevelOuter(bvNone);
    ButtonPanel->SetHeight(RowHeight);
    ButtonPanel->SetParent(this);
    ButtonPanel->SetAlign(alBottom);
    // Alignment is held off while the panels are added, so the right-aligned panels are arranged
    // only once, at EnableAlign.
    ButtonPanel->DisableAlign();
    for (int i = 0; i < MsgDlgBtnCount; ++i)
    {
        const auto kind = static_cast<TMsgDlgBtn>(i);
        auto* panel = new TPanel(this);
        panel->SetName(String(Definitions[i].Name) + L"Panel");
        panel->SetBevelOuter(bvNone);
        // The starting lefts 0, 83, 166, and so on give the right alignment the set's order, with
        // Yes leftmost.
        panel->SetBounds(i * PanelWidth, 0, PanelWidth, RowHeight);
        panel->SetParent(ButtonPanel);
        panel->SetAlign(alRight);
        auto* button = new TButton(this);
        button->SetName(String(Definitions[i].Name) + L"Btn");
        button->SetCaption(Definitions[i].Caption);
        button->SetBounds(4, 3, 75, 25);
        button->ModalResult = ModalResultOf(kind);
        button->SetParent(panel);
        panels_[i] = panel;
        buttons_[i] = button;
    }
    // OK is the default button whatever the set holds.
    buttons_[mbOK]->SetDefault(true);
    ButtonPanel->EnableAlign();
}

void TKVModalForm::ShowButtonPanels()
{
    ButtonPanel->DisableAlign();
    for (int i = 0; i < MsgDlgBtnCount; ++i)
    {
        panels_[i]->SetVisible(Buttons.Contains(static_cast<TMsgDlgBtn>(i)));
        // The right-aligned panels keep the set's order whatever was shown before.
        panels_[i]->SetLeft(i * PanelWidth);
    }
    ButtonPanel->EnableAlign();
}

TModalResult TKVModalForm::Execute()
{
    // Visibility is refreshed on every run, so a dialog may change Buttons between runs.
    ShowButtonPanels();
    return ShowModal();
}
