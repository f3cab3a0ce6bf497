/*
 * Wraps the toolkit's group box: the caption becomes its title, and children align inside the
 * frame below it.
 */
#include "vcl/controls/TGroupBox.h"

#include "vcl/controls/QtControls.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QGroupBox))
{
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::CaptionChanged()
{
    static_cast<QGroupBox*>(Impl().Widget.data())->setTitle(QString::fromStdWString(Caption()));
}

// The client area less a 2-pixel frame and one font line; the max calls keep right and bottom from
// falling before left and top, e.g. a client width of 3 gives right 2, not 1.
TRect TGroupBox::AlignRect() const
{
    const int captionHeight = QFontMetrics(Impl().Widget->font()).height();
    return Rect(2, captionHeight, std::max(2, ClientWidth() - 2),
                std::max(captionHeight, ClientHeight() - 2));
}
