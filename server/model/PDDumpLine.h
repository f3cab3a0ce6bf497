#pragma once
// One line of a flat-file dump: fields separated by "," with no blank, ended by the stream's end of
// line when the writer goes. Every layout is written through it, so all files agree on how a text,
// a real, a date or a yes/no looks.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <ostream>

class PDDumpLine
{
public:
    explicit PDDumpLine(std::wostream& prmStream) : stream_(prmStream) {}
    ~PDDumpLine() { stream_ << L'\n'; }
    PDDumpLine(const PDDumpLine&) = delete;
    PDDumpLine& operator=(const PDDumpLine&) = delete;

    // Between double quotes, inner quotes left as they are.
    PDDumpLine& Quoted(const HCString& prmText);
    PDDumpLine& Bare(const HCString& prmText);
    PDDumpLine& Whole(int64_t prmNumber);
    // A real of a double column, exactly: the fewest significant digits, six at least, that read back
    // as the same double, in the form a default stream writes them (fixed or exponent, whichever is
    // shorter).
    PDDumpLine& Real(const HCDouble& prmNumber);
    // A real of a single-real column: as Real, but digits that read back as the same single real
    // suffice (a takt time of 0.15 is 0.15). The column's type decides, never the value: a double
    // that happens to equal a single real keeps all its digits in a double column.
    PDDumpLine& SingleReal(const HCDouble& prmNumber);
    PDDumpLine& Date(const HCDateEx& prmDate);
    // In UTC, in the core library's default format.
    PDDumpLine& DateTime(const HCDateTimeEx& prmDateTime);
    // 10 for yes, 20 for no.
    PDDumpLine& YesNo(bool prmYes);

private:
    std::wostream& Next();
    PDDumpLine& Exact(double prmValue, bool prmSingle);

    std::wostream& stream_;
    bool first_ = true;
};
