#include "vcl/forms/FormDialogService.h"

#include "vcl/forms/Forms.h"
#include "vcl/forms/TMessageForm.h"
#include "vcl/forms/UnattendedDialogService.h"

#include <memory>

TModalResult FormDialogService::MessageDlg(const TMessageRequest& prmRequest)
{
    if (UnattendedRun())
    {
        UnattendedDialogService::Report(prmRequest);
    }
    std::unique_ptr<TMessageForm> form(Forms::Create<TMessageForm>(nullptr, prmRequest));
    const TModalResult result = form->ShowModal();
    // Closed without a button (Escape without a Cancel button, the window's close, the end of the
    // program): as the toolkit's box answers then.
    if (result == mrCancel && !prmRequest.Buttons.Contains(mbCancel))
    {
        return ClosedAnswer(prmRequest);
    }
    return result;
}

bool FormDialogService::InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue)
{
    return inputQueries_.InputQuery(prmCaption, prmPrompt, prmValue);
}
