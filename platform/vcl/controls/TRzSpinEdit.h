#pragma once
// A spin edit: a whole number between Min and Max, stepped by Increment with the arrows and by
// PageSize with page up and down. OnChange fires for every change of the value.
#include "vcl/controls/TWinControl.h"

class TRzSpinEdit : public TWinControl
{
    VCL_CLASS(TRzSpinEdit, TWinControl)

    explicit TRzSpinEdit(TComponent* prmOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int Increment() const { return increment_; }
    int PageSize() const { return pageSize_; }
    void SetMin(int prmMin);
    void SetMax(int prmMax);
    // Kept between Min and Max.
    void SetValue(int prmValue);
    void SetIncrement(int prmIncrement);
    void SetPageSize(int prmPageSize);

    TNotifyEvent OnChange;

private:
    void Apply();

    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    int increment_ = 1;
    int pageSize_ = 10;
    bool applying_ = false;
};
