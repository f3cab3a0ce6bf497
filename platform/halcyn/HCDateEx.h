#pragma once
// A calendar day, kept as a day number (days since 1970-01-01, proleptic Gregorian).
// minimum stands for "no date" and maximum for an open end; null is a date never set.
#include "halcyn/HCDurationEx.h"
#include "halcyn/HCString.h"

#include "base/OleDate.h"

#include <compare>
#include <cstdint>
#include <iosfwd>

class HCDateEx
{
public:
    static const HCDateEx minimum; // 0001/01/01
    static const HCDateEx maximum; // 9999/12/31
    static const HCDateEx null;

    constexpr HCDateEx() = default;
    static constexpr HCDateEx FromDayNumber(int32_t prmDay)
    {
        HCDateEx d;
        d.day_ = prmDay;
        return d;
    }
    // Builds a valid date or returns null.
    static HCDateEx FromYMD(int prmYear, int prmMonth, int prmDay);

    bool SetDate(int prmYear, int prmMonth, int prmDay);
    // Without a format: "yyyy/mm/dd" or "yyyy-mm-dd", an optional time after it is ignored.
    bool FromString(const HCString& prmText);
    // With a format of %Y %m %d (and %H %M %S, read and dropped) and literal characters.
    bool FromString(const HCString& prmText, const HCString& prmFormat);
    // VT_DATE and anything that changes to it; false leaves the date unchanged. The VARIANT is the
    // automation layer's, which the core library does not link: its change to an OLE date
    // (ChangeToVariantTime, com/Variant.h) is found where the caller holds the VARIANT.
    template <class AutomationVariant> bool FromVariant(const AutomationVariant& prmValue)
    {
        DATE date = 0;
        return ChangeToVariantTime(prmValue, &date) && FromVariantTime(date);
    }
    // The calendar day of an OLE date; false leaves the date unchanged.
    bool FromVariantTime(DATE prmValue);
    HCString AsString(const HCString& prmFormat = L"%Y/%m/%d") const;

    bool IsNull() const { return day_ == nullDay; }
    bool IsValid() const { return day_ != nullDay; }
    int32_t GetDayNumber() const { return day_; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    // 0 Sunday to 6 Saturday.
    int GetDayOfWeek() const;
    void GetYMD(int& prmYear, int& prmMonth, int& prmDay) const;

    HCDateEx operator+(const HCDurationEx& prmDuration) const;
    HCDateEx operator-(const HCDurationEx& prmDuration) const;
    HCDateEx& operator+=(const HCDurationEx& prmDuration) { return *this = *this + prmDuration; }
    HCDateEx& operator-=(const HCDurationEx& prmDuration) { return *this = *this - prmDuration; }
    HCDateEx& operator++() { return *this += HCDurationEx(1); }
    HCDateEx& operator--() { return *this -= HCDurationEx(1); }
    // Whole days from the other date to this one.
    int32_t DaysSince(const HCDateEx& prmOther) const { return day_ - prmOther.day_; }

    constexpr auto operator<=>(const HCDateEx&) const = default;

    // The civil calendar (base/CivilCalendar.h) in the core library's types.
    static void CivilFromDays(int64_t prmDays, int& prmYear, int& prmMonth, int& prmDay);
    static bool IsValidYMD(int prmYear, int prmMonth, int prmDay);

private:
    static constexpr int32_t nullDay = INT32_MIN;
    int32_t day_ = nullDay;
};

std::wostream& operator<<(std::wostream& prmStream, const HCDateEx& prmDate);
