/*
 * Maps a tool button onto a `QToolButton` without focus, whose icon comes from a strip of
 * `numGlyphs_` images in `glyph_`. Changes to the glyph, the caption and the layout all end in
 * `UpdateStyle`, which picks text, icon or both and the side the icon stands on. The widget's
 * click goes through `Click`, which updates the down state for grouped buttons before the base
 * click.
 */
#include "vcl/controls/TSpeedButton.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/GlyphIcon.h"
#include "vcl/controls/QtControls.h"

#include <QToolButton>

namespace
{
QToolButton* ButtonWidget(const TSpeedButton& prmButton)
{
    return static_cast<QToolButton*>(prmButton.Impl().Widget.data());
}
} // namespace

TSpeedButton::TSpeedButton(TComponent* prmOwner)
    : TGraphicControl(prmOwner, MakeControlImpl(new QToolButton)), glyph_(std::make_unique<TBitmap>())
{
    // Clicks come from the widget's `clicked` signal, which is connected below.
    Impl().ClicksFromWidget = true;
    QToolButton* button = ButtonWidget(*this);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, button, [this] { VclDispatch([this] { Click(); }); });
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetFlat(bool prmFlat)
{
    flat_ = prmFlat;
    ButtonWidget(*this)->setAutoRaise(prmFlat);
}

void TSpeedButton::GlyphChanged()
{
    ShowGlyph();
}

void TSpeedButton::SetNumGlyphs(int prmCount)
{
    // Counts below 1 become 1.
    numGlyphs_ = prmCount < 1 ? 1 : prmCount;
    ShowGlyph();
}

void TSpeedButton::SetDown(bool prmDown)
{
    down_ = prmDown;
    QToolButton* button = ButtonWidget(*this);
    // The widget becomes checkable inside a group or while down, so that the down state can show.
    button->setCheckable(GroupIndex != 0 || prmDown);
    button->setChecked(prmDown);
}

void TSpeedButton::Click()
{
    if (GroupIndex != 0)
    {
        // Inside a group, a click either keeps the button down or, with `AllowAllUp`, toggles it.
        // The down state is set before the base click runs.
        SetDown(AllowAllUp ? !down_ : true);
    }
    TGraphicControl::Click();
}

void TSpeedButton::SetLayout(TButtonLayout prmLayout)
{
    layout_ = prmLayout;
    UpdateStyle();
}

void TSpeedButton::CaptionChanged()
{
    ButtonWidget(*this)->setText(QString::fromStdWString(Caption()));
    UpdateStyle();
}

void TSpeedButton::ShowGlyph()
{
    QSize size;
    QToolButton* button = ButtonWidget(*this);
    button->setIcon(GlyphIcon(*glyph_, numGlyphs_, &size));
    // The icon size is taken from the strip only when `GlyphIcon` reports a valid size.
    if (size.isValid())
    {
        button->setIconSize(size);
    }
    UpdateStyle();
}

void TSpeedButton::UpdateStyle()
{
    QToolButton* button = ButtonWidget(*this);
    // Style choice: both caption and glyph give text beside icon; only a caption gives text only;
    // otherwise the button is icon only, even when it is empty.
    const bool text = !Caption().empty();
    const bool glyph = !glyph_->Empty();
    if (text && glyph)
    {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The toolkit puts the icon first in reading order: a right-to-left button puts it right.
        button->setLayoutDirection(layout_ == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
    }
    else
    {
        button->setToolButtonStyle(text ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        button->setLayoutDirection(Qt::LeftToRight);
    }
}
