#include "framework/KVAbout_FRM.h"

#include "framework/KVMainWindow.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVPictures_UNT.h"

TKVAboutForm::TKVAboutForm(TComponent* AOwner) : TKVModalForm(AOwner)
{
    SetName(L"KVAboutForm");
    SetCaption(L"About Plandeck");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetColor(clSkyBlue);
    SetConstraints(TSizeConstraints{500, 300, 0, 0});
    SetClientWidth(544);
    SetClientHeight(326);
    // The inherited button panel is collapsed, and the form's own OK button stands in its place.
    ButtonPanel->SetHeight(0);

    PicturePanel = new TPanel(this);
    PicturePanel->SetBevelOuter(bvNone);
    PicturePanel->SetBorderWidth(5);
    PicturePanel->SetColor(clWhite);
    PicturePanel->SetBounds(5, 5, 534, 110);
    PicturePanel->SetParent(this);
    AboutImage = new TImage(this);
    AboutImage->Stretch = true;
    AboutImage->SetParent(PicturePanel);
    AboutImage->SetAlign(alClient);
    DrawAboutPicture(AboutImage->Picture());
    // Called after drawing into the picture so the image takes up the new content.
    AboutImage->PictureChanged();

    InfosListBox = new TMemo(this);
    InfosListBox->SetName(L"InfosListBox");
    TFont font = InfosListBox->Font();
    font.Name = L"Arial";
    font.Size = 8;
    font.Style = {fsBold};
    InfosListBox->SetFont(font);
    InfosListBox->SetReadOnly(true);
    InfosListBox->SetScrollBars(ssVertical);
    InfosListBox->SetBounds(120, 120, 449, 121);
    InfosListBox->SetParent(this);

    OKBtn = new TButton(this);
    OKBtn->SetCaption(L"OK");
    OKBtn->SetDefault(true);
    OKBtn->SetBounds(235, 260, 75, 25);
    OKBtn->SetParent(this);
    // Builds the About dialog entirely in its constructor. A white-bordered panel holds a
    // stretched image drawn by DrawAboutPicture, and a read-only bold memo lists the version, then
    // the Hostname and User values when TKVMainWindow::GetSwitchValue finds them, then one more
    // loaded message. An OK button closes the form through OKBtnClick, the only handler.
    OKBtn->OnClick = Handler(this, &TKVAboutForm::OKBtnClick);

    Buttons = {};
    TStringList& lines = InfosListBox->Lines();
    lines.Add(L"");
    lines.Add(L" " + LoadMessage(12199) + L"  " + L": " + L"2.0.1.0");
    lines.Add(L"");
    String value;
    // value is reused for both switches, and each line is added only when its switch is found.
    if (TKVMainWindow::GetSwitchValue(L"Hostname", value))
    {
        lines.Add(L" " + LoadMessage(12200) + L"\t" + L": " + value);
    }
    if (TKVMainWindow::GetSwitchValue(L"User", value))
    {
        lines.Add(L" " + LoadMessage(12201) + L"\t" + L": " + value);
    }
    lines.Add(L"");
    lines.Add(L"");
    lines.Add(L" " + LoadMessage(12198));
    InfosListBox->LinesChanged();
}

void TKVAboutForm::OKBtnClick(TObject* /*Sender*/)
{
    Close();
}
