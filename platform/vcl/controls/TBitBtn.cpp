/*
 * Shows the glyph bitmap as the push button's icon, cut into NumGlyphs images by GlyphIcon, and
 * maps the tab-stop flag to the widget's focus policy.
 */
#include "vcl/controls/TBitBtn.h"

#include "vcl/controls/GlyphIcon.h"
#include "vcl/controls/QtControls.h"

#include <QPushButton>

TBitBtn::TBitBtn(TComponent* prmOwner) : TButton(prmOwner), glyph_(std::make_unique<TBitmap>()) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::GlyphChanged()
{
    QSize size;
    auto* button = static_cast<QPushButton*>(ControlWidget(*this));
    button->setIcon(GlyphIcon(*glyph_, numGlyphs_, &size));
    // An invalid size keeps the icon size that was there before.
    if (size.isValid())
    {
        button->setIconSize(size);
    }
}

void TBitBtn::SetNumGlyphs(int prmCount)
{
    // A count below 1 becomes 1; for example 0 or -3 gives 1.
    numGlyphs_ = prmCount < 1 ? 1 : prmCount;
    GlyphChanged();
}

void TBitBtn::SetTabStop(bool prmTabStop)
{
    tabStop_ = prmTabStop;
    // Without a tab stop the button still takes focus on a click, but not from Tab.
    ControlWidget(*this)->setFocusPolicy(prmTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}
