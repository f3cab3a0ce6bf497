#include "vcl/forms/UnattendedDialogService.h"

#include <cstdio>

namespace
{
void Report(const String& prmLine)
{
    std::fprintf(stderr, "%s\n", StringToUtf8(prmLine).c_str());
    std::fflush(stderr);
    if (DialogTraceSink())
    {
        DialogTraceSink()(prmLine);
    }
}
} // namespace

TModalResult UnattendedDialogService::MessageDlg(const TMessageRequest& prmRequest)
{
    Report(L"Message box [" + prmRequest.Caption + L"]: " + prmRequest.Text);
    return ModalResultOf(prmRequest.DefaultButton);
}

bool UnattendedDialogService::InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue)
{
    Report(L"Input query [" + prmCaption + L"]: " + prmPrompt + L" " + prmValue);
    return true;
}
