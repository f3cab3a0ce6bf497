#pragma once
// The text form of every persisted setting: a two-character tag and the value, numbers with the
// decimal point "." whatever the locale.
//   "v_empty", "v_null"; "i_" 16- and 32-bit integers; "f_" single, double and currency, the
//   shortest text (up to 15 significant digits, exponent "E" with its sign when negative) that
//   reads back the same double; "d_" a date-time's day number written the same way; "b_-1" and
//   "b_0"; "s_" the text (both text kinds are written so; "w_" is read as wide text).
#include "vcl/rtl/Variant.h"

// Raises "Unsupported variant type!" for any other kind (byte, word, 64-bit integer).
String VariantToTypedValueText(const System::Variant& Value);
// Chooses by the tag's first character only. An empty text is empty; an unknown tag, or "v" with
// another rest, raises "Bad type format!"; a number that does not convert raises EConvertError.
System::Variant TypedValueTextToVariant(const String& Text);
