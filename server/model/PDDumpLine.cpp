#include "model/PDDumpLine.h"

#include "model/PDFunctions.h"

#include <charconv>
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
    // The fewest significant digits, six at least, that read back as the very same double, in the
    // form a default stream writes (the shorter of fixed and exponent): what six digits hold exactly
    // reads as it always did, and the rest (a quantity of 2147483000, say) is no longer rounded.
    const double value = prmNumber.Value();
    char text[32];
    char* end = text;
    for (int digits = 6; digits <= 17; ++digits)
    {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
        double back = 0;
        std::from_chars(text, end, back);
        if (back == value)
            break;
    }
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
