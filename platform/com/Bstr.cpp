#include "com/Bstr.h"

#include "base/AllUnits.h"
#include "base/Utf.h"
#include "com/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>

namespace
{

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* Header(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

} // namespace

namespace
{

// Long texts (documents of a megabyte are common) are freed and allocated again call after call. The
// allocator would give such a block back to the system each time and fault it in again; a few of them
// are kept per thread for the next long text instead.
constexpr size_t kCachedMinimum = 64 * 1024;
constexpr size_t kCachedBlocks = 4;
constexpr size_t kCachedBytes = 32u << 20;

// Plain data, so that it can still be looked at while the thread's other objects are destroyed.
struct BlockCache
{
    void* blocks[kCachedBlocks];
    size_t sizes[kCachedBlocks];
    size_t count;
    size_t total;
    bool alive;
};
thread_local BlockCache blockCache;

struct BlockCacheOwner
{
    BlockCacheOwner() { blockCache.alive = true; }
    ~BlockCacheOwner()
    {
        blockCache.alive = false;
        for (size_t i = 0; i < blockCache.count; ++i)
        {
            std::free(blockCache.blocks[i]);
        }
        blockCache.count = 0;
        blockCache.total = 0;
    }
};

// Whether the thread allocates long texts: only such a thread keeps their blocks. One that only frees
// them (a connection's writer, which sends the documents the main thread makes) would keep them for
// nothing.
thread_local bool allocatesLongTexts = false;

void* TakeCachedBlock(size_t needed)
{
    if (needed < kCachedMinimum)
    {
        return nullptr;
    }
    allocatesLongTexts = true;
    if (!blockCache.alive)
    {
        return nullptr;
    }
    for (size_t i = 0; i < blockCache.count; ++i)
    {
        // Not a block far larger than needed: that would hold memory for nothing.
        if (blockCache.sizes[i] >= needed && blockCache.sizes[i] / 2 <= needed)
        {
            void* block = blockCache.blocks[i];
            blockCache.total -= blockCache.sizes[i];
            --blockCache.count;
            blockCache.blocks[i] = blockCache.blocks[blockCache.count];
            blockCache.sizes[i] = blockCache.sizes[blockCache.count];
            return block;
        }
    }
    return nullptr;
}

bool KeepBlock(void* block)
{
    const size_t size = malloc_usable_size(block);
    if (size < kCachedMinimum || !allocatesLongTexts)
    {
        return false;
    }
    if (!blockCache.alive)
    {
        thread_local BlockCacheOwner owner; // made once per thread; frees the blocks when the thread ends
        if (!blockCache.alive)
        {
            return false; // the thread is ending
        }
    }
    if (blockCache.count == kCachedBlocks || blockCache.total + size > kCachedBytes)
    {
        return false;
    }
    blockCache.blocks[blockCache.count] = block;
    blockCache.sizes[blockCache.count] = size;
    ++blockCache.count;
    blockCache.total += size;
    return true;
}

// Room for `bytes` bytes of text, its length prefix and terminator set; the text itself not filled.
BSTR Allocate(size_t bytes)
{
    const size_t needed = kPrefix + bytes + sizeof(OLECHAR);
    void* block = TakeCachedBlock(needed);
    if (block == nullptr)
    {
        block = std::malloc(needed);
        // A new long text is filled whole right after this (a copy, an answer's text).
        if (block != nullptr)
        {
            PreferHugePages(block, needed);
        }
    }
    if (block == nullptr)
    {
        return nullptr;
    }
    const auto byteCount = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    char* text = static_cast<char*>(block) + kPrefix;
    text[bytes] = '\0';
    text[bytes + 1] = '\0';
    return reinterpret_cast<BSTR>(text);
}

// Room for `length` units, left unfilled for a caller that writes every one of them.
BSTR AllocateUnits(unsigned length)
{
    // The byte count must fit the 32-bit prefix.
    if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR))
    {
        return nullptr;
    }
    return Allocate(static_cast<size_t>(length) * sizeof(OLECHAR));
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length)
{
    BSTR result = AllocateUnits(length);
    if (result == nullptr)
    {
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    if (text != nullptr)
    {
        std::memcpy(result, text, bytes);
    }
    else
    {
        std::memset(result, 0, bytes);
    }
    return result;
}

BSTR SysAllocStringByteLen(const char* bytes, unsigned byteCount)
{
    if (byteCount > std::numeric_limits<uint32_t>::max() - kPrefix - 2 * sizeof(OLECHAR))
    {
        return nullptr;
    }
    BSTR result = Allocate(byteCount);
    if (result == nullptr)
    {
        return nullptr;
    }
    char* text = reinterpret_cast<char*>(result);
    if (bytes != nullptr)
    {
        std::memcpy(text, bytes, byteCount);
    }
    else
    {
        std::memset(text, 0, byteCount);
    }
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

bool SysReAllocStringLen(BSTR* text, const OLECHAR* from, unsigned length)
{
    if (*text == nullptr || (from != nullptr && from != *text))
    {
        BSTR made = SysAllocStringLen(from, length);
        if (made == nullptr)
        {
            return false;
        }
        SysFreeString(*text);
        *text = made;
        return true;
    }
    if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR))
    {
        return false;
    }
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    const bool cut = length <= SysStringLen(*text);
    void* block = std::realloc(Header(*text), kPrefix + bytes + sizeof(OLECHAR));
    if (block == nullptr && !cut)
    {
        return false;
    }
    if (block == nullptr)
    {
        block = Header(*text); // the longer block serves
    }
    const auto byteCount = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    char* units = static_cast<char*>(block) + kPrefix;
    units[bytes] = '\0';
    units[bytes + 1] = '\0';
    *text = reinterpret_cast<BSTR>(units);
    if (length * sizeof(OLECHAR) >= kCachedMinimum)
    {
        allocatesLongTexts = true;
    }
    return true;
}

void SysFreeString(BSTR text)
{
    if (text != nullptr && !KeepBlock(Header(text)))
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

namespace
{
// A text whose every unit is one UTF-16 unit (the basic plane, no lone surrogate) is copied unit by
// unit into the string, without a UTF-16 temporary: nearly every text is such a one.
template <class Unit> BSTR AllocUnits(std::basic_string_view<Unit> text)
{
    if (text.size() > std::numeric_limits<unsigned>::max())
    {
        return nullptr;
    }
    BSTR result = AllocateUnits(static_cast<unsigned>(text.size()));
    if (result != nullptr)
    {
        std::transform(text.begin(), text.end(), result, [](Unit u) { return static_cast<OLECHAR>(u); });
    }
    return result;
}

bool OneUtf16Unit(wchar_t w)
{
    const auto c = static_cast<uint32_t>(w);
    return c < 0xD800 || (c > 0xDFFF && c < 0x10000);
}

bool Ascii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}
} // namespace

BSTR SysAllocWide(std::wstring_view text)
{
    if (AllUnits(text, OneUtf16Unit))
    {
        return AllocUnits(text);
    }
    const std::u16string utf16 = WideToUtf16(text);
    if (utf16.size() > std::numeric_limits<unsigned>::max())
    {
        return nullptr;
    }
    return SysAllocStringLen(utf16.data(), static_cast<unsigned>(utf16.size()));
}

BSTR SysAllocUtf8(std::string_view text)
{
    if (AllUnits(text, Ascii))
    {
        return AllocUnits(text);
    }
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
    if (text == nullptr)
    {
        return {};
    }
    return Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}
