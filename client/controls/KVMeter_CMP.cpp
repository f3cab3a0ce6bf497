/*
 * Keeps a meter value apart from the inherited bar so that it can pass Max, and switches the bar
 * and text colours each time the value is set.
 */
#include "controls/KVMeter_CMP.h"

#include <algorithm>

namespace
{
constexpr TColor WithinCapacityBar = 0x00FF00;
constexpr TColor OverCapacityBar = 0x0000FF;
} // namespace

void TKVMeter::SetValue(int prmValue)
{
    if (prmValue == value_)
    {
        return;
    }
    value_ = std::max(prmValue, Min());
    SetMeterValue(prmValue);
    // Coloured here, where the value changes: a paint changes nothing of the meter.
    const bool over = Percent() > 100;
    const TColor bar = over ? OverCapacityBar : WithinCapacityBar;
    const TColor text = over ? clWhite : clBlack;
    if (BarColor() != bar)
    {
        SetBarColor(bar);
    }
    if (Font().Color != text)
    {
        SetFontColor(text);
    }
    Refresh();
}

int TKVMeter::Percent()
{
    // Truncated percentage of the Min to Max range, or 0 when the range is empty. Example: Min 0,
    // Max 100 and value 150 gives 150, which turns the bar red.
    return Max() > Min() ? (value_ - Min()) * 100 / (Max() - Min()) : 0;
}
