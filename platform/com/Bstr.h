#pragma once

// Automation strings. A BSTR points at the first UTF-16 character of a block that also holds, in the
// four bytes before it, the length in bytes (without the terminator), and a NUL after the last
// character. The stored length is what counts: a BSTR may hold embedded NULs. A null BSTR is a valid
// empty string for every reader here.

#include <cstdint>
#include <string>
#include <string_view>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// A copy of a NUL-terminated text; null for a null source or when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters copied from `text` (embedded NULs included); a null `text` gives `length`
// zero characters. Null when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, unsigned length);
// A BSTR of `byteCount` bytes copied from `bytes` (any alignment), zero-filled when `bytes` is null;
// an odd count leaves the last character half filled. Null when memory runs out.
BSTR SysAllocStringByteLen(const char* bytes, unsigned byteCount);
// Makes `*text` a string of `length` characters copied from `from`; when `from` is the string itself
// (or null), its characters are kept as far as they reach and the rest is left unfilled, and its
// block is grown or cut in place where the allocator can: a long text written bit by bit is never
// copied whole. False when memory runs out (the string is then unchanged); cutting never fails.
bool SysReAllocStringLen(BSTR* text, const OLECHAR* from, unsigned length);
void SysFreeString(BSTR text);
unsigned SysStringLen(BSTR text);
unsigned SysStringByteLen(BSTR text);

BSTR SysAllocWide(std::wstring_view text);
BSTR SysAllocUtf8(std::string_view text);
std::wstring BstrToWide(BSTR text);
std::string BstrToUtf8(BSTR text);

// Owns one BSTR and frees it when it goes.
class BStr
{
public:
    BStr() = default;
    explicit BStr(std::wstring_view text) : text_(SysAllocWide(text)) {}
    BStr(BStr&& other) noexcept : text_(other.Detach()) {}
    BStr& operator=(BStr&& other) noexcept
    {
        if (this != &other)
        {
            Attach(other.Detach());
        }
        return *this;
    }
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;
    ~BStr() { SysFreeString(text_); }

    BSTR get() const { return text_; }
    unsigned Length() const { return SysStringLen(text_); }
    std::wstring ToWide() const { return BstrToWide(text_); }

    // Takes ownership of `text`, freeing the string held before.
    void Attach(BSTR text)
    {
        if (text != text_)
        {
            SysFreeString(text_);
            text_ = text;
        }
    }
    // Gives up ownership; the caller frees the result.
    BSTR Detach()
    {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }
    // For a call that fills a BSTR out-parameter: frees the string held before.
    BSTR* Out()
    {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }

private:
    BSTR text_ = nullptr;
};
