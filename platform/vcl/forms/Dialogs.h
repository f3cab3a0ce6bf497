#pragma once
// Message boxes and the input query, behind a replaceable service: the toolkit's dialogs by
// default, the unattended service when PLANDECK_UNATTENDED=1 (the text goes to standard error and
// to the trace sink, the default button answers), the layer's own message windows while a test
// agent answers them (FormDialogService), or a scripted one in tests.
#include "vcl/controls/ControlTypes.h"

#include <functional>
#include <initializer_list>
#include <memory>

enum TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

enum TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
constexpr int MsgDlgBtnCount = 11;

class TMsgDlgButtons
{
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> prmButtons)
    {
        for (TMsgDlgBtn button : prmButtons)
        {
            Include(button);
        }
    }
    bool Contains(TMsgDlgBtn prmButton) const { return (bits_ & Bit(prmButton)) != 0; }
    TMsgDlgButtons& Include(TMsgDlgBtn prmButton)
    {
        bits_ |= Bit(prmButton);
        return *this;
    }
    TMsgDlgButtons& Exclude(TMsgDlgBtn prmButton)
    {
        bits_ &= ~Bit(prmButton);
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const TMsgDlgButtons&, const TMsgDlgButtons&) = default;

private:
    static unsigned Bit(TMsgDlgBtn prmButton) { return 1u << static_cast<unsigned>(prmButton); }
    unsigned bits_ = 0;
};

// The modal result a button gives; mrNone for Help.
TModalResult ModalResultOf(TMsgDlgBtn prmButton);
// The caption a message box gives the button ("&Yes", "OK", "N&o to All", ...).
String ButtonCaption(TMsgDlgBtn prmButton);

// Flags and answers of Application->MessageBox.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One message box as the service sees it.
struct TMessageRequest
{
    String Caption;
    String Text;
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
};

class TDialogService
{
public:
    virtual ~TDialogService() = default;
    virtual TModalResult MessageDlg(const TMessageRequest& prmRequest) = 0;
    // False when the user cancels; prmValue holds the entered text otherwise.
    virtual bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue) = 0;
};

// The answer of a message box closed without a button: Cancel when it has one, else its default.
TModalResult ClosedAnswer(const TMessageRequest& prmRequest);

// PLANDECK_UNATTENDED=1: nobody sits at the screen.
bool UnattendedRun();
// The service the environment asks for: the unattended one in an unattended run, else the
// toolkit's dialogs.
std::unique_ptr<TDialogService> EnvironmentDialogService();
// The service in use; made at first use by EnvironmentDialogService.
TDialogService& DialogService();
// Puts a service in place and gives the previous one back.
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> prmService);
// Where the unattended service also writes its texts (the client's trace); none by default.
void SetDialogTraceSink(std::function<void(const String&)> prmSink);
const std::function<void(const String&)>& DialogTraceSink();

void ShowMessage(const String& prmText);
// The default button is OK when present, else Yes, else the first of the set.
TModalResult MessageDlg(const String& prmText, TMsgDlgType prmType, TMsgDlgButtons prmButtons,
                        int prmHelpContext = 0);
bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue);
// The platform's message box: buttons, icon and default button from the flags; answers ID...
int MessageBox(const String& prmText, const String& prmCaption, int prmFlags);
