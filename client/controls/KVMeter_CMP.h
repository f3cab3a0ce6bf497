#pragma once
// A capacity meter that keeps its own value, which may pass Max: up to 100 % it shows a green bar
// with black text, above it a red bar with white text (coloured when the value is set).
#include "vcl/controls/TRzMeter.h"

class TKVMeter : public TRzMeter
{
    VCL_CLASS(TKVMeter, TRzMeter)

    explicit TKVMeter(TComponent* prmOwner) : TRzMeter(prmOwner) {}

    int Value() const { return value_; }
    // Keeps max(value, Min); the inherited meter holds at most Max.
    void SetValue(int prmValue);

protected:
    int Percent() override;

private:
    int value_ = 0;
};
