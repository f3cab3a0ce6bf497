/*
 * Turns calendar days to and from years, months, days, texts and OLE dates, storing only a day
 * number and leaving the calendar arithmetic to CivilCalendar. Every setter goes through SetDate,
 * which accepts years 1 to 9999 only and leaves the date unchanged on failure. Readers of a null
 * date give zeros or an empty text, and arithmetic keeps null as null and clamps to minimum and
 * maximum.
 */
#include "halcyn/HCDateEx.h"

#include "halcyn/HCDateText.h"

#include "base/CivilCalendar.h"
#include "base/OleDate.h"

#include <ostream>

// The day numbers of the header's 0001/01/01 and 9999/12/31, matching IsValidYMD's year range of 1
// to 9999.
const HCDateEx HCDateEx::minimum = HCDateEx::FromDayNumber(-719162);
const HCDateEx HCDateEx::maximum = HCDateEx::FromDayNumber(2932896);
const HCDateEx HCDateEx::null = HCDateEx();

void HCDateEx::CivilFromDays(int64_t prmDays, int& prmYear, int& prmMonth, int& prmDay)
{
    const CivilCalendar::Date date = CivilCalendar::CivilFromDays(prmDays);
    prmYear = static_cast<int>(date.year);
    prmMonth = static_cast<int>(date.month);
    prmDay = static_cast<int>(date.day);
}

bool HCDateEx::IsValidYMD(int prmYear, int prmMonth, int prmDay)
{
    return CivilCalendar::IsValidDate(prmYear, prmMonth, prmDay, 1, 9999);
}

HCDateEx HCDateEx::FromYMD(int prmYear, int prmMonth, int prmDay)
{
    HCDateEx d;
    // d starts null and SetDate leaves it so on bad input, so FromYMD(2023, 2, 29) gives null.
    d.SetDate(prmYear, prmMonth, prmDay);
    return d;
}

bool HCDateEx::SetDate(int prmYear, int prmMonth, int prmDay)
{
    if (!IsValidYMD(prmYear, prmMonth, prmDay))
        return false;
    day_ = static_cast<int32_t>(CivilCalendar::DaysFromCivil(prmYear, static_cast<unsigned>(prmMonth),
                                                             static_cast<unsigned>(prmDay)));
    return true;
}

bool HCDateEx::FromString(const HCString& prmText)
{
    HCWallClock c;
    // The time after the date is parsed and range-checked, then dropped, so "2024/02/29 25:00"
    // fails.
    return HCParseWallClock(prmText.str(), c) && SetDate(c.year, c.month, c.day);
}

bool HCDateEx::FromString(const HCString& prmText, const HCString& prmFormat)
{
    HCWallClock c;
    return HCParseWallClock(prmText.str(), prmFormat.str(), c) && SetDate(c.year, c.month, c.day);
}

bool HCDateEx::FromVariantTime(DATE prmValue)
{
    int y = 0, m = 0, d = 0;
    if (!OleDateToYmd(prmValue, &y, &m, &d))
        return false;
    return SetDate(y, m, d);
}

HCString HCDateEx::AsString(const HCString& prmFormat) const
{
    if (IsNull())
        return HCString();
    HCWallClock c;
    GetYMD(c.year, c.month, c.day);
    return HCString(HCFormatWallClock(c, prmFormat.str()));
}

int HCDateEx::GetYear() const
{
    int y = 0, m = 0, d = 0;
    GetYMD(y, m, d);
    return y;
}

int HCDateEx::GetMonth() const
{
    int y = 0, m = 0, d = 0;
    GetYMD(y, m, d);
    return m;
}

int HCDateEx::GetDay() const
{
    int y = 0, m = 0, d = 0;
    GetYMD(y, m, d);
    return d;
}

int HCDateEx::GetDayOfWeek() const
{
    return static_cast<int>(CivilCalendar::Weekday(day_));
}

void HCDateEx::GetYMD(int& prmYear, int& prmMonth, int& prmDay) const
{
    if (IsNull())
    {
        prmYear = prmMonth = prmDay = 0;
        return;
    }
    CivilFromDays(day_, prmYear, prmMonth, prmDay);
}

HCDateEx HCDateEx::operator+(const HCDurationEx& prmDuration) const
{
    if (IsNull())
        return *this;
    // Summed in 64 bits so a large duration cannot overflow before clamping; maximum plus one day
    // stays maximum.
    int64_t day = static_cast<int64_t>(day_) + prmDuration.GetDays();
    // Open ends stay open: arithmetic saturates at the bounds instead of wrapping.
    if (day < minimum.day_)
        day = minimum.day_;
    if (day > maximum.day_)
        day = maximum.day_;
    return FromDayNumber(static_cast<int32_t>(day));
}

HCDateEx HCDateEx::operator-(const HCDurationEx& prmDuration) const
{
    // Negates through seconds and reuses operator+, so the null rule and the clamping apply alike.
    return *this + HCDurationEx::FromSeconds(-prmDuration.GetTotalSeconds());
}

std::wostream& operator<<(std::wostream& prmStream, const HCDateEx& prmDate)
{
    return prmStream << prmDate.AsString().str();
}
