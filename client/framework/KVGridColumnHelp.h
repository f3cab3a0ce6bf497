#pragma once
// Context help over a data grid: the help keyword of the column under a point of the grid, from
// a table of field names and keywords.
#include "vcl/grids/TDBGrid.h"

#include <map>

// The keyword of the column under (X, Y) of the grid's client area whose field is in the table;
// Default when the point lies over no such column.
String GridColumnKeyword(TDBGrid& Grid, int X, int Y, const std::map<String, String>& Keywords,
                         const String& Default);
