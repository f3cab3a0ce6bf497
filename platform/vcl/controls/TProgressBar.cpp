/*
 * Mirrors Min, Max and Position onto a toolkit progress bar. Each setter updates the fields, then
 * Apply re-clamps Position and pushes the range and the value to the widget.
 */
#include "vcl/controls/TProgressBar.h"

#include "vcl/controls/QtControls.h"

#include <QProgressBar>

#include <algorithm>

TProgressBar::TProgressBar(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QProgressBar))
{
    static_cast<QProgressBar*>(Impl().Widget.data())->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
    Apply();
}

void TProgressBar::SetMin(int prmMin)
{
    min_ = prmMin;
    // Max is raised to Min so the range never inverts: SetMin(150) with Max 100 gives 150..150.
    max_ = std::max(max_, min_);
    Apply();
}

void TProgressBar::SetMax(int prmMax)
{
    max_ = prmMax;
    min_ = std::min(min_, max_);
    Apply();
}

void TProgressBar::SetPosition(int prmPosition)
{
    position_ = std::clamp(prmPosition, min_, max_);
    Apply();
}

void TProgressBar::Apply()
{
    // Re-clamped because a changed Min or Max can leave Position outside the range.
    position_ = std::clamp(position_, min_, max_);
    auto* bar = static_cast<QProgressBar*>(Impl().Widget.data());
    bar->setRange(min_, max_);
    bar->setValue(position_);
}
