/*
 * Counts and extracts parts by scanning Text again on each call, so changes to the public Text and
 * Delimiter apply at once.
 */
#include "memtable/TNXStringParser.h"

#include "vcl/rtl/SysExceptions.h"

int TNXStringParser::Count() const
{
    if (Text.empty())
    {
        return 0;
    }
    if (Delimiter.empty())
    {
        return 1;
    }
    int count = 0;
    std::size_t start = 0;
    for (std::size_t found = Text.find(Delimiter, start); found != String::npos;
         found = Text.find(Delimiter, start))
    {
        ++count;
        start = found + Delimiter.size();
    }
    // A trailing delimiter adds no empty part. "A;B;" counts two delimiters and ends with start at
    // the end, giving 2; "A;B" counts one and adds the tail, giving 2.
    return start < Text.size() ? count + 1 : count;
}

String TNXStringParser::Items(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        throw Exception(L"StringParser : Index out of Bounds");
    }
    if (Delimiter.empty())
    {
        return Text;
    }
    std::size_t start = 0;
    for (int i = 0; i < prmIndex; ++i)
    {
        // Skips prmIndex delimiters, which Count has shown exist.
        start = Text.find(Delimiter, start) + Delimiter.size();
    }
    const std::size_t end = Text.find(Delimiter, start);
    // Without a further delimiter the part runs to the end of Text.
    return Text.substr(start, end == String::npos ? String::npos : end - start);
}
