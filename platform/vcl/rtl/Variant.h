#pragma once
// The platform's variant, with the kinds the client stores and exchanges. Byte, word and 64-bit
// integers exist so that code which accepts only the others can recognise and refuse them.
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/VclString.h"

#include <cstdint>

// In the platform's own namespace: the COM layer has a Variant of its own (the automation VARIANT's
// wrapper), and a client unit may see both.
namespace System
{
enum TVarType : std::uint16_t
{
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varByte = 0x0011,
    varWord = 0x0012,
    varInt64 = 0x0014,
    varString = 0x0100
};

class Variant
{
public:
    Variant() = default;
    Variant(short prmValue) : type_(varSmallint), number_(prmValue) {}
    Variant(int prmValue) : type_(varInteger), number_(prmValue) {}
    Variant(float prmValue) : type_(varSingle), number_(prmValue) {}
    Variant(double prmValue) : type_(varDouble), number_(prmValue) {}
    Variant(bool prmValue) : type_(varBoolean), number_(prmValue ? -1 : 0) {}
    Variant(const wchar_t* prmValue) : type_(varOleStr), text_(prmValue ? prmValue : L"") {}
    Variant(String prmValue) : type_(varOleStr), text_(std::move(prmValue)) {}

    static Variant Null();
    static Variant Currency(double prmValue);
    static Variant Date(TDateTime prmValue);
    // Narrow ("ANSI") text; its characters are kept as they are.
    static Variant AnsiText(String prmValue);
    static Variant Byte(std::uint8_t prmValue);
    static Variant Word(std::uint16_t prmValue);
    static Variant Int64(std::int64_t prmValue);

    TVarType VarType() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsNumeric() const;
    bool IsText() const { return type_ == varOleStr || type_ == varString; }

    // Conversions raise EConvertError where the value does not convert (empty and null never do,
    // except that empty is 0 and "" as on the original platform). Texts convert with the display
    // settings; integers round half to even.
    int AsInteger() const;
    double AsDouble() const;
    bool AsBoolean() const;
    TDateTime AsDate() const;
    String AsString() const;
    // The currency value as its scaled integer (value × 10 000).
    std::int64_t CurrencyScaled() const { return int64_; }

    // Numbers, Booleans (true is -1) and dates by value across kinds; texts by characters; a text
    // and a number are equal only when the text converts ("C" locale) to the same value.
    friend bool operator==(const Variant& prmLeft, const Variant& prmRight);
    friend bool operator!=(const Variant& prmLeft, const Variant& prmRight) { return !(prmLeft == prmRight); }

private:
    Variant(TVarType prmType, double prmNumber) : type_(prmType), number_(prmNumber) {}
    [[noreturn]] void CannotConvert(const wchar_t* prmTarget) const;
    // The value as a number when it has one (numbers, Booleans, dates).
    bool NumberValue(double& prmValue) const;

    TVarType type_ = varEmpty;
    double number_ = 0;
    std::int64_t int64_ = 0; // 64-bit integers and the scaled currency
    String text_;
};

// The kind's name as the platform's error texts show it ("Integer", "OleStr"...).
String VarTypeName(TVarType prmType);
} // namespace System
