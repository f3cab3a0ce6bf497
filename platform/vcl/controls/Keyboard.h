#pragma once
// The state of the modifier keys now, with an override for tests.
#include "vcl/controls/ControlTypes.h"

#include <optional>

TShiftState KeyboardShiftState();
bool IsShiftDown();
bool IsCtrlDown();
// std::nullopt gives the real keyboard back.
void SetKeyboardStateForTesting(std::optional<TShiftState> prmState);
