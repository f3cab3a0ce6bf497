/*
 * Builds message-box requests from three calling styles (ShowMessage, MessageDlg and the
 * flag-driven MessageBox) and hands each to one process-wide TDialogService, which answers with a
 * modal result. The service sits in a function-local static: DialogService makes it on first use
 * from the environment, and SetDialogService swaps it, so a test can put a scripted one in place
 * before the first box. InputQuery goes straight to the same service. The trace sink is only
 * stored here, for a service to read through DialogTraceSink.
 */
#include "vcl/forms/Dialogs.h"

#include "vcl/forms/QtDialogService.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/UnattendedDialogService.h"

#include <cstdlib>
#include <cstring>

namespace
{
std::unique_ptr<TDialogService>& Current()
{
    // Empty until DialogService or SetDialogService fills it; after SetDialogService(nullptr) the
    // next DialogService call builds an environment service again.
    static std::unique_ptr<TDialogService> service;
    return service;
}

std::function<void(const String&)>& Sink()
{
    static std::function<void(const String&)> sink;
    return sink;
}

String Title()
{
    // Boxes shown before the application object exists get an empty caption.
    return Application != nullptr ? Application->Title : String();
}
} // namespace

TModalResult ModalResultOf(TMsgDlgBtn prmButton)
{
    static const TModalResult results[MsgDlgBtnCount] = {
        mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    // Indexed in the enum's order; mbHelp, the last, maps to mrNone.
    return results[prmButton];
}

String ButtonCaption(TMsgDlgBtn prmButton)
{
    static const wchar_t* const captions[MsgDlgBtnCount] = {
        L"&Yes",    L"&No",  L"OK",         L"Cancel",      L"&Abort", L"&Retry",
        L"&Ignore", L"&All", L"N&o to All", L"Yes to &All", L"&Help"};
    return captions[prmButton];
}

TModalResult ClosedAnswer(const TMessageRequest& prmRequest)
{
    // Example: buttons {Yes, No} with default Yes answer mrYes; {Yes, No, Cancel} answers mrCancel
    // whatever the default is.
    return prmRequest.Buttons.Contains(mbCancel) ? mrCancel : ModalResultOf(prmRequest.DefaultButton);
}

bool UnattendedRun()
{
    const char* unattended = std::getenv("PLANDECK_UNATTENDED");
    // Only the exact value "1" turns it on; "true", "01" or an unset variable leave the toolkit's
    // dialogs.
    return unattended != nullptr && std::strcmp(unattended, "1") == 0;
}

std::unique_ptr<TDialogService> EnvironmentDialogService()
{
    if (UnattendedRun())
    {
        return std::make_unique<UnattendedDialogService>();
    }
    return std::make_unique<QtDialogService>();
}

TDialogService& DialogService()
{
    if (!Current())
    {
        Current() = EnvironmentDialogService();
    }
    return *Current();
}

std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> prmService)
{
    std::unique_ptr<TDialogService> previous = std::move(Current());
    Current() = std::move(prmService);
    return previous;
}

void SetDialogTraceSink(std::function<void(const String&)> prmSink)
{
    Sink() = std::move(prmSink);
}

const std::function<void(const String&)>& DialogTraceSink()
{
    return Sink();
}

void ShowMessage(const String& prmText)
{
    TMessageRequest request;
    request.Caption = Title();
    request.Text = prmText;
    request.Buttons = {mbOK};
    DialogService().MessageDlg(request);
}

TModalResult MessageDlg(const String& prmText, TMsgDlgType prmType, TMsgDlgButtons prmButtons,
                        int /*prmHelpContext*/)
{
    static const wchar_t* const captions[] = {L"Warning", L"Error", L"Information", L"Confirm", nullptr};
    TMessageRequest request;
    // mtCustom has no caption of its own (the nullptr entry), so it takes the application's title.
    request.Caption = captions[prmType] != nullptr ? String(captions[prmType]) : Title();
    request.Text = prmText;
    request.Type = prmType;
    request.Buttons = prmButtons;
    request.DefaultButton = mbOK;
    if (!prmButtons.Contains(mbOK))
    {
        request.DefaultButton = mbYes;
        if (!prmButtons.Contains(mbYes))
        {
            // Example: {mbNo, mbCancel} has neither OK nor Yes, and the scan in enum order finds
            // mbNo first; an empty set finds nothing and keeps mbYes.
            for (int b = 0; b < MsgDlgBtnCount; ++b)
            {
                if (prmButtons.Contains(static_cast<TMsgDlgBtn>(b)))
                {
                    request.DefaultButton = static_cast<TMsgDlgBtn>(b);
                    break;
                }
            }
        }
    }
    return DialogService().MessageDlg(request);
}

bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue)
{
    return DialogService().InputQuery(prmCaption, prmPrompt, prmValue);
}

int MessageBox(const String& prmText, const String& prmCaption, int prmFlags)
{
    // The buttons in the order the box shows them, so that MB_DEFBUTTONn can pick one.
    static const TMsgDlgBtn shown[][3] = {
        {mbOK},        {mbOK, mbCancel},   {mbAbort, mbRetry, mbIgnore}, {mbYes, mbNo, mbCancel},
        {mbYes, mbNo}, {mbRetry, mbCancel}};
    static const int counts[] = {1, 2, 3, 3, 2, 2};
    // The low nibble picks the button set; a value past MB_RETRYCANCEL falls back to a lone OK
    // rather than indexing past the two tables.
    int kind = prmFlags & 0x0F;
    if (kind > MB_RETRYCANCEL)
    {
        kind = MB_OK;
    }
    TMessageRequest request;
    request.Caption = prmCaption;
    request.Text = prmText;
    for (int i = 0; i < counts[kind]; ++i)
    {
        request.Buttons.Include(shown[kind][i]);
    }
    const int icon = prmFlags & 0xF0;
    request.Type = icon == MB_ICONHAND          ? mtError
                   : icon == MB_ICONQUESTION    ? mtConfirmation
                   : icon == MB_ICONEXCLAMATION ? mtWarning
                   : icon == MB_ICONASTERISK    ? mtInformation
                                                : mtCustom;
    // Example: 0x123 (MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) gives kind 3,
    // mtConfirmation and index 1, so No is the default; MB_DEFBUTTON3 on an OK/Cancel box is
    // clamped to index 1, Cancel.
    const int defaultIndex = std::min((prmFlags & 0xF00) >> 8, counts[kind] - 1);
    request.DefaultButton = shown[kind][defaultIndex];
    // The ID... answers have the numbers of the modal results.
    return DialogService().MessageDlg(request);
}
