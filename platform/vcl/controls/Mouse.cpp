/*
 * Returns the cursor position from Qt in screen coordinates, unless a test has stored an override
 * in the function-local static.
 */
#include "vcl/controls/Mouse.h"

#include <QCursor>

namespace
{
std::optional<TPoint>& Override()
{
    static std::optional<TPoint> pos;
    return pos;
}
} // namespace

TPoint MouseCursorPos()
{
    if (Override())
    {
        return *Override();
    }
    const QPoint pos = QCursor::pos();
    return Point(pos.x(), pos.y());
}

void SetMouseCursorPosForTesting(std::optional<TPoint> prmPos)
{
    Override() = prmPos;
}
