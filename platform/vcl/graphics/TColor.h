#pragma once
// Colours in the platform's order $00BBGGRR. System colours are fixed values of the classic
// scheme, so pictures and stored values mean the same on every desktop.
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGB(int prmRed, int prmGreen, int prmBlue)
{
    return static_cast<TColor>((prmRed & 0xFF) | ((prmGreen & 0xFF) << 8) | ((prmBlue & 0xFF) << 16));
}
constexpr int GetRValue(TColor prmColor)
{
    return prmColor & 0xFF;
}
constexpr int GetGValue(TColor prmColor)
{
    return (prmColor >> 8) & 0xFF;
}
constexpr int GetBValue(TColor prmColor)
{
    return (prmColor >> 16) & 0xFF;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours.
constexpr TColor clScrollBar = 0xC0C0C0;
constexpr TColor clBackground = 0x808000;
constexpr TColor clActiveCaption = 0x800000;
constexpr TColor clInactiveCaption = 0x808080;
constexpr TColor clMenu = 0xC0C0C0;
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowFrame = 0x000000;
constexpr TColor clMenuText = 0x000000;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clCaptionText = 0xFFFFFF;
constexpr TColor clActiveBorder = 0xC0C0C0;
constexpr TColor clInactiveBorder = 0xC0C0C0;
constexpr TColor clAppWorkSpace = 0x808080;
constexpr TColor clHighlight = 0x800000;
constexpr TColor clHighlightText = 0xFFFFFF;
constexpr TColor clBtnFace = 0xC0C0C0;
constexpr TColor clBtnShadow = 0x808080;
constexpr TColor clGrayText = 0x808080;
constexpr TColor clBtnText = 0x000000;
constexpr TColor clInactiveCaptionText = 0xC0C0C0;
constexpr TColor clBtnHighlight = 0xFFFFFF;
constexpr TColor cl3DDkShadow = 0x000000;
constexpr TColor cl3DLight = 0xC0C0C0;
constexpr TColor clInfoText = 0x000000;
constexpr TColor clInfoBk = 0xE1FFFF;
