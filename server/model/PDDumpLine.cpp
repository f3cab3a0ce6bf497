#include "model/PDDumpLine.h"

#include "model/PDFunctions.h"

#include <ios>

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
    // The stream may have been left in another form by whoever wrote to it before.
    std::wostream& stream = Next();
    const std::ios_base::fmtflags flags = stream.flags(std::ios_base::dec | std::ios_base::skipws);
    const std::streamsize precision = stream.precision(6);
    stream << prmNumber.Value();
    stream.flags(flags);
    stream.precision(precision);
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
