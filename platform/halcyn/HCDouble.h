/*
 * Wraps one double and passes every value built from a double, assigned, or produced by arithmetic
 * through Clean, which the two process-wide statics govern; comparisons use the stored value
 * exactly.
 */
#pragma once
// A real whose magnitudes below the precision count as zero, so capacity sums do not drift
// into tiny remainders that would read as "some capacity left".
#include <cmath>
#include <compare>

class HCDouble
{
public:
    static double thePrecision;
    // When false, Clean keeps tiny values as given, yet IsZero still treats them as zero.
    static bool zeroValueOnAssign;

    HCDouble() = default;
    HCDouble(double prmValue) : value_(Clean(prmValue)) {}
    HCDouble& operator=(double prmValue)
    {
        value_ = Clean(prmValue);
        return *this;
    }

    explicit operator double() const { return value_; }
    double Value() const { return value_; }
    bool IsZero() const { return std::fabs(value_) < thePrecision; }

    // Goes through operator=(double), so the result is cleaned: 0.3 less 0.29999999 leaves about
    // 1e-8, which is stored as 0.0.
    HCDouble& operator+=(double prmOther) { return *this = value_ + prmOther; }
    HCDouble& operator-=(double prmOther) { return *this = value_ - prmOther; }
    HCDouble& operator*=(double prmOther) { return *this = value_ * prmOther; }
    HCDouble& operator/=(double prmOther) { return *this = value_ / prmOther; }
    friend HCDouble operator+(HCDouble a, HCDouble b) { return HCDouble(a.value_ + b.value_); }
    friend HCDouble operator-(HCDouble a, HCDouble b) { return HCDouble(a.value_ - b.value_); }
    friend HCDouble operator*(HCDouble a, HCDouble b) { return HCDouble(a.value_ * b.value_); }
    friend HCDouble operator/(HCDouble a, HCDouble b) { return HCDouble(a.value_ / b.value_); }
    HCDouble operator-() const { return HCDouble(-value_); }
    // No tolerance here: equality and ordering compare the stored values exactly, so only values
    // already cleaned to 0.0 equal zero.
    friend bool operator==(HCDouble a, HCDouble b) { return a.value_ == b.value_; }
    friend auto operator<=>(HCDouble a, HCDouble b) { return a.value_ <=> b.value_; }

private:
    static double Clean(double prmValue)
    {
        return zeroValueOnAssign && std::fabs(prmValue) < thePrecision ? 0.0 : prmValue;
    }
    double value_ = 0.0;
};
