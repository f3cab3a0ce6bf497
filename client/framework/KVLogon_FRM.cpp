/*
 * Logon dialog built in code. A splash picture fills the client area, while labels, entry fields
 * and buttons are placed from x 1000 onward, beyond the 565-pixel width the constraints give. The
 * host, server, user and database texts are read from and written to persistent storage by the
 * class-context hooks; the password is not among them. Logon closes the dialog with mrOk, Clear
 * empties four fields, the hidden "..." button edits ConnectionString, and showing the dialog
 * focuses the password field.
 */
#include "framework/KVLogon_FRM.h"

#include "framework/KVPictures_UNT.h"

#include "vcl/forms/Dialogs.h"
#include "vcl/graphics/TBitmap.h"

namespace
{
// Lies beyond the 565-pixel width set in the constructor, so nothing placed at this column falls
// inside the form's width.
constexpr int Outside = 1000; // the entry fields' column, beyond the visible area

TLabel* FieldLabel(TKVLogonForm* prmForm, const wchar_t* prmCaption, int prmTop)
{
    auto* label = new TLabel(prmForm);
    label->SetCaption(prmCaption);
    // The label starts at Outside, and its field goes 90 pixels to the right, at Outside + 90.
    label->SetBounds(Outside, prmTop, 80, 13);
    label->SetParent(prmForm);
    return label;
}

template <class C> C* Field(TKVLogonForm* prmForm, const wchar_t* prmName, int prmTop)
{
    auto* control = new C(prmForm);
    control->SetName(prmName);
    control->SetBounds(Outside + 90, prmTop, 150, 21);
    control->SetParent(prmForm);
    return control;
}

int TextWidth(const TFont& prmFont, const String& prmText)
{
    // A 1 by 1 bitmap supplies a canvas on which text can be measured in the given font.
    TBitmap measure(1, 1);
    measure.Canvas().Font.Assign(prmFont);
    return measure.Canvas().TextWidth(prmText);
}

void HideAndDisable(TControl* prmControl)
{
    // Hidden and disabled together, so the control neither shows nor takes input.
    prmControl->SetVisible(false);
    prmControl->SetEnabled(false);
}
} // namespace

TKVLogonForm::TKVLogonForm(TComponent* AOwner) : TKVModalForm(AOwner)
{
    SetName(L"KVLogonForm");
    SetCaption(L"Loading...");
    SetCursor(crHourGlass);
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(biSystemMenu);
    TFont font = Font();
    font.Name = L"Arial";
    font.Size = 10;
    font.Style = {fsBold};
    SetFont(font);
    // A height of 0 leaves no room for the base dialog's button panel, so the picture panel takes
    // the whole area.
    ButtonPanel->SetHeight(0);

    PicturePanel = new TPanel(this);
    PicturePanel->SetBevelOuter(bvNone);
    PicturePanel->SetColor(clWhite);
    PicturePanel->SetParent(this);
    PicturePanel->SetAlign(alClient);
    SplashImage = new TImage(this);
    SplashImage->Stretch = true;
    SplashImage->Proportional = true;
    SplashImage->Center = true;
    SplashImage->SetParent(PicturePanel);
    SplashImage->SetAlign(alClient);
    DrawSplashPicture(SplashImage->Picture());
    // The picture was drawn into directly, so the image is told that its picture changed.
    SplashImage->PictureChanged();

    HostNameLabel = FieldLabel(this, L"Host Name:", 10);
    HostNameEdit = Field<TEdit>(this, L"HostNameEdit", 10);
    ServerNameLabel = FieldLabel(this, L"Server Name:", 40);
    ServerNameEdit = Field<TEdit>(this, L"ServerNameEdit", 40);
    UserNameLabel = FieldLabel(this, L"User Name:", 70);
    UserNameEdit = Field<TEdit>(this, L"UserNameEdit", 70);
    PasswordLabel = FieldLabel(this, L"Password:", 100);
    PasswordEdit = Field<TEdit>(this, L"PasswordEdit", 100);
    PasswordEdit->SetPasswordChar(L'*');
    DatabaseLabel = FieldLabel(this, L"Database:", 130);
    DatabaseEdit = Field<TEdit>(this, L"DatabaseEdit", 130);
    DatabaseComboLabel = FieldLabel(this, L"Database:", 160);
    DatabaseComboBox = Field<TComboBox>(this, L"DatabaseComboBox", 160);

    LogonBtn = new TButton(this);
    LogonBtn->SetCaption(L"Logon");
    LogonBtn->SetDefault(true);
    LogonBtn->SetParent(this);
    LogonBtn->OnClick = Handler(this, &TKVLogonForm::LogonBtnClick);
    ClearBtn = new TButton(this);
    ClearBtn->SetCaption(L"Clear");
    ClearBtn->SetParent(this);
    ClearBtn->OnClick = Handler(this, &TKVLogonForm::ClearBtnClick);
    ConnectionStringBtn = new TButton(this);
    ConnectionStringBtn->SetCaption(L"...");
    ConnectionStringBtn->SetParent(this);
    ConnectionStringBtn->OnClick = Handler(this, &TKVLogonForm::ConnectionStringBtnClick);
    HideAndDisable(ConnectionStringBtn);

    Buttons = {};
    SetConstraints(TSizeConstraints{565, 400, 565, 400});
    // Sets up the single-field database layout: the plain edit and its label are turned on, and
    // the server field and the database combo are turned off.
    for (TControl* control : {static_cast<TControl*>(DatabaseEdit), static_cast<TControl*>(DatabaseLabel)})
    {
        control->SetVisible(true);
        control->SetEnabled(true);
    }
    for (TControl* control :
         {static_cast<TControl*>(ServerNameEdit), static_cast<TControl*>(ServerNameLabel),
          static_cast<TControl*>(DatabaseComboBox), static_cast<TControl*>(DatabaseComboLabel)})
    {
        HideAndDisable(control);
    }
    // Each button as wide as its caption plus 20 pixels, Clear 10 pixels right of Logon.
    const int logonWidth = TextWidth(Font(), LogonBtn->Caption()) + 20;
    LogonBtn->SetBounds(Outside, 200, logonWidth, 25);
    ClearBtn->SetBounds(Outside + logonWidth + 10, 200, TextWidth(Font(), ClearBtn->Caption()) + 20, 25);
    ConnectionStringBtn->SetBounds(Outside + 250, 130, 21, 21);
    OnShow = Handler(this, &TKVLogonForm::FormShow);
}

void TKVLogonForm::LoadClassContext()
{
    TKVModalForm::LoadClassContext();
    // A missing key reads as the empty default, so a first run shows empty fields.
    HostNameEdit->SetText(ReadPersistent(L"HostName", String()).AsString());
    ServerNameEdit->SetText(ReadPersistent(L"ServerName", String()).AsString());
    UserNameEdit->SetText(ReadPersistent(L"UserName", String()).AsString());
    const String database = ReadPersistent(L"Database", String()).AsString();
    DatabaseEdit->SetText(database);
    // One stored value fills both the edit and the combo, but only the edit's text is written
    // back.
    DatabaseComboBox->SetText(database);
}

void TKVLogonForm::SaveClassContext()
{
    TKVModalForm::SaveClassContext();
    // The password edit is not written, so it is never kept between runs.
    WritePersistent(L"HostName", HostNameEdit->Text());
    WritePersistent(L"ServerName", ServerNameEdit->Text());
    WritePersistent(L"UserName", UserNameEdit->Text());
    WritePersistent(L"Database", DatabaseEdit->Text());
}

void TKVLogonForm::LogonBtnClick(TObject* /*Sender*/)
{
    SetModalResult(mrOk);
}

void TKVLogonForm::ClearBtnClick(TObject* /*Sender*/)
{
    HostNameEdit->Clear();
    DatabaseEdit->Clear();
    UserNameEdit->Clear();
    PasswordEdit->Clear();
}

void TKVLogonForm::ConnectionStringBtnClick(TObject* /*Sender*/)
{
    String value = ConnectionString;
    // InputQuery starts with the current value; on cancel it returns false and ConnectionString
    // stays as it was.
    if (InputQuery(L"Connection String Parameters", L"Enter connection string parameters:", value))
    {
        ConnectionString = value;
    }
}

void TKVLogonForm::FormShow(TObject* /*Sender*/)
{
    // Typing goes straight to the password, while the other texts come from LoadClassContext.
    PasswordEdit->SetFocus();
}
