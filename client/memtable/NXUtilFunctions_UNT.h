#pragma once
// Floating-point display texts of the memory dataset's fields.
#include "vcl/rtl/VclString.h"

// 15 significant digits and Digits decimals (with thousands separators when Display is set) up
// to 9.99e14; above, exponent notation with Digits + 1 significant digits and four exponent digits.
String FloatToDisplayStr(int Digits, bool Display, double Value);
