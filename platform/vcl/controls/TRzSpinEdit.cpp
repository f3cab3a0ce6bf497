/*
 * Wraps a toolkit spin box, and the fields are its state. User changes come back through
 * valueChanged into SetValue, which clamps and stores the value and fires OnChange. Apply then
 * pushes the fields to the widget with applying_ set, so the signals the widget raises during that
 * push are not taken as user edits.
 */
#include "vcl/controls/TRzSpinEdit.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"

#include <QSpinBox>

#include <algorithm>

namespace
{
// Page up and down step by the page size; the toolkit's spin box steps ten single steps.
class SpinWidget : public QSpinBox
{
public:
    explicit SpinWidget(TRzSpinEdit* prmEdit) : edit_(prmEdit) {}

    void stepBy(int prmSteps) override
    {
        // Page up and down arrive as ten single steps and become one page instead: with PageSize
        // 25 and value 40, page up gives 65. Other step counts use the toolkit's stepping by
        // Increment.
        if (prmSteps == 10 || prmSteps == -10)
        {
            setValue(value() + (prmSteps / 10) * edit_->PageSize());
            return;
        }
        QSpinBox::stepBy(prmSteps);
    }

private:
    TRzSpinEdit* edit_;
};

QSpinBox* Spin(const TRzSpinEdit& prmEdit)
{
    return static_cast<QSpinBox*>(prmEdit.Impl().Widget.data());
}
} // namespace

TRzSpinEdit::TRzSpinEdit(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new SpinWidget(this)))
{
    Impl().ClicksFromWidget = true;
    QSpinBox* spin = Spin(*this);
    QObject::connect(spin, &QSpinBox::valueChanged, spin,
                     [this](int prmValue)
                     {
                         if (!applying_)
                         {
                             VclDispatch([&] { SetValue(prmValue); });
                         }
                     });
    SetBounds(0, 0, 47, 21);
    Apply();
}

void TRzSpinEdit::SetMin(int prmMin)
{
    min_ = prmMin;
    max_ = std::max(max_, min_);
    // SetValue clamps the value into the new range and fires OnChange when that moves it.
    SetValue(value_);
    Apply();
}

void TRzSpinEdit::SetMax(int prmMax)
{
    max_ = prmMax;
    min_ = std::min(min_, max_);
    SetValue(value_);
    Apply();
}

void TRzSpinEdit::SetValue(int prmValue)
{
    const int value = std::clamp(prmValue, min_, max_);
    // An unchanged value still runs Apply, so the widget shows value_ again, and OnChange does not
    // fire.
    if (value == value_)
    {
        Apply();
        return;
    }
    value_ = value;
    Apply();
    if (OnChange)
    {
        OnChange(this);
    }
}

void TRzSpinEdit::SetIncrement(int prmIncrement)
{
    increment_ = std::max(1, prmIncrement);
    Apply();
}

void TRzSpinEdit::SetPageSize(int prmPageSize)
{
    // PageSize is read only when paging, so nothing is pushed to the widget.
    pageSize_ = std::max(1, prmPageSize);
}

void TRzSpinEdit::Apply()
{
    QSpinBox* spin = Spin(*this);
    applying_ = true;
    spin->setRange(min_, max_);
    spin->setSingleStep(increment_);
    spin->setValue(value_);
    applying_ = false;
}
