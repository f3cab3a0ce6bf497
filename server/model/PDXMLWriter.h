#pragma once
// The one writer of the server's XML documents: the declaration, the root with or without the
// board time stamp, one element a line with its tabs, attributes in the order they are written,
// CR LF after every line. Values are written by kind, so that every document writes a date, a
// number or a text the same way; every text is escaped, so an ERP text with "&" or a quote never
// makes a document unreadable.
//
// The text is written in UTF-16, as the answer carries it, into the block of the string it is
// handed over as: a document of a gigabyte is never copied, and takes twice its length in memory,
// not six times.
#include "com/Bstr.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

class PDStampSequence;

class PDXMLWriter
{
    struct KeptNumber;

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

    // Line 1, the declaration; line 2, the root's start tag without attributes: a list or detail
    // document.
    explicit PDXMLWriter(const wchar_t* prmRoot);
    // A board document: its root carries, as its only attribute TimeStamp, a board stamp of the
    // database's sequence (UTC, to the millisecond: StampToString), taken here; the board is written under
    // the database lock, so that it shows every change stamped before it and none after.
    PDXMLWriter(const wchar_t* prmRoot, PDStampSequence& prmStamps);
    // The same, with room for the kind's last size and a little more; Finish notes this one's.
    PDXMLWriter(const wchar_t* prmRoot, PDStampSequence& prmStamps, SizeHint& prmHint);
    // A writer of lines only, without declaration and root: the lines a model object hands to a
    // document (Append). Finish adds no end tag.
    PDXMLWriter();

    PDXMLWriter(const PDXMLWriter&) = delete;
    PDXMLWriter& operator=(const PDXMLWriter&) = delete;

    ~PDXMLWriter();

    // The board time stamp of line 2; empty without one.
    const HCString& GetTimeStamp() const { return timeStamp_; }
    // Tabs, "<" and the name: the attributes follow, then EndEmpty or EndStart.
    PDXMLWriter& Open(int prmTabs, Literal prmName)
    {
        const auto tabs = static_cast<std::size_t>(prmTabs);
        char16_t* out = Room(tabs + 1 + prmName.size());
        for (std::size_t tab = 0; tab < tabs; ++tab)
        {
            *out++ = u'\t';
        }
        *out++ = u'<';
        out_ = Copy(out, prmName);
        return *this;
    }
    // "/>" or ">", and the line's end.
    PDXMLWriter& EndEmpty()
    {
        out_ = Copy(Room(4), L"/>\r\n");
        return *this;
    }
    PDXMLWriter& EndStart()
    {
        out_ = Copy(Room(3), L">\r\n");
        return *this;
    }
    // A line of its own: tabs, the text as it stands (a tag such as "</Layout>"), the line's end.
    PDXMLWriter& Line(int prmTabs, Literal prmText)
    {
        const auto tabs = static_cast<std::size_t>(prmTabs);
        char16_t* out = Room(tabs + prmText.size() + 2);
        for (std::size_t tab = 0; tab < tabs; ++tab)
        {
            *out++ = u'\t';
        }
        out_ = Copy(Copy(out, prmText), L"\r\n");
        return *this;
    }
    // Lines another writer made, each with its line end.
    PDXMLWriter& Append(const HCString& prmLines);

    // The value kinds. Escaped text loses its trailing blanks, stored text keeps them.
    PDXMLWriter& Escaped(Literal prmName, const HCString& prmValue)
    {
        const std::wstring& value = prmValue.str();
        std::size_t length = value.size();
        while (length > 0 && value[length - 1] == L' ')
        {
            --length;
        }
        TextValue(Value(prmName, length + 1), value.data(), length);
        return *this;
    }
    PDXMLWriter& Stored(Literal prmName, const HCString& prmValue)
    {
        const std::wstring& value = prmValue.str();
        TextValue(Value(prmName, value.size() + 1), value.data(), value.size());
        return *this;
    }
    PDXMLWriter& Integer(Literal prmName, int64_t prmValue)
    {
        // A sign and 19 digits, and the closing quote.
        char16_t* out = Value(prmName, 21);
        if (static_cast<uint64_t>(prmValue) < 10)
        {
            *out++ = static_cast<char16_t>(u'0' + prmValue);
        }
        else
        {
            out = IntegerText(out, prmValue);
        }
        EndValue(out);
        return *this;
    }
    PDXMLWriter& Flag(Literal prmName, bool prmValue)
    {
        char16_t* out = Value(prmName, 2);
        *out++ = prmValue ? u'1' : u'0';
        EndValue(out);
        return *this;
    }
    // Fixed notation, 15 decimals ("%.15lf").
    PDXMLWriter& Real(Literal prmName, double prmValue) { return Decimals<15>(prmName, prmValue); }
    PDXMLWriter& Real(Literal prmName, const HCDouble& prmValue) { return Real(prmName, prmValue.Value()); }
    // Fixed notation, 6 decimals ("%f").
    PDXMLWriter& ShortReal(Literal prmName, double prmValue) { return Decimals<6>(prmName, prmValue); }
    PDXMLWriter& ShortReal(Literal prmName, const HCDouble& prmValue)
    {
        return ShortReal(prmName, prmValue.Value());
    }
    // "%Y/%m/%d"; empty for the open ends, 1970/01/01 and a date never set.
    PDXMLWriter& Date(Literal prmName, const HCDateEx& prmValue)
    {
        char16_t* out = Value(prmName, KeptDay::room + 1);
        if (!IsNoDate(prmValue))
        {
            out = DateText(out, prmValue.GetDayNumber());
        }
        EndValue(out);
        return *this;
    }
    // "%Y/%m/%d %H:%M:%S" in UTC; empty for the open ends, the epoch and a date-time never set.
    PDXMLWriter& DateTime(Literal prmName, const HCDateTimeEx& prmValue);
    // A constant of the document, written as it stands.
    PDXMLWriter& Fixed(Literal prmName, Literal prmValue)
    {
        EndValue(Copy(Value(prmName, prmValue.size() + 1), prmValue));
        return *this;
    }

    // Room for that many characters in all, so that a long document grows in one step.
    void Reserve(std::size_t prmCharacters);

    // The root's end tag; the whole text, which the writer hands over (it holds nothing afterwards).
    // Memory for the text that cannot be had is the COM error E_OUTOFMEMORY, as for any text an
    // answer hands out.
    BStr Finish();
    // The text written so far, as a text of the model (the lines a model object hands over).
    HCString GetText() const;
    std::size_t GetLength() const { return out_ != nullptr ? static_cast<std::size_t>(out_ - text_) : 0; }

private:
    // Room for at least that many characters after the text, written through the pointer it answers;
    // the text grows to where the pointer given to out_ ends. The short pieces of a line are written
    // here, in the caller, each a few stores of a length the program knows when it is built.
    char16_t* Room(std::size_t prmCharacters)
    {
        if (static_cast<std::size_t>(limit_ - out_) < prmCharacters)
        {
            Grow(prmCharacters);
        }
        return out_;
    }
    void Grow(std::size_t prmCharacters);
    // Line 1 and line 2 up to the root's name.
    void Head();
    // A literal's characters are all of one unit each.
    static char16_t* Copy(char16_t* prmOut, Literal prmText)
    {
        const wchar_t* in = prmText.data();
        for (std::size_t pos = 0; pos < prmText.size(); ++pos)
        {
            prmOut[pos] = static_cast<char16_t>(in[pos]);
        }
        return prmOut + prmText.size();
    }
    // A text of any characters; one beyond the basic plane takes two units.
    void Put(const wchar_t* prmBegin, std::size_t prmLength);
    void Put(const char16_t* prmBegin, std::size_t prmLength)
    {
        char16_t* out = Room(prmLength);
        std::memcpy(out, prmBegin, prmLength * sizeof(char16_t));
        out_ = out + prmLength;
    }
    void Put(char16_t prmChar)
    {
        *Room(1) = prmChar;
        ++out_;
    }
    // Writes the name and answers where its value goes, with room for that many characters more;
    // EndValue closes the value written up to the pointer it is given.
    char16_t* Value(Literal prmName, std::size_t prmRoom)
    {
        char16_t* out = Room(prmName.size() + 3 + prmRoom);
        *out++ = u' ';
        out = Copy(out, prmName);
        out[0] = u'=';
        out[1] = u'"';
        return out + 2;
    }
    void EndValue(char16_t* prmEnd)
    {
        *prmEnd++ = u'"';
        out_ = prmEnd;
    }
    // The value text at the pointer, which has room for it and its quote, and the quote: copied as
    // it is checked, and only with one of the five entity characters, or a character beyond the
    // basic plane, in it written again in runs.
    void TextValue(char16_t* prmOut, const wchar_t* prmValue, std::size_t prmLength)
    {
        unsigned entities = 0;
        for (std::size_t pos = 0; pos < prmLength; ++pos)
        {
            const wchar_t in = prmValue[pos];
            prmOut[pos] = static_cast<char16_t>(in);
            entities |= static_cast<unsigned>(in == L'&') | static_cast<unsigned>(in == L'<') |
                        static_cast<unsigned>(in == L'>') | static_cast<unsigned>(in == L'"') |
                        static_cast<unsigned>(in == L'\'') |
                        static_cast<unsigned>(static_cast<uint32_t>(in) > 0xFFFF);
        }
        if (entities == 0)
        {
            EndValue(prmOut + prmLength);
            return;
        }
        out_ = prmOut;
        EscapedValue(prmValue, prmLength);
    }
    void EscapedValue(const wchar_t* prmValue, std::size_t prmLength);
    static char16_t* IntegerText(char16_t* prmOut, int64_t prmValue);
    // Fixed notation with that many decimals, as printf's "%.*f" writes it. A board writes the same
    // figures over and over (a cell's capacity on every line, the usual quantities), so the texts of
    // the last values met are kept, one place for each of a few values, and copied if found.
    template <int prmDecimals> PDXMLWriter& Decimals(Literal prmName, double prmValue)
    {
        char16_t* out = Value(prmName, KeptNumber::room + 1);
        const auto bits = std::bit_cast<uint64_t>(prmValue);
        KeptNumber& kept = keptNumbers_[prmDecimals == 15 ? 0 : 1][KeptNumber::Place(bits)];
        if (kept.bits == bits)
        {
            std::memcpy(out, kept.text, sizeof kept.text);
            EndValue(out + kept.length);
            return *this;
        }
        NumberText<prmDecimals>(out, prmValue, kept);
        return *this;
    }
    template <int prmDecimals> void NumberText(char16_t* prmOut, double prmValue, KeptNumber& prmKept);
    static bool IsNoDate(const HCDateEx& prmDate)
    {
        return prmDate.IsNull() || prmDate == HCDateEx::minimum || prmDate == HCDateEx::maximum ||
               prmDate.GetDayNumber() == 0;
    }
    // "%Y/%m/%d" of the day number. A board writes few distinct days over and over (the board
    // date, a horizon's days, a line's due and scheduled days in turn), so the texts of the last
    // days met are kept, one place for each of a run of days, and copied instead of converted.
    char16_t* DateText(char16_t* prmOut, int64_t prmDays)
    {
        const KeptDay& kept = keptDays_[static_cast<uint64_t>(prmDays) % keptDayCount];
        if (prmDays != kept.day)
        {
            return NewDateText(prmOut, prmDays);
        }
        std::memcpy(prmOut, kept.text, sizeof kept.text);
        return prmOut + kept.length;
    }
    char16_t* NewDateText(char16_t* prmOut, int64_t prmDays);

    std::wstring root_;
    // The buffer, the string the text is handed over as: the text runs from its start to out_, the
    // rest up to limit_ is room written over next (the string's length is its room until Finish).
    // Writing through a pointer spares a document's many short pieces the string's checks.
    BSTR text_ = nullptr;
    char16_t* out_ = nullptr;
    char16_t* limit_ = nullptr;
    HCString timeStamp_;
    SizeHint* hintP_ = nullptr;
    struct KeptDay
    {
        // A year of up to ten digits and its sign, two of month and day, two slashes.
        static constexpr std::size_t room = 18;
        int64_t day = INT64_MIN;
        std::size_t length = 0;
        char16_t text[room] = {};
    };
    static constexpr std::size_t keptDayCount = 16;
    KeptDay keptDays_[keptDayCount];
    // A number's text, kept under its bits; every place starts with the text of 0.
    struct KeptNumber
    {
        // The most WriteDyadic writes: a sign, 16 digits before the point, the point and 15
        // decimals; a longer text (a huge value) is not kept.
        static constexpr std::size_t room = 34;
        static constexpr int placeBits = 6;
        static std::size_t Place(uint64_t prmBits)
        {
            return (prmBits * 0x9E3779B97F4A7C15ull) >> (64 - placeBits);
        }
        uint64_t bits;
        std::size_t length;
        char16_t text[room];
    };
    // One table for 15 decimals, one for 6. Kept for the thread: its writers one after another
    // meet the same figures, and a writer of one line needs no table of its own.
    struct KeptNumbers
    {
        constexpr KeptNumbers();
        KeptNumber tables[2][std::size_t{1} << KeptNumber::placeBits];
    };
    static thread_local constinit KeptNumbers threadNumbers_;
    KeptNumber (*keptNumbers_)[std::size_t{1} << KeptNumber::placeBits] = threadNumbers_.tables;
};
