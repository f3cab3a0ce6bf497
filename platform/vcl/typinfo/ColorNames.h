#pragma once
// The names of colours and cursors as the test agent shows them: a named value by its name, any
// other colour as "$" and eight hexadecimal digits ($00BBGGRR), any other cursor by its number.
// Several system colours share a value with a standard colour here; the standard name wins.
#include "vcl/controls/ControlTypes.h"
#include "vcl/graphics/TColor.h"

String ColorToString(TColor prmColor);
String CursorToString(TCursor prmCursor);
