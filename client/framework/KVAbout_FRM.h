#pragma once
// The about box: the about picture, the version, and the host and user the client was started
// with.
#include "framework/KVModal_FRM.h"

#include "vcl/controls/TImage.h"
#include "vcl/controls/TMemo.h"

class TKVAboutForm : public TKVModalForm
{
    VCL_CLASS(TKVAboutForm, TKVModalForm)

    explicit TKVAboutForm(TComponent* AOwner);

    int GetDefaultHeight() override { return 409; }
    int GetDefaultWidth() override { return 576; }

    TPanel* PicturePanel;
    TImage* AboutImage;
    TButton* OKBtn;
    TMemo* InfosListBox;

    void OKBtnClick(TObject* Sender);
};
