#include "halcyn/HCDateEx.h"

#include "halcyn/HCDateText.h"

#include "com/OleDate.h"
#include "com/Variant.h"

#include <ostream>

const HCDateEx HCDateEx::minimum = HCDateEx::FromDayNumber(-719162);
const HCDateEx HCDateEx::maximum = HCDateEx::FromDayNumber(2932896);
const HCDateEx HCDateEx::null = HCDateEx();

int64_t HCDateEx::DaysFromCivil(int64_t prmYear, unsigned prmMonth, unsigned prmDay)
{
    prmYear -= prmMonth <= 2;
    const int64_t era = (prmYear >= 0 ? prmYear : prmYear - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(prmYear - era * 400);
    const unsigned doy = (153 * (prmMonth > 2 ? prmMonth - 3 : prmMonth + 9) + 2) / 5 + prmDay - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void HCDateEx::CivilFromDays(int64_t prmDays, int& prmYear, int& prmMonth, int& prmDay)
{
    prmDays += 719468;
    const int64_t era = (prmDays >= 0 ? prmDays : prmDays - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(prmDays - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    prmYear = static_cast<int>(y + (m <= 2));
    prmMonth = static_cast<int>(m);
    prmDay = static_cast<int>(d);
}

bool HCDateEx::IsValidYMD(int prmYear, int prmMonth, int prmDay)
{
    if (prmYear < 1 || prmYear > 9999 || prmMonth < 1 || prmMonth > 12 || prmDay < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = days[prmMonth - 1];
    if (prmMonth == 2 && ((prmYear % 4 == 0 && prmYear % 100 != 0) || prmYear % 400 == 0))
        last = 29;
    return prmDay <= last;
}

HCDateEx HCDateEx::FromYMD(int prmYear, int prmMonth, int prmDay)
{
    HCDateEx d;
    d.SetDate(prmYear, prmMonth, prmDay);
    return d;
}

bool HCDateEx::SetDate(int prmYear, int prmMonth, int prmDay)
{
    if (!IsValidYMD(prmYear, prmMonth, prmDay))
        return false;
    day_ = static_cast<int32_t>(
        DaysFromCivil(prmYear, static_cast<unsigned>(prmMonth), static_cast<unsigned>(prmDay)));
    return true;
}

bool HCDateEx::FromString(const HCString& prmText)
{
    HCWallClock c;
    return HCParseWallClock(prmText.str(), c) && SetDate(c.year, c.month, c.day);
}

bool HCDateEx::FromString(const HCString& prmText, const HCString& prmFormat)
{
    HCWallClock c;
    return HCParseWallClock(prmText.str(), prmFormat.str(), c) && SetDate(c.year, c.month, c.day);
}

bool HCDateEx::FromVariant(const VARIANT& prmValue)
{
    VARIANT dateValue;
    VariantInit(&dateValue);
    if (FAILED(VariantChangeType(&dateValue, &prmValue, 0, VT_DATE)))
        return false;
    int y = 0, m = 0, d = 0;
    if (!OleDateToYmd(dateValue.date, &y, &m, &d))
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
    // 1970-01-01 was a Thursday.
    int64_t w = (static_cast<int64_t>(day_) + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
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
    return *this + HCDurationEx::FromSeconds(-prmDuration.GetTotalSeconds());
}

std::wostream& operator<<(std::wostream& prmStream, const HCDateEx& prmDate)
{
    return prmStream << prmDate.AsString().str();
}
