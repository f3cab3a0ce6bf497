#pragma once
// One font face through the window: after a font change, every label and panel of the window with
// a font of its own takes the window's font name (its size and style stay).
#include "framework/KVForm_FRM.h"

class TKVIntlForm : public TKVForm
{
    VCL_CLASS(TKVIntlForm, TKVForm)

    explicit TKVIntlForm(TComponent* AOwner);

protected:
    void FontChanged() override;
};
