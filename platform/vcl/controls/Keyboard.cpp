/*
 * Reports the modifier keys from the state set for testing when there is one, otherwise by asking
 * Qt live; setting nullopt goes back to the live query.
 */
#include "vcl/controls/Keyboard.h"

#include "vcl/controls/QtControls.h"

#include <QGuiApplication>

namespace
{
std::optional<TShiftState>& Override()
{
    static std::optional<TShiftState> state;
    return state;
}
} // namespace

TShiftState KeyboardShiftState()
{
    if (Override())
    {
        return *Override();
    }
    return ShiftFromQt(QGuiApplication::queryKeyboardModifiers());
}

bool IsShiftDown()
{
    return KeyboardShiftState().Contains(ssShift);
}

bool IsCtrlDown()
{
    return KeyboardShiftState().Contains(ssCtrl);
}

void SetKeyboardStateForTesting(std::optional<TShiftState> prmState)
{
    Override() = prmState;
}
