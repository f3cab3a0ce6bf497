/*
 * Converts text to UTF-8 and cuts it at a character boundary to fit a fixed byte area; Put
 * zero-fills the area before copying the text in, and Get reads up to the first zero byte.
 */
#include "vcl/db/BoundedText.h"

#include <cstring>

std::string Utf8Bounded(const String& prmText, std::size_t prmMaxBytes)
{
    std::string utf8 = StringToUtf8(prmText);
    if (utf8.size() <= prmMaxBytes)
    {
        return utf8;
    }
    std::size_t cut = prmMaxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    utf8.resize(cut);
    return utf8;
}

void PutBoundedText(std::uint8_t* prmArea, std::size_t prmSize, const String& prmText)
{
    const std::string utf8 = Utf8Bounded(prmText, prmSize);
    std::memset(prmArea, 0, prmSize);
    std::memcpy(prmArea, utf8.data(), utf8.size());
}

String GetBoundedText(const std::uint8_t* prmArea, std::size_t prmSize)
{
    std::size_t length = 0;
    while (length < prmSize && prmArea[length] != 0)
    {
        ++length;
    }
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(prmArea), length));
}
