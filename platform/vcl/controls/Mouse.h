#pragma once
// Where the mouse cursor is now, in screen coordinates, with an override for tests.
#include "vcl/rtl/Types.h"

#include <optional>

TPoint MouseCursorPos();
// std::nullopt gives the real cursor back.
void SetMouseCursorPosForTesting(std::optional<TPoint> prmPos);
