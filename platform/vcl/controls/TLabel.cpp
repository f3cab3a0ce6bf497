/*
 * Shows a label's caption in a plain-text toolkit label. Each setter for text, wrapping, alignment
 * or layout stores its value and reruns Adjust. Adjust rewrites the shown text and alignment and,
 * with AutoSize, the bounds. Transparent only switches background filling on or off.
 */
#include "vcl/controls/TLabel.h"

#include "vcl/controls/QtControls.h"

#include <QLabel>

namespace
{
QLabel* LabelWidget(const TLabel& prmLabel)
{
    return static_cast<QLabel*>(prmLabel.Impl().Widget.data());
}
} // namespace

TLabel::TLabel(TComponent* prmOwner) : TGraphicControl(prmOwner, MakeControlImpl(new QLabel))
{
    // The background is filled at first, so the label stays opaque until SetTransparent turns
    // filling off.
    LabelWidget(*this)->setAutoFillBackground(true);
    // Plain text keeps a caption that looks like markup from being read as rich text.
    LabelWidget(*this)->setTextFormat(Qt::PlainText);
    SetBounds(0, 0, 65, 13);
    // Adjust runs once so that AutoSize, on by default, sizes the label to its initial caption.
    Adjust();
}

void TLabel::SetAutoSize(bool prmAutoSize)
{
    autoSize_ = prmAutoSize;
    Adjust();
}

void TLabel::SetWordWrap(bool prmWordWrap)
{
    wordWrap_ = prmWordWrap;
    Adjust();
}

void TLabel::SetAlignment(TAlignment prmAlignment)
{
    alignment_ = prmAlignment;
    Adjust();
}

void TLabel::SetLayout(TTextLayout prmLayout)
{
    layout_ = prmLayout;
    Adjust();
}

void TLabel::SetTransparent(bool prmTransparent)
{
    transparent_ = prmTransparent;
    LabelWidget(*this)->setAutoFillBackground(!prmTransparent);
}

void TLabel::CaptionChanged()
{
    Adjust();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    Adjust();
}

void TLabel::Adjust()
{
    QLabel* label = LabelWidget(*this);
    // The toolkit's accelerator mark is the same "&", but a plain label shows it: take it out.
    QString text = QString::fromStdWString(Caption());
    // Doubled ampersands are parked on a control character while single ones are removed, then
    // restored as one: "Save && E&xit" shows as "Save & Exit".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    label->setText(text);
    label->setWordWrap(wordWrap_);
    // Any alignment other than left or right justify centres the text.
    Qt::Alignment flags = alignment_ == taLeftJustify    ? Qt::AlignLeft
                          : alignment_ == taRightJustify ? Qt::AlignRight
                                                         : Qt::AlignHCenter;
    flags |= layout_ == tlTop ? Qt::AlignTop : layout_ == tlCenter ? Qt::AlignVCenter : Qt::AlignBottom;
    label->setAlignment(flags);
    if (autoSize_)
    {
        // With word wrap the width stays and the height follows the text at that width; without
        // it, both come from the label's size hint.
        const QSize hint = wordWrap_ ? QSize(Width(), label->heightForWidth(Width())) : label->sizeHint();
        SetBounds(Left(), Top(), hint.width(), hint.height());
    }
}
