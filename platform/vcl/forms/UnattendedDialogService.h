#pragma once
// For runs without a person: every message goes to standard error and to the dialog trace sink,
// and the default button answers; the input query keeps its value and answers OK.
#include "vcl/forms/Dialogs.h"

class UnattendedDialogService : public TDialogService
{
public:
    TModalResult MessageDlg(const TMessageRequest& prmRequest) override;
    bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue) override;

    // The line of a message box on standard error and in the trace sink.
    static void Report(const TMessageRequest& prmRequest);
};
