/*
 * Tests screen points against a control and maps a grid point to its column's field name, then to
 * a help keyword.
 */
#include "framework/KVGridColumnHelp.h"

#include "vcl/grids/TColumn.h"

bool PointOverControl(const TControl& Control, TPoint ScreenPoint, TPoint& ClientPoint)
{
    ClientPoint = Control.ScreenToClient(ScreenPoint);
    // The right and bottom edges are excluded, so an X equal to Width lies outside.
    return ClientPoint.X >= 0 && ClientPoint.Y >= 0 && ClientPoint.X < Control.Width() &&
           ClientPoint.Y < Control.Height();
}

String GridColumnKeyword(TDBGrid& Grid, int X, int Y, const std::map<String, String>& Keywords,
                         const String& Default)
{
    // MouseCoord counts the indicator column, and subtracting the offset gives the Columns index.
    // With an indicator, cell 3 is column 2 and the indicator itself gives -1, which returns
    // Default.
    const int index = Grid.MouseCoord(X, Y).X - Grid.IndicatorOffset();
    if (index < 0 || index >= Grid.Columns().Count())
    {
        return Default;
    }
    const auto keyword = Keywords.find(Grid.Columns().Items(index)->FieldName());
    return keyword != Keywords.end() ? keyword->second : Default;
}
