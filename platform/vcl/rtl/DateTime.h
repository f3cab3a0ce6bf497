#pragma once
// TDateTime is the COM date: days since 1899-12-30, the time of day as the fraction. Before the
// epoch the fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
#include <cstdint>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;

// Raise EConvertError for values outside the calendar or the clock.
TDateTime EncodeDate(int prmYear, int prmMonth, int prmDay);
TDateTime EncodeTime(int prmHour, int prmMinute, int prmSecond, int prmMilliSecond);
bool TryEncodeDate(int prmYear, int prmMonth, int prmDay, TDateTime& prmResult);
bool TryEncodeTime(int prmHour, int prmMinute, int prmSecond, int prmMilliSecond, TDateTime& prmResult);

// Both decode from the value rounded to the millisecond, so 23:59:59.9996 is the next day.
void DecodeDate(TDateTime prmValue, int& prmYear, int& prmMonth, int& prmDay);
void DecodeTime(TDateTime prmValue, int& prmHour, int& prmMinute, int& prmSecond, int& prmMilliSecond);

TDateTime DateOf(TDateTime prmValue);
TDateTime TimeOf(TDateTime prmValue);
std::int64_t Trunc(double prmValue);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime prmValue);
