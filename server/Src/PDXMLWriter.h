#pragma once
// The one writer of the server's XML documents: the declaration, the root with or without the
// board time stamp, one element a line with its tabs, attributes in the order they are written,
// CR LF after every line. Values are written by kind, so that every document writes a date, a
// number or a text the same way; every text is escaped, so an ERP text with "&" or a quote never
// makes a document unreadable.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class PDXMLWriter
{
public:
    // A name or constant of the document. A literal's length is known when the program is built,
    // so that the many attributes of a board are copied without measuring their names each time;
    // any other text is measured once, where it is made a Literal.
    class Literal
    {
    public:
        template <std::size_t N>
        consteval Literal(const wchar_t (&prmText)[N]) : text_(prmText), length_(N - 1)
        {
            // Only a literal ends at its last character: an array with room to spare would write it.
            for (std::size_t pos = 0; pos < N; ++pos)
            {
                if ((prmText[pos] == L'\0') != (pos == N - 1))
                    throw "a literal ends at its terminating null";
            }
        }
        explicit Literal(const wchar_t* prmText)
            : text_(prmText), length_(std::char_traits<wchar_t>::length(prmText))
        {
        }
        const wchar_t* data() const { return text_; }
        std::size_t size() const { return length_; }

    private:
        const wchar_t* text_;
        std::size_t length_;
    };

    // The length the last document of a kind came to, kept by the kind (one for all its callers,
    // whichever thread writes it): the next one takes that much room at once and does not grow
    // step by step, copying itself over each time.
    class SizeHint
    {
    public:
        std::size_t Get() const { return characters_.load(std::memory_order_relaxed); }
        void Set(std::size_t prmCharacters) { characters_.store(prmCharacters, std::memory_order_relaxed); }

    private:
        std::atomic<std::size_t> characters_{0};
    };

    // Line 1, the declaration; line 2, the root's start tag. A board document's root carries the
    // server's current UTC time, "%Y/%m/%d %H:%M:%S", as its only attribute TimeStamp.
    PDXMLWriter(const wchar_t* prmRoot, bool prmWithTimeStamp);
    // The same, with room for the kind's last size and a little more; Finish notes this one's.
    PDXMLWriter(const wchar_t* prmRoot, bool prmWithTimeStamp, SizeHint& prmHint);
    // A writer of lines only, without declaration and root: the lines a model object hands to a
    // document (Append). Finish adds no end tag.
    PDXMLWriter();

    // The board time stamp of line 2; empty without one.
    const HCString& GetTimeStamp() const { return timeStamp_; }
    // Tabs, "<" and the name: the attributes follow, then EndEmpty or EndStart.
    PDXMLWriter& Open(int prmTabs, Literal prmName);
    // "/>" or ">", and the line's end.
    PDXMLWriter& EndEmpty();
    PDXMLWriter& EndStart();
    // A line of its own: tabs, the text as it stands (a tag such as "</Layout>"), the line's end.
    PDXMLWriter& Line(int prmTabs, Literal prmText);
    // Lines another writer made, each with its line end.
    PDXMLWriter& Append(const HCString& prmLines);

    // The value kinds. Escaped text loses its trailing blanks, stored text keeps them.
    PDXMLWriter& Escaped(Literal prmName, const HCString& prmValue);
    PDXMLWriter& Stored(Literal prmName, const HCString& prmValue);
    PDXMLWriter& Integer(Literal prmName, int64_t prmValue);
    PDXMLWriter& Flag(Literal prmName, bool prmValue);
    // Fixed notation, 15 decimals ("%.15lf").
    PDXMLWriter& Real(Literal prmName, double prmValue);
    PDXMLWriter& Real(Literal prmName, const HCDouble& prmValue) { return Real(prmName, prmValue.Value()); }
    // Fixed notation, 6 decimals ("%f").
    PDXMLWriter& ShortReal(Literal prmName, double prmValue);
    PDXMLWriter& ShortReal(Literal prmName, const HCDouble& prmValue)
    {
        return ShortReal(prmName, prmValue.Value());
    }
    // "%Y/%m/%d"; empty for the open ends, 1970/01/01 and a date never set.
    PDXMLWriter& Date(Literal prmName, const HCDateEx& prmValue);
    // "%Y/%m/%d %H:%M:%S" in UTC; empty for the open ends, the epoch and a date-time never set.
    PDXMLWriter& DateTime(Literal prmName, const HCDateTimeEx& prmValue);
    // A constant of the document, written as it stands.
    PDXMLWriter& Fixed(Literal prmName, Literal prmValue);

    // Room for that many characters in all, so that a long document grows in one step.
    void Reserve(std::size_t prmCharacters) { text_.reserve(prmCharacters); }

    // The root's end tag; the whole text, which the writer hands over (it holds nothing afterwards).
    std::wstring Finish();
    // The text written so far.
    std::wstring_view GetText() const { return {text_.data(), used_}; }
    std::size_t GetLength() const { return used_; }

private:
    // Room for at least that many characters after the text, written through the pointer it answers;
    // the text grows by what Written is told.
    wchar_t* Room(std::size_t prmCharacters)
    {
        if (text_.size() - used_ < prmCharacters)
        {
            Grow(prmCharacters);
        }
        return text_.data() + used_;
    }
    void Written(const wchar_t* prmEnd) { used_ = static_cast<std::size_t>(prmEnd - text_.data()); }
    void Grow(std::size_t prmCharacters);
    void Put(const wchar_t* prmBegin, std::size_t prmLength);
    void Put(Literal prmText) { Put(prmText.data(), prmText.size()); }
    void Put(wchar_t prmChar)
    {
        *Room(1) = prmChar;
        ++used_;
    }
    void Name(Literal prmName);
    // Writes the name and answers where its value goes, with room for that many characters more;
    // EndValue closes the value written up to the pointer it is given.
    wchar_t* Value(Literal prmName, std::size_t prmRoom);
    void EndValue(wchar_t* prmEnd);
    // Fixed notation with that many decimals, as printf's "%.*f" writes it.
    template <int prmDecimals> PDXMLWriter& Decimals(Literal prmName, double prmValue);
    void Ascii(const char* prmBegin, const char* prmEnd);
    void EscapedValue(const std::wstring& prmValue, std::size_t prmLength);
    // "%Y/%m/%d" of the day number. A board writes few distinct days over and over (the board
    // date, a horizon's days, a line's due and scheduled days in turn), so the texts of the last
    // days met are kept, one place for each of a run of days, and copied instead of converted.
    wchar_t* DateText(wchar_t* prmOut, int64_t prmDays);

    std::wstring root_;
    // The buffer: the text is its first used_ characters, the rest is room written over next. Writing
    // through a pointer spares a document's many short pieces the string's checks and calls.
    std::wstring text_;
    std::size_t used_ = 0;
    HCString timeStamp_;
    SizeHint* hintP_ = nullptr;
    struct KeptDay
    {
        int64_t day = INT64_MIN;
        std::size_t length = 0;
        wchar_t text[20] = {};
    };
    static constexpr std::size_t keptDayCount = 16;
    KeptDay keptDays_[keptDayCount];
};
