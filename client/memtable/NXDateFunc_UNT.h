#pragma once
// Display and entry texts of durations and dates for the memory dataset's fields: durations in
// seconds as "1.5 h" and back, dates and times typed in the user's locale with missing parts
// taken from today, and the locale's formats in a normalised form.
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/VclString.h"

class ENXDateFuncException : public Exception
{
    VCL_CLASS(ENXDateFuncException, Exception)

    using Exception::Exception;
};

// Unit 0 chooses the largest unit that fits; 1 to 7 are s, min, h, d, w, mo, y.
String DurationToStr(int Digits, int Unit, double Seconds);
// "90 min", "1.5h", "5400" (in DefaultUnit, seconds when 0); raises ENXDateFuncException.
double StrToDuration(const String& Text, int DefaultUnit);
// Raises ENXDateFuncException for a text that gives no valid date or time.
TDateTime ParseDateTime(const String& Text, bool DefaultToday);

String DisplayDateFormat();
String DisplayTimeFormat();
String DisplayDateTimeFormat();
String DateToDisplayStr(TDateTime Value);
String DateTimeToDisplayStr(TDateTime Value);

// Character tests on locale text, positions counted from 0; a character beyond ASCII is a
// multi-byte character of the locale and never matches.
bool CharIs(const String& S, std::size_t i, wchar_t C);
bool CharIsDigit(const String& S, std::size_t i);
std::size_t CharRunLength(wchar_t C, std::size_t i, const String& S);

// Cuts the next token off S: the text before the first blank or Separator; S keeps the rest, less
// the blanks after it and at most one Separator among them.
void NextToken(String& S, wchar_t Separator, String& Token);
