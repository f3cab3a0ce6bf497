#pragma once
// An edit for a number: it accepts digits, one decimal separator and a leading minus sign, and
// shows Value through DisplayFormat (FormatFloat's patterns) with the display settings. Text that
// does not read as a number gives the value 0.
#include "vcl/controls/TEdit.h"

class TRzNumericEdit : public TEdit
{
    VCL_CLASS(TRzNumericEdit, TEdit)

    explicit TRzNumericEdit(TComponent* prmOwner);

    double Value() const;
    void SetValue(double prmValue);
    String DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& prmFormat);

private:
    String displayFormat_ = L",0;(,0)";
};
