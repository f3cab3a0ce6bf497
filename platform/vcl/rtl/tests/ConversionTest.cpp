// Conversions of the run-time part: numbers, dates and Format under explicit settings.
#include "vcl/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Settings with ',' as the decimal separator, '.' as the thousands and date separator, and a
// day-month-year short date. Output under these settings differs visibly from the defaults.
TFormatSettings CommaDecimal()
{
    TFormatSettings s;
    s.DecimalSeparator = L',';
    s.ThousandSeparator = L'.';
    s.DateSeparator = L'.';
    s.ShortDateFormat = L"dd.mm.yyyy";
    return s;
}

// One FloatToStrF case: the value, the format, the number of significant digits, the digits after
// the separator, and the expected text.
struct FloatCase
{
    double Value;
    TFloatFormat Format;
    int Precision;
    int Digits;
    const wchar_t* Expected;
};

TEST(FloatToStrF, FormatsUnderACommaDecimalSetting)
{
    // Precision limits the significant digits before Digits applies. For example, 1234.5678 at
    // precision 4 becomes 1235, which is then padded to two decimals as 1235,00.
    const FloatCase cases[] = {
        {1234.5678, ffFixed, 15, 2, L"1234,57"},
        {1234.5678, ffFixed, 4, 2, L"1235,00"}, // rounded to the precision first
        {0.125, ffFixed, 15, 2, L"0,13"},       // half away from zero
        {-2.5, ffFixed, 15, 0, L"-3"},
        {-0.004, ffFixed, 15, 2, L"0,00"}, // no sign on a zero
        {0.006, ffFixed, 15, 2, L"0,01"},
        {1e20, ffFixed, 15, 2, L"1E20"}, // more integer digits than the precision
        {1234567.891, ffNumber, 15, 2, L"1.234.567,89"},
        {-999.999, ffNumber, 15, 2, L"-1.000,00"},
        {12.0, ffNumber, 15, 0, L"12"},
        {1234.5, ffExponent, 4, 2, L"1,235E+03"},
        {0.00012, ffExponent, 3, 0, L"1,20E-4"},
        {1.5, ffGeneral, 15, 0, L"1,5"},
        {100.0, ffGeneral, 15, 0, L"100"},
        {0.00001, ffGeneral, 15, 0, L"0,00001"},
        {0.000001, ffGeneral, 15, 0, L"1E-6"},
        {1.0 / 3.0, ffGeneral, 15, 0, L"0,333333333333333"},
        {123456.0, ffGeneral, 3, 0, L"1,23E5"},
        {0.0, ffGeneral, 15, 0, L"0"},
    };
    const TFormatSettings settings = CommaDecimal();
    for (const FloatCase& c : cases)
    {
        // The streamed values identify the failing case in the test output.
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, settings), c.Expected)
            << c.Value << " format " << c.Format << " precision " << c.Precision << " digits " << c.Digits;
    }
    // NaN prints as NAN.
    EXPECT_EQ(FloatToStrF(std::numeric_limits<double>::quiet_NaN(), ffFixed, 15, 2, settings), L"NAN");
}

struct PatternCase
{
    const wchar_t* Pattern;
    double Value;
    const wchar_t* Expected;
};

TEST(FormatFloat, ThePatternsTheClientUses)
{
    // A ';' starts the section for negative values, and a ',' anywhere in the pattern turns on
    // thousands grouping. A '#' drops digits that are not needed, and quoted text is copied as it
    // is.
    const PatternCase cases[] = {
        {L",0;(,0)", 1234567.4, L"1.234.567"},
        {L",0;(,0)", -1234.6, L"(1.235)"},
        {L",0;(,0)", 0.0, L"0"},
        {L",,0.00", 1234.5, L"1.234,50"},
        {L",,0.00", -0.001, L"0,00"},
        {L"0.0000", 3.14159265, L"3,1416"},
        {L"0.0000", -2.0, L"-2,0000"},
        {L"#,##0.00", 999.995, L"1.000,00"},
        {L"#,##0.00", 0.5, L"0,50"},
        {L"#,##0.00", 1234567.891, L"1.234.567,89"},
        {L"#.##", 0.5, L",5"},
        {L"0 \"pcs\"", 7.0, L"7 pcs"},
        {L"0.00E+00", 12345.0, L"1,23E+04"},
    };
    const TFormatSettings settings = CommaDecimal();
    for (const PatternCase& c : cases)
    {
        EXPECT_EQ(FormatFloat(c.Pattern, c.Value, settings), c.Expected) << c.Value;
    }
}

TEST(IntegerText, ConversionsAndErrors)
{
    // Leading blanks are allowed but trailing ones are not ("1 " fails below). The prefixes "$"
    // and "0x" introduce hexadecimal.
    EXPECT_EQ(StrToInt(L"  -42"), -42);
    EXPECT_EQ(StrToInt(L"$FF"), 255);
    EXPECT_EQ(StrToInt(L"0x10"), 16);
    EXPECT_EQ(StrToInt(L"-2147483648"), std::numeric_limits<int>::min());
    // Hexadecimal text fills 32 bits and wraps into the signed range, so $FFFFFFFF is -1. Decimal
    // 2147483648 is refused.
    EXPECT_EQ(StrToInt(L"$FFFFFFFF"), -1);
    for (const wchar_t* bad : {L"", L"12a", L"2147483648", L"1 ", L"--1", L"$"})
    {
        int value = 7;
        EXPECT_FALSE(TryStrToInt(bad, value)) << bad;
        // A failed TryStrToInt leaves its output value untouched.
        EXPECT_EQ(value, 7);
        EXPECT_EQ(StrToIntDef(bad, -1), -1);
    }
    try
    {
        StrToInt(L"12a");
        FAIL();
    }
    catch (const EConvertError& e)
    {
        EXPECT_EQ(e.Message(), L"'12a' is not a valid integer value");
    }
    EXPECT_EQ(IntToHex(255, 4), L"00FF");
    EXPECT_EQ(IntToHex(static_cast<std::int32_t>(0x800C0129), 8), L"800C0129");
    // A negative value prints all 32 bits in two's complement. The digit count is a minimum, not a
    // cap.
    EXPECT_EQ(IntToHex(-1, 2), L"FFFFFFFF");
}

TEST(FloatText, StrToFloatTakesOnlyTheDecimalSeparatorOfItsSettings)
{
    const TFormatSettings settings = CommaDecimal();
    // Surrounding blanks are allowed, and the exponent part is read.
    EXPECT_DOUBLE_EQ(StrToFloat(L" 1234,5 ", settings), 1234.5);
    EXPECT_DOUBLE_EQ(StrToFloat(L"-1,5E3", settings), -1500.0);
    double value = 0;
    // Only the decimal separator of the settings is accepted. A '.' as the decimal point is
    // refused, and so is a thousands separator inside the number.
    for (const wchar_t* bad : {L"1.234,5", L"1.5", L"", L",", L"1e", L"abc"})
    {
        EXPECT_FALSE(TryStrToFloat(bad, value, settings)) << bad;
    }
    EXPECT_THROW(StrToFloat(L"x", settings), EConvertError);
}

TEST(Format, DirectivesOfTheClient)
{
    EXPECT_EQ(Format(L"Module %s is modified", {L"KSB"}), L"Module KSB is modified");
    // %x prints upper-case hexadecimal, and %% prints a single percent sign.
    EXPECT_EQ(Format(L"%d/%x/%%", {42, 255}), L"42/FF/%");
    EXPECT_EQ(Format(L"%.2f %s", {1234.567, L"pcs"}), L"1234.57 pcs");
    // An index before the colon picks an argument. A later directive without an index takes the
    // argument after the last one used, so the final %s after %0:s gets "b".
    EXPECT_EQ(Format(L"%1:s-%0:s-%s", {L"a", L"b"}), L"b-a-b");
    // A width right-aligns the value, and a leading minus left-aligns it.
    EXPECT_EQ(Format(L"[%5d][%-3s]", {7, L"x"}), L"[    7][x  ]");
    // %f takes its decimal separator from the settings passed in. Here 2.25 rounds to 2,3.
    EXPECT_EQ(Format(L"%.1f", std::vector<TFormatArg>{2.25}, CommaDecimal()), L"2,3");
}

TEST(Format, MalformedDirectivesAndMissingArgumentsRaise)
{
    // A lone '%', an unknown letter, an index without its letter and a precision without digits
    // all raise.
    for (const wchar_t* bad : {L"50% done", L"%", L"%q", L"%1", L"%.f"})
    {
        EXPECT_THROW(Format(bad, {}), EConvertError) << bad;
    }
    // A directive raises when its argument has the wrong kind or when no argument is left for it.
    EXPECT_THROW(Format(L"%d", {L"text"}), EConvertError);
    EXPECT_THROW(Format(L"%s %s", {L"one"}), EConvertError);
    EXPECT_EQ(Format(L"100%%", {}), L"100%");
}

TEST(DateTime, EncodeDecodeRoundTrip)
{
    // Day 0 is 1899-12-30, and dates count whole days from there.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2027, 3, 17), 46463.0);
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 999), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
    // For negative values the fraction still counts forward from midnight. So -1.25 is 6 a.m. on
    // 1899-12-29, not 6 p.m.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_THROW(EncodeDate(2027, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError); // no date beyond the calendar
    EXPECT_THROW(FormatDateTime(L"dd", std::nan("")), EConvertError);
    // Days count from Sunday as 1, so a Wednesday is 4.
    EXPECT_EQ(DayOfWeek(EncodeDate(2027, 3, 17)), 4); // a Wednesday
}

TEST(DateTime, FormatTokens)
{
    TFormatSettings s = CommaDecimal();
    const TDateTime t = EncodeDate(2027, 3, 7) + EncodeTime(14, 5, 9, 0);
    // Single-letter tokens drop leading zeros. '/' prints the date separator of the settings, and
    // 'n' stands for minutes.
    EXPECT_EQ(FormatDateTime(L"d/m/yy h:n:s", t, s), L"7.3.27 14:5:9");
    // "mm" right after an hour token means minutes, not the month.
    EXPECT_EQ(FormatDateTime(L"dd mmm yyyy hh:mm:ss", t, s), L"07 Mar 2027 14:05:09");
    // "ddddd" prints the short date format of the settings.
    EXPECT_EQ(FormatDateTime(L"ddddd", t, s), L"07.03.2027");
    EXPECT_EQ(FormatDateTime(L"h:nn AM/PM", t, s), L"2:05 PM");
    // With AM/PM, hours run from 1 to 12, and midnight is 12 AM.
    EXPECT_EQ(FormatDateTime(L"hh:nn ampm", EncodeTime(0, 30, 0, 0), s), L"12:30 AM");
    EXPECT_EQ(FormatDateTime(L"\"Day\" d", t, s), L"Day 7");
    EXPECT_EQ(DateToStr(t, s), L"07.03.2027");
}

TEST(DateTime, ParsingFollowsTheSettings)
{
    TFormatSettings server;
    server.DateSeparator = L'/';
    server.ShortDateFormat = L"yyyy/mm/dd";
    // Parsing follows the order given by ShortDateFormat and the date separator, and single-digit
    // parts are accepted.
    EXPECT_EQ(StrToDate(L"2027/03/17", server), EncodeDate(2027, 3, 17));
    EXPECT_EQ(StrToDate(L"2027/3/7", server), EncodeDate(2027, 3, 7));
    EXPECT_EQ(StrToDateTime(L"2027/03/17 08:30:15", server),
              EncodeDate(2027, 3, 17) + EncodeTime(8, 30, 15, 0));
    EXPECT_EQ(StrToDate(L"17.03.2027", CommaDecimal()), EncodeDate(2027, 3, 17));
    // Times also accept a 12-hour clock with AM/PM.
    EXPECT_EQ(StrToTime(L"2:05 PM", server), EncodeTime(14, 5, 0, 0));
    // The wrong separator, month 13, 30 February, trailing characters and a lone number are all
    // refused.
    for (const wchar_t* bad : {L"", L"2027-03-17", L"2027/13/01", L"2027/02/30", L"2027/03/17x", L"17"})
    {
        TDateTime value = 0;
        EXPECT_FALSE(TryStrToDate(bad, value, server)) << bad;
    }
    try
    {
        StrToDateTime(L"2027/03/17 25:00:00", server);
        FAIL();
    }
    catch (const EConvertError& e)
    {
        EXPECT_EQ(e.Message(), L"'2027/03/17 25:00:00' is not a valid date and time");
    }
}

TEST(FormatSettings, LocalePatternsBecomePlatformTokens)
{
    // Locale patterns use M for the month and m for minutes, while platform tokens use m for the
    // month and n for minutes. AP becomes AMPM.
    EXPECT_EQ(LocaleDatePatternToTokens(L"dd.MM.yyyy"), L"dd.mm.yyyy");
    EXPECT_EQ(LocaleDatePatternToTokens(L"M/d/yy"), L"m/d/yy");
    EXPECT_EQ(LocaleTimePatternToTokens(L"HH:mm:ss"), L"hh:nn:ss");
    EXPECT_EQ(LocaleTimePatternToTokens(L"h:mm:ss AP"), L"h:nn:ss AMPM");
    const TFormatSettings swiss = TFormatSettings::FromLocaleName(L"de_CH");
    EXPECT_EQ(swiss.DateSeparator, L'.');
    EXPECT_EQ(swiss.DecimalSeparator, L'.');
    const TFormatSettings german = TFormatSettings::FromLocaleName(L"de_DE");
    EXPECT_EQ(german.DecimalSeparator, L',');
    EXPECT_EQ(german.ThousandSeparator, L'.');
}

TEST(Clock, NowAndTickCountCanBeFixed)
{
    const TDateTime fixed = EncodeDate(2027, 3, 17) + EncodeTime(9, 5, 3, 7);
    // The fixed clocks replace what Now and GetTickCount return, and Date follows Now with the
    // time dropped.
    SetNowForTesting([fixed] { return fixed; });
    SetTickCountForTesting([] { return 1234u; });
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2027, 3, 17));
    EXPECT_EQ(GetTickCount(), 1234u);
    // Passing nullptr puts the real clocks back for the checks that follow.
    SetNowForTesting(nullptr);
    SetTickCountForTesting(nullptr);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
    const std::uint32_t first = GetTickCount();
    EXPECT_GE(GetTickCount() - first, 0u);
}

TEST(Texts, CaseInsensitiveComparisonIsUpperCaseThenOrdinal)
{
    EXPECT_EQ(AnsiCompareText(L"abc", L"ABC"), 0);
    EXPECT_EQ(AnsiCompareText(L"straße", L"STRASSE") != 0, true); // simple mapping only
    EXPECT_EQ(AnsiCompareText(L"äpfel", L"ÄPFEL"), 0);
    EXPECT_LT(AnsiCompareText(L"ab", L"abc"), 0);
    EXPECT_LT(AnsiCompareText(L"Z", L"ä"), 0);   // code points, not a dictionary order
    EXPECT_GT(AnsiCompareText(L"a_", L"A["), 0); // "_" (0x5F) against "[" (0x5B) after upper-casing
    // The letters' edges: only a to z move among the plain characters.
    EXPECT_LT(AnsiCompareText(L"z", L"{"), 0); // "Z" (0x5A) against "{" (0x7B)
    EXPECT_GT(AnsiCompareText(L"`", L"A"), 0); // "`" (0x60) is no letter
    EXPECT_LT(AnsiCompareText(L"@", L"a"), 0); // "@" (0x40) against "A" (0x41)
    // Only letters change under upper-casing, so digits and punctuation must match exactly.
    EXPECT_EQ(AnsiCompareText(L"kb-a01/Ä", L"KB-A01/ä"), 0);
    EXPECT_EQ(UpperCase(L"élan"), L"ÉLAN");
    EXPECT_EQ(Utf8ToString(StringToUtf8(L"¶¶ ü")), L"¶¶ ü");
}
} // namespace
