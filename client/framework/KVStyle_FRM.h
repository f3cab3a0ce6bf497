#pragma once
// Window geometry kept per user: height, width, left and top are restored at creation within the
// screen and the window's minimum size (700 x 500), and saved at every close query.
#include "framework/KVBase_FRM.h"

class TKVStyleForm : public TKVBaseForm
{
    VCL_CLASS(TKVStyleForm, TKVBaseForm)

    explicit TKVStyleForm(TComponent* AOwner);

    void LoadClassContext() override;
    void SaveClassContext() override;
    virtual int GetDefaultHeight();
    virtual int GetDefaultWidth();
};
