#pragma once
// Date and time texts. Format tokens: d dd ddddd m mm mmm yy yyyy h hh n nn s ss z zzz AM/PM am/pm A/P
// AMPM, "/" and ":" for the settings' separators, quoted text as it is. An "m" right after an hour
// token is the minute, as on the original platform.
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/FormatSettings.h"

String FormatDateTime(const String& prmFormat, TDateTime prmValue);
String FormatDateTime(const String& prmFormat, TDateTime prmValue, const TFormatSettings& prmSettings);
String DateToStr(TDateTime prmValue);
String DateToStr(TDateTime prmValue, const TFormatSettings& prmSettings);
String TimeToStr(TDateTime prmValue);
String TimeToStr(TDateTime prmValue, const TFormatSettings& prmSettings);
// The date, and the time when the value has one.
String DateTimeToStr(TDateTime prmValue);
String DateTimeToStr(TDateTime prmValue, const TFormatSettings& prmSettings);

// Dates are read in the order of the short date format with the date separator; a missing year is
// the current one; two-digit years fall into the window of the 50 years either side of now. Times
// are hours and minutes with optional seconds and milliseconds, and an optional AM/PM marker.
// Each raises EConvertError for a text that does not match.
TDateTime StrToDate(const String& prmText);
TDateTime StrToDate(const String& prmText, const TFormatSettings& prmSettings);
TDateTime StrToTime(const String& prmText);
TDateTime StrToTime(const String& prmText, const TFormatSettings& prmSettings);
TDateTime StrToDateTime(const String& prmText);
TDateTime StrToDateTime(const String& prmText, const TFormatSettings& prmSettings);
bool TryStrToDate(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings);
bool TryStrToTime(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings);
bool TryStrToDateTime(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings);
