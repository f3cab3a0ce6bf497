#pragma once
// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with the types d, u, x
// (upper-case hexadecimal), s, f, e, g, n, and "%%" for a percent sign. Width and precision may be
// "*", taken from the arguments. A malformed directive, a missing argument or one of the wrong kind
// raises EConvertError.
#include "vcl/rtl/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class TFormatArg
{
public:
    enum Kind
    {
        Integer,
        Float,
        Text
    };

    TFormatArg(int prmValue) : kind_(Integer), integer_(prmValue) {}
    TFormatArg(long prmValue) : kind_(Integer), integer_(prmValue) {}
    TFormatArg(long long prmValue) : kind_(Integer), integer_(prmValue) {}
    TFormatArg(unsigned prmValue) : kind_(Integer), integer_(prmValue) {}
    TFormatArg(double prmValue) : kind_(Float), float_(prmValue) {}
    TFormatArg(const wchar_t* prmValue) : kind_(Text), text_(prmValue ? prmValue : L"") {}
    TFormatArg(String prmValue) : kind_(Text), text_(std::move(prmValue)) {}

    Kind GetKind() const { return kind_; }
    std::int64_t AsInteger() const { return integer_; }
    double AsFloat() const { return float_; }
    const String& AsText() const { return text_; }

private:
    Kind kind_;
    std::int64_t integer_ = 0;
    double float_ = 0;
    String text_;
};

String Format(const String& prmFormat, std::initializer_list<TFormatArg> prmArgs);
String Format(const String& prmFormat, const std::vector<TFormatArg>& prmArgs);
String Format(const String& prmFormat, const std::vector<TFormatArg>& prmArgs,
              const TFormatSettings& prmSettings);
