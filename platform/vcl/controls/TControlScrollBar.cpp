/*
 * Reads and moves one scroll bar of the scroll box's QScrollArea. The range comes from the extent
 * of the box's children, while the position and visibility come from the Qt bar and the area's
 * policy. SetPosition and IsScrollBarVisible call UpdateScrollArea first, so the widget matches
 * the current children.
 */
#include "vcl/controls/TControlScrollBar.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TScrollBox.h"

#include <QScrollArea>
#include <QScrollBar>

namespace
{
QScrollBar* Bar(TScrollBox& prmBox, TScrollBarKind prmKind)
{
    auto* area = static_cast<QScrollArea*>(ControlWidget(prmBox));
    return prmKind == sbHorizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}
} // namespace

int TControlScrollBar::Range() const
{
    const TPoint extent = box_.ChildrenExtent();
    // The horizontal bar takes the extent's X and the vertical bar takes its Y.
    return kind_ == sbHorizontal ? extent.X : extent.Y;
}

int TControlScrollBar::Position() const
{
    return Bar(box_, kind_)->value();
}

void TControlScrollBar::SetPosition(int prmPosition)
{
    // Updated first, because QScrollBar clamps setValue to its current range; a stale range would
    // cut off the new position.
    box_.UpdateScrollArea();
    Bar(box_, kind_)->setValue(prmPosition);
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    box_.UpdateScrollArea();
    auto* area = static_cast<QScrollArea*>(ControlWidget(box_));
    const Qt::ScrollBarPolicy policy =
        kind_ == sbHorizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    // The bar counts as visible only under ScrollBarAlwaysOn; the as-needed and always-off
    // policies give false.
    return policy == Qt::ScrollBarAlwaysOn;
}
