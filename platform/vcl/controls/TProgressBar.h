#pragma once
// A progress bar: Position between Min and Max, drawn without a percentage text.
#include "vcl/controls/TWinControl.h"

class TProgressBar : public TWinControl
{
    VCL_CLASS(TProgressBar, TWinControl)

    explicit TProgressBar(TComponent* prmOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int prmMin);
    void SetMax(int prmMax);
    // Kept within Min and Max.
    void SetPosition(int prmPosition);
    void StepBy(int prmDelta) { SetPosition(position_ + prmDelta); }

private:
    void Apply();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
