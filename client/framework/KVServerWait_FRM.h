#pragma once
// The window that speaks for a server call the user waits for: whom the client waits for and how
// long, a moving bar, and Cancel, which gives the call up (closing the window gives it up too).
#include "framework/KVForm_FRM.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TProgressBar.h"

class TKVServerWaitForm : public TKVForm
{
    VCL_CLASS(TKVServerWaitForm, TKVForm)

    explicit TKVServerWaitForm(TComponent* AOwner);

    // The server's "host:port" and the time waited so far.
    void ShowWaited(const String& Server, int Milliseconds);
    bool GivenUp() const { return givenUp_; }
    // The window closes only with its call: a close gives the call up.
    bool CloseQuery() override;

    TLabel* MessageLabel;
    TProgressBar* ProgressBar;
    TButton* CancelBtn;

    void CancelBtnClick(TObject* Sender);

private:
    void GiveUp();

    bool givenUp_ = false;
};
