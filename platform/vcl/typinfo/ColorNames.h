#pragma once
// The names of colours and cursors as the test agent shows them: a named value by its name (a
// system colour by its own, clWindow, whatever colour the desktop gives it), any other colour as
// "$" and eight hexadecimal digits ($00BBGGRR), any other cursor by its number.
#include "vcl/controls/ControlTypes.h"
#include "vcl/graphics/TColor.h"

String ColorToString(TColor prmColor);
String CursorToString(TCursor prmCursor);
