#include "com/Bstr.h"

#include "com/Utf.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* Header(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length)
{
    // The byte count must fit the 32-bit prefix.
    if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR))
    {
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    void* block = std::malloc(kPrefix + bytes + sizeof(OLECHAR));
    if (block == nullptr)
    {
        return nullptr;
    }
    const uint32_t byteCount = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + kPrefix);
    if (text != nullptr)
    {
        std::memcpy(result, text, bytes);
    }
    else
    {
        std::memset(result, 0, bytes);
    }
    result[length] = u'\0';
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const std::u16string_view view(text);
    if (view.size() > std::numeric_limits<unsigned>::max())
    {
        return nullptr;
    }
    return SysAllocStringLen(text, static_cast<unsigned>(view.size()));
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
    {
        std::free(Header(text));
    }
}

unsigned SysStringByteLen(BSTR text)
{
    if (text == nullptr)
    {
        return 0;
    }
    uint32_t byteCount = 0;
    std::memcpy(&byteCount, Header(text), kPrefix);
    return byteCount;
}

unsigned SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

BSTR SysAllocWide(std::wstring_view text)
{
    const std::u16string utf16 = WideToUtf16(text);
    if (utf16.size() > std::numeric_limits<unsigned>::max())
    {
        return nullptr;
    }
    return SysAllocStringLen(utf16.data(), static_cast<unsigned>(utf16.size()));
}

BSTR SysAllocUtf8(std::string_view text)
{
    return SysAllocWide(Utf8ToWide(text));
}

std::wstring BstrToWide(BSTR text)
{
    if (text == nullptr)
    {
        return {};
    }
    return Utf16ToWide(std::u16string_view(text, SysStringLen(text)));
}

std::string BstrToUtf8(BSTR text)
{
    return WideToUtf8(BstrToWide(text));
}
