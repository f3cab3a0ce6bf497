/*
 * Root form that starts centred on the desktop. Its help lookup walks the components that a given
 * control owns and returns the keyword of the last visible one lying under a screen point.
 */
#include "framework/KVForm_FRM.h"

TKVForm::TKVForm(TComponent* AOwner) : TForm(AOwner)
{
    Position = poDesktopCenter;
}

String TKVForm::GetHelpSessionID()
{
    return String();
}

String TKVForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    String result;
    const TPoint point = Control->ScreenToClient(ScreenPoint);
    const TPoint origin = Control->ClientOrigin();
    // A later match in component order replaces an earlier one, so the last hit wins.
    for (int i = 0; i < Control->ComponentCount(); ++i)
    {
        auto* control = dynamic_cast<TControl*>(Control->Components(i));
        if (control == nullptr || !control->Visible())
        {
            continue;
        }
        // The bounds where the control is shown, so that a control inside a panel is found there.
        int left = control->Left();
        int top = control->Top();
        if (control->Parent() != nullptr)
        {
            // Example: a panel at (10, 20) in Control's client area holds a button at (5, 5); the
            // button's shown top-left is then (15, 25).
            const TPoint shown = control->Parent()->ClientToScreen(Point(left, top));
            left = shown.X - origin.X;
            top = shown.Y - origin.Y;
        }
        if (point.X >= left && point.X < left + control->Width() && point.Y >= top &&
            point.Y < top + control->Height())
        {
            result = control->HelpKeyword;
        }
    }
    return result;
}
