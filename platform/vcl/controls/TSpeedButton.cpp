#include "vcl/controls/TSpeedButton.h"

#include "vcl/controls/QtControls.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/QtGraphics.h"

#include <QPixmap>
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
    numGlyphs_ = prmCount < 1 ? 1 : prmCount;
    ShowGlyph();
}

void TSpeedButton::SetDown(bool prmDown)
{
    down_ = prmDown;
    QToolButton* button = ButtonWidget(*this);
    button->setCheckable(GroupIndex != 0 || prmDown);
    button->setChecked(prmDown);
}

void TSpeedButton::Click()
{
    if (GroupIndex != 0)
    {
        SetDown(AllowAllUp ? !down_ : true);
    }
    TGraphicControl::Click();
}

void TSpeedButton::SetEnabled(bool prmEnabled)
{
    TGraphicControl::SetEnabled(prmEnabled);
    ShowGlyph();
}

void TSpeedButton::ShowGlyph()
{
    QToolButton* button = ButtonWidget(*this);
    if (glyph_->Empty())
    {
        button->setIcon(QIcon());
        return;
    }
    // The strip holds NumGlyphs images side by side: the first for up, the second for disabled.
    const QImage& strip = BitmapImage(*glyph_);
    const int width = strip.width() / numGlyphs_;
    const int index = !Enabled() && numGlyphs_ > 1 ? 1 : 0;
    QImage image = strip.copy(index * width, 0, width, strip.height());
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    if (numGlyphs_ > 1)
    {
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Disabled); // the strip's own disabled image
    }
    button->setIcon(icon);
    button->setIconSize(QSize(width, strip.height()));
}
