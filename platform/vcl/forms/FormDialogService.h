#pragma once
// Message boxes as windows of the layer (TMessageForm), which stay until one of their buttons is
// pressed: for runs that a test agent drives, whose tool lists the boxes and answers them. In an
// unattended run each box is also written out as the unattended service writes it. The input
// query stays with the service given.
#include "vcl/forms/Dialogs.h"

class FormDialogService : public TDialogService
{
public:
    // prmInputQueries outlives this service.
    explicit FormDialogService(TDialogService& prmInputQueries) : inputQueries_(prmInputQueries) {}

    TModalResult MessageDlg(const TMessageRequest& prmRequest) override;
    bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue) override;

private:
    TDialogService& inputQueries_;
};
