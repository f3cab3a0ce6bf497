#pragma once
// The client's text type and the text helpers every unit uses. Text is wide inside the program and
// UTF-8 at files; conversions happen only at those edges.
#include <string>
#include <string_view>

using String = std::wstring;

String Utf8ToString(std::string_view prmText);
std::string StringToUtf8(const String& prmText);

// Simple (one code point to one code point) case mapping, the same on every locale.
String UpperCase(const String& prmText);
String LowerCase(const String& prmText);
String AnsiUpperCase(const String& prmText);

// The one case-insensitive comparison of the client: both texts upper-cased code point by code point,
// then compared ordinally (the shorter first on a common prefix). Negative, zero or positive.
int AnsiCompareText(const String& prmLeft, const String& prmRight);
bool AnsiSameText(const String& prmLeft, const String& prmRight);
// Ordinal comparison with letter case significant.
int CompareStr(const String& prmLeft, const String& prmRight);

String Trim(const String& prmText);
String TrimLeft(const String& prmText);
String TrimRight(const String& prmText);
