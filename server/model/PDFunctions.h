#pragma once
// Free helpers shared by the data model, the back ends and the server interface.
#include "interface/OstrelCodes.h"
// FormatCurrentTime, which the log uses as well.
#include "model/PDCurrentTime.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include "com/Variant.h"

#include <set>
#include <vector>

extern const wchar_t* const PD_DATE_FORMAT;      // "%Y/%m/%d"
extern const wchar_t* const PD_DATE_TIME_FORMAT; // "%Y/%m/%d %H:%M:%S"

// The board date: the fixed override when set, else today in the local zone.
void GetCurrentDate(HCDateEx& prmDate);
// A null date returns to the system clock.
void SetCurrentDate(const HCDateEx& prmDate);
bool IsBeforeToday(const HCDateEx& prmDate);
bool GetCurrentUTCTime(HCDateTimeEx& prmDateTime);

// False, the date unchanged, when the value does not convert or lies before 1900.
bool VariantTimeToDate(HCDateEx& prmDate, DATE prmVariantTime);
bool VariantToDate(const VARIANT& prmValue, HCDateEx& prmDate, bool prmOpenEnd);
// A text as a date; false, the date unchanged, when it does not read as one.
bool TextToDate(const HCString& prmText, HCDateEx& prmDate);
// A 32-bit integer given as text, read whole (WholeNumberFromText): digits only, a sign only when
// prmSigned (else the number is 0 or more); false, the value unchanged, for anything else.
bool TextToInteger(const HCString& prmText, bool prmSigned, int32_t& prmValue);
// VT_DATE (also by reference) and a text both as UTC, the zone the documents write; false for one
// that holds no time (not finite, outside the years the model holds, a text that is no date-time).
// A type it does not take is a failed check and leaves the null date-time, which is no refusal.
bool VariantToDateTime(const VARIANT& prmValue, HCDateTimeEx& prmDateTime);
void VariantToString(HCString& prmText, const VARIANT& prmValue);

// Empty for the open ends and for 1970/01/01, which stand for "no date".
void DateToString(const HCDateEx& prmDate, HCString& prmText, const HCString& prmFormat);
void DateTimeToString(const HCDateTimeEx& prmDateTime, HCString& prmText, bool prmDateOnly);
// A board's time stamp as line 2 of its document carries it: UTC, PD_DATE_TIME_FORMAT and the
// milliseconds (".mmm"), as a change's stamp carries them; VariantToDateTime reads it back, and a
// whole-second text without them too.
HCString StampToString(const HCDateTimeEx& prmStamp);
// 1970/01/01 00:00:00 UTC, which stands for an absent date-time.
void GetEpochDateTime(HCDateTimeEx& prmDateTime);

// The largest magnitude a real of the plant (a quantity, a duration, a rate, a place on a flow
// line) may have: what the tables' integer quantities hold. Beyond it, or not finite, a value is
// bad plant data, whichever back end reads it; the model's arithmetic and its documents would
// carry it on as a number of hundreds of digits.
constexpr double PD_LARGEST_PLANT_REAL = 2147483647.0;
bool IsPlantReal(double prmValue);
// Why a value is no plant real: "<value> lies beyond <largest>, the largest real of a plant".
HCString NoPlantRealText(double prmValue);
// The real, or the COM error DISP_E_OVERFLOW naming it (NoPlantRealText) when it is no plant real.
double RequirePlantReal(double prmValue);
// A value a change would write, which the loads would refuse once written when it is no plant real:
// then PDException E_INVALIDARG, "<prmWhat>: " and NoPlantRealText, before anything is written.
void RequireWritablePlantReal(const HCString& prmWhat, double prmValue);

void ConvertToMinutes(HCDouble& prmMinutes, const HCDouble& prmValue, int prmUnit);
// The factor of the capacity arithmetic: 1 for minutes, 60 for any other unit (taken as hours).
double MinutesPerUnit(int prmUnit);

// Both stop at a leading separator or at two in a row, and answer the parts taken.
int SplitString(const HCString& prmText, std::vector<HCString>& prmParts, wchar_t prmSeparator);
int SplitStringToSet(const HCString& prmText, std::set<HCString>& prmParts, wchar_t prmSeparator);

// The five markup characters as entities, trailing blanks cut.
HCString XMLEscape(const HCString& prmText);
// The five markup characters as entities; every other character, blanks included, kept.
HCString XMLEscapeKeepBlanks(const HCString& prmText);
HCString QuoteString(const HCString& prmText);
