#pragma once
// Wide text of the core library. Compare is ordinal (code point by code point, the shorter
// first on a common prefix); every index of the server sorts by it.
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class HCString
{
public:
    static constexpr std::size_t npos = std::wstring::npos;

    HCString() = default;
    HCString(const wchar_t* prmText) : text_(prmText ? prmText : L"") {}
    HCString(const wchar_t* prmText, std::size_t prmLength) : text_(prmText, prmLength) {}
    HCString(std::wstring prmText) : text_(std::move(prmText)) {}
    HCString(std::wstring_view prmText) : text_(prmText) {}
    HCString(std::size_t prmCount, wchar_t prmChar) : text_(prmCount, prmChar) {}

    // Narrow text is taken as UTF-8.
    static HCString FromUtf8(std::string_view prmText);
    std::string ToUtf8() const;

    HCString& Assign(const HCString& prmText);
    HCString& Append(const HCString& prmText);
    HCString& Append(wchar_t prmChar);
    HCString& Insert(std::size_t prmPos, const HCString& prmText);
    HCString& Remove(std::size_t prmPos, std::size_t prmCount = npos);
    // Replaces every occurrence, scanning left to right past each replacement.
    HCString& Replace(const HCString& prmWhat, const HCString& prmWith);
    HCString& RTrim();
    HCString& LTrim();
    HCString& Trim();
    HCString SubStr(std::size_t prmPos, std::size_t prmCount = npos) const;
    std::size_t Find(const HCString& prmWhat, std::size_t prmFrom = 0) const;
    std::size_t Find(wchar_t prmWhat, std::size_t prmFrom = 0) const;

    // printf-style in the "C" locale. As on the original platform, %s and %c take wide arguments.
    HCString& Format(const wchar_t* prmFormat, ...);
    HCString& FormatV(const wchar_t* prmFormat, va_list prmArgs);
    static HCString Formatted(const wchar_t* prmFormat, ...);

    int Compare(const HCString& prmOther) const;
    int CompareNoCase(const HCString& prmOther) const;
    // The number at the start of the text (blanks skipped, optional sign); 0 when there is none.
    long AsLong() const;
    double AsDouble() const;
    HCString& ToUpper();
    HCString& ToLower();

    const wchar_t* c_str() const { return text_.c_str(); }
    const std::wstring& str() const { return text_; }
    std::wstring& str() { return text_; }
    std::size_t length() const { return text_.length(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool IsEmpty() const { return text_.empty(); }
    void clear() { text_.clear(); }
    wchar_t operator[](std::size_t prmPos) const { return text_[prmPos]; }
    wchar_t& operator[](std::size_t prmPos) { return text_[prmPos]; }

    HCString& operator+=(const HCString& prmText) { return Append(prmText); }
    HCString& operator+=(const wchar_t* prmText) { return Append(HCString(prmText)); }
    HCString& operator+=(wchar_t prmChar) { return Append(prmChar); }

    friend HCString operator+(const HCString& a, const HCString& b) { return HCString(a.text_ + b.text_); }
    friend HCString operator+(const HCString& a, const wchar_t* b) { return HCString(a.text_ + b); }
    friend HCString operator+(const wchar_t* a, const HCString& b) { return HCString(a + b.text_); }
    friend bool operator==(const HCString& a, const HCString& b) { return a.text_ == b.text_; }
    friend bool operator==(const HCString& a, const wchar_t* b) { return a.text_ == b; }
    friend bool operator<(const HCString& a, const HCString& b) { return a.Compare(b) < 0; }
    friend std::wostream& operator<<(std::wostream& prmStream, const HCString& prmText)
    {
        return prmStream << prmText.text_;
    }

private:
    std::wstring text_;
};

template <> struct std::hash<HCString>
{
    std::size_t operator()(const HCString& prmText) const noexcept
    {
        return std::hash<std::wstring>()(prmText.str());
    }
};
