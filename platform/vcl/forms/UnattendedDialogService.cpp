/*
 * Answers dialogs with no one present: each message box becomes one line on standard error, and in
 * the trace sink if one is set, and the box's default button is the answer.
 */
#include "vcl/forms/UnattendedDialogService.h"

#include <cstdio>

namespace
{
void WriteLine(const String& prmLine)
{
    std::fprintf(stderr, "%s\n", StringToUtf8(prmLine).c_str());
    std::fflush(stderr);
    if (DialogTraceSink())
    {
        DialogTraceSink()(prmLine);
    }
}
} // namespace

void UnattendedDialogService::Report(const TMessageRequest& prmRequest)
{
    WriteLine(L"Message box [" + prmRequest.Caption + L"]: " + prmRequest.Text);
}

TModalResult UnattendedDialogService::MessageDlg(const TMessageRequest& prmRequest)
{
    Report(prmRequest);
    return ModalResultOf(prmRequest.DefaultButton);
}

bool UnattendedDialogService::InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue)
{
    WriteLine(L"Input query [" + prmCaption + L"]: " + prmPrompt + L" " + prmValue);
    // The value is left as passed in, so the query answers OK with the value unchanged.
    return true;
}
