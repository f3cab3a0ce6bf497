/*
 * Builds a message box form from a TMessageRequest: a label with the text, then one button for
 * each requested answer in a centred row below it, with the window sized to the wider of the text
 * and the row. Buttons are made in the enum's order, each named by ButtonName and given
 * ModalResultOf its answer; the Cancel answer marks the Escape button and the request's default
 * the Enter button.
 */
#include "vcl/forms/TMessageForm.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TLabel.h"

#include <algorithm>

namespace
{
constexpr int Margin = 12;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
// A longer text wraps at this width.
constexpr int MaxTextWidth = 420;
constexpr int MinClientWidth = 160;

// The label shows its text as it is: an "&" in a message marks no accelerator.
String Unaccelerated(const String& prmText)
{
    // Each "&" is doubled, so "A & B" becomes "A && B".
    String text;
    for (wchar_t ch : prmText)
    {
        text += ch;
        if (ch == L'&')
        {
            text += L'&';
        }
    }
    return text;
}
} // namespace

String TMessageForm::ButtonName(TMsgDlgBtn prmButton)
{
    static const wchar_t* const names[MsgDlgBtnCount] = {L"Yes",     L"No",       L"OK",     L"Cancel",
                                                         L"Abort",   L"Retry",    L"Ignore", L"All",
                                                         L"NoToAll", L"YesToAll", L"Help"};
    // prmButton must lie in 0 to MsgDlgBtnCount-1; the names follow the enum's order.
    return names[prmButton];
}

TMessageForm::TMessageForm(TComponent* prmOwner, const TMessageRequest& prmRequest) : TForm(prmOwner)
{
    SetName(L"MessageForm");
    SetCaption(prmRequest.Caption);
    SetBorderStyle(bsDialog);
    Position = poScreenCenter;

    Message = new TLabel(this);
    Message->SetName(L"Message");
    Message->SetParent(this);
    Message->SetLeft(Margin);
    Message->SetTop(Margin);
    Message->SetCaption(Unaccelerated(prmRequest.Text));
    if (Message->Width() > MaxTextWidth)
    {
        Message->SetWidth(MaxTextWidth);
        Message->SetWordWrap(true);
    }

    int count = 0;
    for (int b = 0; b < MsgDlgBtnCount; ++b)
    {
        count += prmRequest.Buttons.Contains(static_cast<TMsgDlgBtn>(b)) ? 1 : 0;
    }
    // Example: three buttons give 3*75 + 2*6 = 237; no buttons give 0.
    const int row = count * ButtonWidth + std::max(count - 1, 0) * ButtonGap;
    // The widest of text plus margins, row plus margins, and 160: a 100-wide text with that row
    // gives 237 + 24 = 261.
    const int width = std::max({Message->Width() + 2 * Margin, row + 2 * Margin, MinClientWidth});
    // The buttons stand two margins below the text: a text 15 high gives 12 + 15 + 24 = 51.
    const int top = Margin + Message->Height() + 2 * Margin;
    SetClientWidth(width);
    SetClientHeight(top + ButtonHeight + Margin);

    // Centres the row: (261 - 237) / 2 = 12.
    int left = (width - row) / 2;
    for (int b = 0; b < MsgDlgBtnCount; ++b)
    {
        const auto answer = static_cast<TMsgDlgBtn>(b);
        if (!prmRequest.Buttons.Contains(answer))
        {
            continue;
        }
        auto* button = new TButton(this);
        button->SetName(ButtonName(answer));
        button->SetParent(this);
        button->SetCaption(ButtonCaption(answer));
        button->SetBounds(left, top, ButtonWidth, ButtonHeight);
        button->ModalResult = ModalResultOf(answer);
        button->Cancel = answer == mbCancel;
        button->SetDefault(answer == prmRequest.DefaultButton);
        buttons_[b] = button;
        left += ButtonWidth + ButtonGap;
    }
}
