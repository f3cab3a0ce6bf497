/*
 * Turns colour and cursor values into the names the test agent shows, by a linear search of two
 * constant tables of value and name pairs. A value found in neither table falls back to text of
 * its number: hexadecimal after "$" for a colour, decimal for a cursor.
 */
#include "vcl/typinfo/ColorNames.h"

#include "vcl/rtl/NumberText.h"

namespace
{
// One table entry; Name points at a string literal, so both tables are built at compile time and
// need no construction when the program starts.
struct TNamedValue
{
    int Value;
    const wchar_t* Name;
};

// Should two entries share a value, the earlier entry's name is the one shown, because NameOf
// stops at the first match.
constexpr TNamedValue kColors[] = {
    {clBlack, L"clBlack"},
    {clMaroon, L"clMaroon"},
    {clGreen, L"clGreen"},
    {clOlive, L"clOlive"},
    {clNavy, L"clNavy"},
    {clPurple, L"clPurple"},
    {clTeal, L"clTeal"},
    {clGray, L"clGray"},
    {clSilver, L"clSilver"},
    {clRed, L"clRed"},
    {clLime, L"clLime"},
    {clYellow, L"clYellow"},
    {clBlue, L"clBlue"},
    {clFuchsia, L"clFuchsia"},
    {clAqua, L"clAqua"},
    {clWhite, L"clWhite"},
    {clMoneyGreen, L"clMoneyGreen"},
    {clSkyBlue, L"clSkyBlue"},
    {clCream, L"clCream"},
    {clMedGray, L"clMedGray"},
    {clNone, L"clNone"},
    {clDefault, L"clDefault"},
    {clScrollBar, L"clScrollBar"},
    {clBackground, L"clBackground"},
    {clActiveCaption, L"clActiveCaption"},
    {clInactiveCaption, L"clInactiveCaption"},
    {clMenu, L"clMenu"},
    {clWindow, L"clWindow"},
    {clWindowFrame, L"clWindowFrame"},
    {clMenuText, L"clMenuText"},
    {clWindowText, L"clWindowText"},
    {clCaptionText, L"clCaptionText"},
    {clActiveBorder, L"clActiveBorder"},
    {clInactiveBorder, L"clInactiveBorder"},
    {clAppWorkSpace, L"clAppWorkSpace"},
    {clHighlight, L"clHighlight"},
    {clHighlightText, L"clHighlightText"},
    {clBtnFace, L"clBtnFace"},
    {clBtnShadow, L"clBtnShadow"},
    {clGrayText, L"clGrayText"},
    {clBtnText, L"clBtnText"},
    {clInactiveCaptionText, L"clInactiveCaptionText"},
    {clBtnHighlight, L"clBtnHighlight"},
    {cl3DDkShadow, L"cl3DDkShadow"},
    {cl3DLight, L"cl3DLight"},
    {clInfoText, L"clInfoText"},
    {clInfoBk, L"clInfoBk"},
};

constexpr TNamedValue kCursors[] = {
    {crDefault, L"crDefault"}, {crNone, L"crNone"},           {crArrow, L"crArrow"},
    {crCross, L"crCross"},     {crIBeam, L"crIBeam"},         {crSizeNS, L"crSizeNS"},
    {crSizeWE, L"crSizeWE"},   {crHourGlass, L"crHourGlass"}, {crDrag, L"crDrag"},
    {crNoDrop, L"crNoDrop"},   {crHSplit, L"crHSplit"},       {crVSplit, L"crVSplit"},
    {crHelp, L"crHelp"},       {crHandPoint, L"crHandPoint"},
};

// N is deduced from the array, so the scan always covers the whole table as entries are added; the
// cost grows with the table's length.
template <std::size_t N> const wchar_t* NameOf(const TNamedValue (&prmTable)[N], int prmValue)
{
    for (const TNamedValue& entry : prmTable)
    {
        if (entry.Value == prmValue)
        {
            return entry.Name;
        }
    }
    // Not found: callers must check for nullptr and choose their own fallback text.
    return nullptr;
}
} // namespace

String ColorToString(TColor prmColor)
{
    const wchar_t* name = NameOf(kColors, static_cast<int>(prmColor));
    // The cast to a 32-bit signed value fixes the width handed to IntToHex, so an unnamed colour
    // keeps the eight digits the header describes, for example a value of 0x00123456 reads
    // "$00123456".
    return name != nullptr ? String(name) : L"$" + IntToHex(static_cast<std::int32_t>(prmColor), 8);
}

String CursorToString(TCursor prmCursor)
{
    const wchar_t* name = NameOf(kCursors, prmCursor);
    // An unnamed cursor reads as its plain decimal number, for example 42 reads "42".
    return name != nullptr ? String(name) : IntToStr(prmCursor);
}
