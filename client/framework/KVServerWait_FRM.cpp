/*
 * Builds the wait dialog in code: a label, a progress bar from 0 to 10 and a Cancel button,
 * refreshed by ShowWaited with the server and the milliseconds waited. Cancel, Escape
 * (CancelBtn->Cancel) or a close request only set givenUp_ and disable the button. The form never
 * closes itself; its owner reads GivenUp.
 */
#include "framework/KVServerWait_FRM.h"

TKVServerWaitForm::TKVServerWaitForm(TComponent* AOwner) : TKVForm(AOwner)
{
    SetName(L"KVServerWaitForm");
    SetCaption(L"Plandeck");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetClientWidth(380);
    SetClientHeight(104);

    MessageLabel = new TLabel(this);
    MessageLabel->SetName(L"MessageLabel");
    MessageLabel->SetWordWrap(true);
    MessageLabel->SetBounds(12, 10, 356, 32);
    MessageLabel->SetParent(this);

    ProgressBar = new TProgressBar(this);
    ProgressBar->SetName(L"ProgressBar");
    ProgressBar->SetBounds(12, 46, 356, 14);
    ProgressBar->SetMax(10);
    ProgressBar->SetParent(this);

    CancelBtn = new TButton(this);
    CancelBtn->SetName(L"CancelBtn");
    CancelBtn->SetCaption(L"&Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->SetBounds(293, 70, 75, 25);
    CancelBtn->SetParent(this);
    CancelBtn->OnClick = Handler(this, &TKVServerWaitForm::CancelBtnClick);
}

void TKVServerWaitForm::ShowWaited(const String& Server, int Milliseconds)
{
    // Seconds are whole: 2999 ms reads 2 s.
    const String text = givenUp_ ? L"Giving up the call to Ostrel on " + Server + L"..."
                                 : L"Waiting for Ostrel on " + Server + L" to answer (" +
                                       std::to_wstring(Milliseconds / 1000) + L" s).";
    // The caption is set only when the text changes, so a call within the same second leaves the
    // label alone.
    if (MessageLabel->Caption() != text)
    {
        MessageLabel->SetCaption(text);
    }
    // Back and forth, a step every 200 ms: the client is waiting, not stuck.
    const int step = (Milliseconds / 200) % (2 * ProgressBar->Max());
    // With Max 10 the step runs 0 to 19. At 2400 ms the step is 12, shown as 20 - 12 = 8, so the
    // bar climbs to 10 and falls back.
    ProgressBar->SetPosition(step <= ProgressBar->Max() ? step : 2 * ProgressBar->Max() - step);
}

bool TKVServerWaitForm::CloseQuery()
{
    GiveUp();
    // Returning false keeps the window open until its call ends.
    return false;
}

void TKVServerWaitForm::CancelBtnClick(TObject* /*Sender*/)
{
    GiveUp();
}

void TKVServerWaitForm::GiveUp()
{
    givenUp_ = true;
    // Once given up, the disabled button cannot be pressed again.
    CancelBtn->SetEnabled(false);
}
