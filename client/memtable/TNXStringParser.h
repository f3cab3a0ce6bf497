#pragma once
// Splits a text at a delimiter. "A;B" and "A;B;" have two parts, "A;;B" three, ";" one.
#include "vcl/rtl/TObject.h"

class TNXStringParser : public TObject
{
    VCL_CLASS(TNXStringParser, TObject)

    TNXStringParser(String prmDelimiter, String prmText)
        : Delimiter(std::move(prmDelimiter)), Text(std::move(prmText))
    {
    }

    String Delimiter;
    String Text;

    int Count() const;
    // Raises "StringParser : Index out of Bounds" unless 0 <= prmIndex < Count().
    String Items(int prmIndex) const;
};
