/*
 * Holds an instant as whole Unix seconds plus milliseconds, with a flag for the zone, UTC or
 * local, it is read in. Builders from a date and clock, from texts and from OLE dates go through
 * the zone's FromWallClock; GetDate, AsString and ToVariantTime go back through ToWallClock, in
 * the stored zone unless one is passed. Failed readers leave the value unchanged, and a null value
 * gives a null date, an empty text or 0.0.
 */
#include "halcyn/HCDateTimeEx.h"

#include "halcyn/HCClock.h"
#include "halcyn/HCDateText.h"

#include "base/OleDate.h"

// The first second of the minimum day and the last second of the maximum day, in UTC; 86399 is a
// day's final second.
const HCDateTimeEx HCDateTimeEx::minimum = HCDateTimeEx::FromUnixSeconds(int64_t{-719162} * 86400);
const HCDateTimeEx HCDateTimeEx::maximum = HCDateTimeEx::FromUnixSeconds(int64_t{2932896} * 86400 + 86399);
const HCDateTimeEx HCDateTimeEx::null = HCDateTimeEx();

HCDateTimeEx::HCDateTimeEx(const HCDateEx& prmDate, int prmHour, int prmMinute, int prmSecond,
                           const HCTimeZone& prmZone)
    : utc_(prmZone.IsUTC())
{
    // The zone is taken even for a null date, whose result stays null.
    if (prmDate.IsNull())
        return;
    int y = 0, m = 0, d = 0;
    prmDate.GetYMD(y, m, d);
    std::tm wall{};
    wall.tm_year = y - 1900;
    wall.tm_mon = m - 1;
    wall.tm_mday = d;
    wall.tm_hour = prmHour;
    wall.tm_min = prmMinute;
    wall.tm_sec = prmSecond;
    // The zone turns the broken-down wall clock into Unix seconds; millis_ stays 0.
    seconds_ = prmZone.FromWallClock(wall);
    null_ = false;
}

HCDateTimeEx HCDateTimeEx::FromUnixSeconds(int64_t prmSeconds, const HCTimeZone& prmZone)
{
    HCDateTimeEx t;
    t.seconds_ = prmSeconds;
    t.SetZone(prmZone);
    t.null_ = false;
    return t;
}

HCDateTimeEx HCDateTimeEx::FromUnixMillis(int64_t prmMillis, const HCTimeZone& prmZone)
{
    // Rounds toward negative infinity so millis_ is never negative: 1500 gives 1 and 500, -1500
    // gives -2 and 500.
    const int64_t seconds = prmMillis >= 0 ? prmMillis / 1000 : -((-prmMillis + 999) / 1000);
    HCDateTimeEx t = FromUnixSeconds(seconds, prmZone);
    t.millis_ = static_cast<int16_t>(prmMillis - seconds * 1000);
    return t;
}

void HCDateTimeEx::FromSystemTime()
{
    int64_t ms = HCClock::NowUnixMillis();
    seconds_ = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // Milliseconds are dropped, so two calls within one second compare equal.
    millis_ = 0;
    utc_ = true;
    null_ = false;
}

HCDateTimeEx HCDateTimeEx::Now()
{
    HCDateTimeEx t;
    t.FromSystemTime();
    return t;
}

HCDateTimeEx& HCDateTimeEx::ConvertFromUTCTo(const HCTimeZone& prmZone)
{
    // Only the zone flag changes; seconds_ and millis_ keep the instant.
    SetZone(prmZone);
    return *this;
}

namespace
{
HCDateTimeEx FromWallClock(const HCWallClock& prmClock, const HCTimeZone& prmZone, bool& prmOk)
{
    HCDateEx date;
    // An impossible day such as February 30 yields null with prmOk false, and the callers then
    // leave their value alone.
    prmOk = date.SetDate(prmClock.year, prmClock.month, prmClock.day);
    return prmOk ? HCDateTimeEx(date, prmClock.hour, prmClock.minute, prmClock.second, prmZone)
                 : HCDateTimeEx();
}
} // namespace

bool HCDateTimeEx::FromString(const HCString& prmText, const HCTimeZone& prmZone)
{
    HCWallClock c;
    bool ok = false;
    if (!HCParseWallClock(prmText.str(), c))
        return false;
    HCDateTimeEx t = FromWallClock(c, prmZone, ok);
    // Only the formatless reading carries milliseconds; the formatted one keeps 0.
    t.millis_ = static_cast<int16_t>(c.millisecond);
    if (ok)
        *this = t;
    return ok;
}

bool HCDateTimeEx::FromString(const HCString& prmText, const HCString& prmFormat, const HCTimeZone& prmZone)
{
    HCWallClock c;
    bool ok = false;
    if (!HCParseWallClock(prmText.str(), prmFormat.str(), c))
        return false;
    HCDateTimeEx t = FromWallClock(c, prmZone, ok);
    if (ok)
        *this = t;
    return ok;
}

bool HCDateTimeEx::FromVariantTime(DATE prmValue, const HCTimeZone& prmZone)
{
    // The OLE date read as if it were UTC gives its wall clock; the zone then places it.
    int64_t wallMillis = 0;
    if (!OleDateToUnixMillis(prmValue, &wallMillis))
        return false;
    const HCDateTimeEx wall = FromUnixMillis(wallMillis, HCTimeZone::GetUTC());
    std::tm clock{};
    HCTimeZone::GetUTC().ToWallClock(wall.seconds_, clock);
    HCDateEx date;
    // Wall clocks before year 100 are refused, as are days SetDate rejects.
    if (clock.tm_year + 1900 < 100 || !date.SetDate(clock.tm_year + 1900, clock.tm_mon + 1, clock.tm_mday))
        return false;
    *this = HCDateTimeEx(date, clock.tm_hour, clock.tm_min, clock.tm_sec, prmZone);
    millis_ = wall.millis_;
    return true;
}

DATE HCDateTimeEx::ToVariantTime(const HCTimeZone& prmZone) const
{
    if (null_)
        return 0.0;
    std::tm wall{};
    prmZone.ToWallClock(seconds_, wall);
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(wall.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(wall.tm_mon + 1);
    st.wDay = static_cast<uint16_t>(wall.tm_mday);
    st.wHour = static_cast<uint16_t>(wall.tm_hour);
    st.wMinute = static_cast<uint16_t>(wall.tm_min);
    st.wSecond = static_cast<uint16_t>(wall.tm_sec);
    DATE out = 0.0;
    // Whole seconds go through SystemTimeToVariantTime; with milliseconds the zone's wall clock is
    // read back as UTC seconds, scaled and given the milliseconds, mirroring FromVariantTime.
    if (!SystemTimeToVariantTime(&st, &out) || millis_ == 0)
        return out;
    return OleDateFromUnixMillis(HCTimeZone::GetUTC().FromWallClock(wall) * 1000 + millis_);
}

HCDateEx HCDateTimeEx::GetDate() const
{
    return GetDate(GetZone());
}

HCDateEx HCDateTimeEx::GetDate(const HCTimeZone& prmZone) const
{
    if (null_)
        return HCDateEx::null;
    std::tm wall{};
    prmZone.ToWallClock(seconds_, wall);
    // A wall clock outside years 1 to 9999 gives a null date.
    return HCDateEx::FromYMD(wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday);
}

HCString HCDateTimeEx::AsString(const HCString& prmFormat) const
{
    return AsString(prmFormat, GetZone());
}

HCString HCDateTimeEx::AsString(const HCString& prmFormat, const HCTimeZone& prmZone) const
{
    if (null_)
        return HCString();
    std::tm wall{};
    prmZone.ToWallClock(seconds_, wall);
    // The wall clock's millisecond stays 0, since no directive writes it.
    HCWallClock c{wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec};
    return HCString(HCFormatWallClock(c, prmFormat.str()));
}
