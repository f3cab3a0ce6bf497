#pragma once
// Texts kept in fixed byte areas (table records, record buffers). They are stored as UTF-8, cut at
// a character boundary so that no character is ever split, and zero-terminated only when they are
// shorter than the area.
#include "vcl/rtl/VclString.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The UTF-8 form of prmText, at most prmMaxBytes long, ending on a whole character.
std::string Utf8Bounded(const String& prmText, std::size_t prmMaxBytes);
// Writes prmText into an area of prmSize bytes; the bytes after the text are zeroed.
void PutBoundedText(std::uint8_t* prmArea, std::size_t prmSize, const String& prmText);
// The text of an area of prmSize bytes, read up to the first zero byte or the end of the area.
String GetBoundedText(const std::uint8_t* prmArea, std::size_t prmSize);
