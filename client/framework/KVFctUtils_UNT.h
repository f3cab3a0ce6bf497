#pragma once
// Routines the whole client shares: server error texts, message arguments, durations and numbers,
// the server's date texts, the trace file, and the ordinal string list.
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/TStringList.h"

#include <cstdint>

// Marks where the next argument goes in a message: two pilcrows.
inline const String MessagePlaceholder = L"\u00B6\u00B6";
// Separates the arguments of an argument text.
inline const String MessageArgumentSeparator = L"||";

// Message with its first placeholder replaced by Argument; without a placeholder, Message, a line
// break and Argument.
void ReplaceMessagePlaceholder(const String& Message, const String& Argument, String& Text);
// Each argument of Arguments in turn; empty Arguments leave Message as it is.
void FillMessageArguments(const String& Message, const String& Arguments, String& Text);

struct TServerErrorMessage
{
    std::int32_t Code;
    int MessageId;
    bool ArgumentDropped; // the error's argument text is not shown
};

// One entry for each server error code from 0x800C0100 to 0x800C0128, in code order.
extern const TServerErrorMessage ServerErrorMessageTable[41];

// The user's text for a server error: "Error: ", then the code's message with the argument text
// filled in. The server's text is never read as a format.
void GetServerErrorMessage(std::int32_t Code, const String& ArgumentText, String& Text);

// A duration given in days, in the unit 0 seconds, 1 minutes, 2 hours, 3 days or 4 weeks: "36h",
// "1w3d". Works from the duration rounded to whole milliseconds. Any other unit raises.
void FormatDuration(int Unit, String& Text, double Days);
// Thousands separators and two decimals, with the display settings.
void FormatNumber(double Value, String& Text);

// "yyyy/mm/dd" and "yyyy/mm/dd hh:nn:ss" (also with ".zzz", the milliseconds of a board's time
// stamp); 0 for an empty text; EConvertError for a text that does
// not match. The display settings are never touched.
TDateTime StrToServerDate(const String& Text);
TDateTime StrToServerDateTime(const String& Text);

// True when a parameter of the command line is exactly "/Trace".
bool IsTraceEnabled();
// One line in "PDClient.log" in the current folder when tracing is on. Never throws: a line that
// cannot be written is dropped, so tracing never fails the operation it traces.
void WriteTrace(const String& Text);

// A string list that sorts, searches and looks up by code point (case significant, the shorter
// first on a common prefix) instead of ignoring case.
class TKVStringList : public TStringList
{
    VCL_CLASS(TKVStringList, TStringList)

protected:
    int CompareStrings(const String& S1, const String& S2) const override;
};
