#pragma once
// Context help by position: whether a point of the screen lies over a control, and the help
// keyword of the column under a point of a data grid, from a table of field names and keywords.
#include "vcl/grids/TDBGrid.h"

#include <map>

// The screen point in the control's client coordinates; true when it lies inside the control.
bool PointOverControl(const TControl& Control, TPoint ScreenPoint, TPoint& ClientPoint);

// The keyword of the column under (X, Y) of the grid's client area whose field is in the table;
// Default when the point lies over no such column.
String GridColumnKeyword(TDBGrid& Grid, int X, int Y, const std::map<String, String>& Keywords,
                         const String& Default);
