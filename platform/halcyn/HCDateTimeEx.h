#pragma once
// An instant with the zone it is read and written in. Comparisons look at the instant only.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCString.h"
#include "halcyn/HCTimeZone.h"

#include "base/OleDate.h"

#include <compare>
#include <cstdint>

class HCDateTimeEx
{
public:
    static const HCDateTimeEx minimum; // 0001/01/01 00:00:00 UTC
    static const HCDateTimeEx maximum; // 9999/12/31 23:59:59 UTC
    static const HCDateTimeEx null;

    HCDateTimeEx() = default;
    // The wall clock of the date and time in the zone.
    HCDateTimeEx(const HCDateEx& prmDate, int prmHour, int prmMinute, int prmSecond,
                 const HCTimeZone& prmZone);
    static HCDateTimeEx FromUnixSeconds(int64_t prmSeconds, const HCTimeZone& prmZone = HCTimeZone::GetUTC());
    static HCDateTimeEx FromUnixMillis(int64_t prmMillis, const HCTimeZone& prmZone = HCTimeZone::GetUTC());

    // The system clock, in UTC, cut down to the second.
    void FromSystemTime();
    static HCDateTimeEx Now();
    // Keeps the instant and reads it in another zone from now on.
    HCDateTimeEx& ConvertFromUTCTo(const HCTimeZone& prmZone);
    // Without a format: a date ("yyyy/mm/dd" or "yyyy-mm-dd") and an optional "hh:mm[:ss[.mmm]]" after a
    // blank or T.
    bool FromString(const HCString& prmText, const HCTimeZone& prmZone);
    bool FromString(const HCString& prmText, const HCString& prmFormat, const HCTimeZone& prmZone);
    // VT_DATE and anything that changes to it, read as FromVariantTime reads the OLE date; the
    // VARIANT is the automation layer's, as for HCDateEx::FromVariant.
    template <class AutomationVariant>
    bool FromVariant(const AutomationVariant& prmValue, const HCTimeZone& prmZone)
    {
        DATE date = 0;
        return ChangeToVariantTime(prmValue, &date) && FromVariantTime(date, prmZone);
    }
    // The OLE date's clock value, to the millisecond, taken as a wall clock in the zone; false leaves
    // the value unchanged.
    bool FromVariantTime(DATE prmValue, const HCTimeZone& prmZone);
    DATE ToVariantTime(const HCTimeZone& prmZone) const;

    HCDateEx GetDate() const;
    HCDateEx GetDate(const HCTimeZone& prmZone) const;
    HCString AsString(const HCString& prmFormat = L"%Y/%m/%d %H:%M:%S") const;
    HCString AsString(const HCString& prmFormat, const HCTimeZone& prmZone) const;

    bool IsNull() const { return null_; }
    // Whole seconds, rounded down; the milliseconds past them apart.
    int64_t GetUnixSeconds() const { return seconds_; }
    int GetMillisecond() const { return millis_; }
    int64_t GetUnixMillis() const { return seconds_ * 1000 + millis_; }
    const HCTimeZone& GetZone() const { return utc_ ? HCTimeZone::GetUTC() : HCTimeZone::GetLocal(); }

    friend bool operator==(const HCDateTimeEx& a, const HCDateTimeEx& b)
    {
        return a.null_ == b.null_ && (a.null_ || (a.seconds_ == b.seconds_ && a.millis_ == b.millis_));
    }
    friend std::strong_ordering operator<=>(const HCDateTimeEx& a, const HCDateTimeEx& b)
    {
        if (a.null_ != b.null_)
            return a.null_ ? std::strong_ordering::less : std::strong_ordering::greater;
        if (a.seconds_ != b.seconds_)
            return a.seconds_ <=> b.seconds_;
        return a.millis_ <=> b.millis_;
    }

private:
    void SetZone(const HCTimeZone& prmZone) { utc_ = prmZone.IsUTC(); }

    // The model holds several of these in every kanban: 16 bytes. There are only two zones, UTC and
    // the process's local zone, so a flag tells which.
    int64_t seconds_ = 0;
    // 0 to 999: change stamps order changes within one second.
    int16_t millis_ = 0;
    bool null_ = true;
    bool utc_ = true;
};
