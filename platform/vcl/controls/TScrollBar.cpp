#include "vcl/controls/TScrollBar.h"

#include "vcl/controls/QtControls.h"
#include "vcl/forms/TApplication.h"

#include <QScrollBar>

#include <algorithm>

namespace
{
TScrollCode CodeFromAction(int prmAction)
{
    switch (prmAction)
    {
    case QAbstractSlider::SliderSingleStepSub:
        return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return scLineDown;
    case QAbstractSlider::SliderPageStepSub:
        return scPageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return scPageDown;
    case QAbstractSlider::SliderToMinimum:
        return scTop;
    case QAbstractSlider::SliderToMaximum:
        return scBottom;
    case QAbstractSlider::SliderMove:
        return scTrack;
    default:
        return scPosition;
    }
}

QScrollBar* Bar(const TScrollBar& prmBar)
{
    return static_cast<QScrollBar*>(prmBar.Impl().Widget.data());
}
} // namespace

TScrollBar::TScrollBar(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new QScrollBar(Qt::Horizontal)))
{
    Impl().ClicksFromWidget = true;
    QScrollBar* bar = Bar(*this);
    QObject::connect(bar, &QAbstractSlider::actionTriggered,
                     [this, bar](int prmAction)
                     {
                         if (prmAction == QAbstractSlider::SliderNoAction)
                         {
                             return;
                         }
                         const int wanted = bar->sliderPosition();
                         VclDispatch([&] { UserScroll(CodeFromAction(prmAction), wanted); });
                         bar->setSliderPosition(position_);
                     });
    SetBounds(0, 0, 121, 16);
    Apply();
}

void TScrollBar::SetKind(TScrollBarKind prmKind)
{
    kind_ = prmKind;
    Bar(*this)->setOrientation(prmKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    if ((prmKind == sbVertical) != (Height() > Width()))
    {
        SetBounds(Left(), Top(), Height(), Width());
    }
}

void TScrollBar::SetMin(int prmMin)
{
    SetParams(position_, prmMin, max_);
}

void TScrollBar::SetMax(int prmMax)
{
    SetParams(position_, min_, prmMax);
}

void TScrollBar::SetPageSize(int prmPageSize)
{
    pageSize_ = std::max(0, prmPageSize);
    Apply();
}

void TScrollBar::SetPosition(int prmPosition)
{
    SetParams(prmPosition, min_, max_);
}

void TScrollBar::SetParams(int prmPosition, int prmMin, int prmMax)
{
    min_ = prmMin;
    max_ = std::max(prmMin, prmMax);
    position_ = std::clamp(prmPosition, min_, max_);
    Apply();
}

void TScrollBar::UserScroll(TScrollCode prmCode, int prmPosition)
{
    int position = prmPosition;
    if (OnScroll)
    {
        OnScroll(this, prmCode, position);
    }
    position_ = std::clamp(position, min_, max_);
    Apply();
}

void TScrollBar::Apply()
{
    QScrollBar* bar = Bar(*this);
    const QSignalBlocker blocker(bar);
    // The toolkit's range ends where the last page starts.
    bar->setRange(min_, std::max(min_, max_ - std::max(1, pageSize_) + 1));
    bar->setPageStep(std::max(1, pageSize_));
    bar->setValue(position_);
}
