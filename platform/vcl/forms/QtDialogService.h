#pragma once
// Message boxes and the input query as the toolkit's dialogs.
#include "vcl/forms/Dialogs.h"

class QtDialogService : public TDialogService
{
public:
    TModalResult MessageDlg(const TMessageRequest& prmRequest) override;
    bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue) override;
};
