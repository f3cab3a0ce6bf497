/*
 * Picks the drag cursor from acceptance alone; the position arguments are ignored.
 */
#include "vcl/controls/TDragObject.h"

TCursor TDragObject::GetDragCursor(bool prmAccepted, int, int) const
{
    return prmAccepted ? crDrag : crNoDrop;
}
