#include "model/PDDumpLine.h"

#include "model/PDFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

std::wostream& PDDumpLine::Next()
{
    if (!first_)
        stream_ << L',';
    first_ = false;
    return stream_;
}

PDDumpLine& PDDumpLine::Quoted(const HCString& prmText)
{
    Next() << QuoteString(prmText).str();
    return *this;
}

PDDumpLine& PDDumpLine::Bare(const HCString& prmText)
{
    Next() << prmText.str();
    return *this;
}

PDDumpLine& PDDumpLine::Whole(int64_t prmNumber)
{
    Next() << prmNumber;
    return *this;
}

PDDumpLine& PDDumpLine::Real(const HCDouble& prmNumber)
{
    return Exact(prmNumber.Value(), false);
}

PDDumpLine& PDDumpLine::SingleReal(const HCDouble& prmNumber)
{
    return Exact(prmNumber.Value(), true);
}

PDDumpLine& PDDumpLine::Exact(double prmValue, bool prmSingle)
{
    // The fewest significant digits, six at least, that read back as the very value, in the form a
    // default stream writes (fixed, or the exponent when that is shorter): what six digits hold
    // exactly reads as it always did, and the rest is no longer rounded. A single-real column's value
    // is exact as that single real; a value that did not come from one (a business object's) still
    // reads back as its double.
    char text[32];
    char* end = text;
    int digits = 6;
    for (; digits <= 17; ++digits)
    {
        end = std::to_chars(text, text + sizeof text, prmValue, std::chars_format::general, digits).ptr;
        double back = 0;
        float single = 0;
        std::from_chars(text, end, back);
        std::from_chars(text, end, single);
        if (back == prmValue || (prmSingle && static_cast<double>(single) == prmValue))
            break;
    }
    // A whole number that needs more than six digits is written whole (2147483000, not 2.147483e+09).
    if (digits > 6 && std::fabs(prmValue) >= 1 && std::fabs(prmValue) < 1e17 &&
        std::find(text, end, 'e') != end)
        end = std::to_chars(text, text + sizeof text, prmValue, std::chars_format::fixed, 0).ptr;
    Next() << std::wstring(text, end);
    return *this;
}

PDDumpLine& PDDumpLine::Date(const HCDateEx& prmDate)
{
    Next() << prmDate;
    return *this;
}

PDDumpLine& PDDumpLine::DateTime(const HCDateTimeEx& prmDateTime)
{
    Next() << prmDateTime.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()).str();
    return *this;
}

PDDumpLine& PDDumpLine::YesNo(bool prmYes)
{
    return Whole(prmYes ? 10 : 20);
}
