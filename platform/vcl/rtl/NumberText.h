#pragma once
// Integer and floating-point texts. Conversions never depend on the C library's locale: the
// separators come from a TFormatSettings, the display one unless one is given.
#include "vcl/rtl/FormatSettings.h"

#include <cstdint>

enum TFloatFormat
{
    ffGeneral,
    ffExponent,
    ffFixed,
    ffNumber
};

String IntToStr(std::int64_t prmValue);
// Upper-case digits, at least prmDigits of them; a negative value shows its two's complement.
String IntToHex(std::int32_t prmValue, int prmDigits);
String IntToHex(std::int64_t prmValue, int prmDigits);

// Leading blanks, a sign, and "$" or "0x" for hexadecimal are accepted; nothing may follow.
// StrToInt raises EConvertError for any other text and for values outside 32 bits.
int StrToInt(const String& prmText);
int StrToIntDef(const String& prmText, int prmDefault);
bool TryStrToInt(const String& prmText, int& prmValue);
std::int64_t StrToInt64(const String& prmText);
bool TryStrToInt64(const String& prmText, std::int64_t& prmValue);

// Blanks around the number, a sign, digits with the decimal separator, an exponent. No thousands
// separators. StrToFloat raises EConvertError otherwise.
double StrToFloat(const String& prmText);
double StrToFloat(const String& prmText, const TFormatSettings& prmSettings);
bool TryStrToFloat(const String& prmText, double& prmValue, const TFormatSettings& prmSettings);

// Precision is the count of significant digits (1 to 18). Digits: the decimals of ffFixed and
// ffNumber, the minimum exponent digits (0 to 4) of ffGeneral and ffExponent.
String FloatToStrF(double prmValue, TFloatFormat prmFormat, int prmPrecision, int prmDigits);
String FloatToStrF(double prmValue, TFloatFormat prmFormat, int prmPrecision, int prmDigits,
                   const TFormatSettings& prmSettings);
// ffGeneral with 15 significant digits.
String FloatToStr(double prmValue);
String FloatToStr(double prmValue, const TFormatSettings& prmSettings);

// Pattern sections "positive;negative;zero"; "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal separator, "," anywhere in the integer part turns thousands separators
// on, "E+00"/"E-00" an exponent, quoted text as it is.
String FormatFloat(const String& prmPattern, double prmValue);
String FormatFloat(const String& prmPattern, double prmValue, const TFormatSettings& prmSettings);
