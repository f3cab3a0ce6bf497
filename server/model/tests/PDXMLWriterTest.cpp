// The one writer of the documents: each value kind written as the clients read it, the same text
// as the model's own formatters give, and the head lines, line ends and root of a document.
#include "model/PDXMLWriter.h"

#include "model/tests/support/BoardClock.h"

#include "model/PDFunctions.h"
#include "model/PDStampSequence.h"

#include "base/tests/ZoneGuard.h"
#include "halcyn/HCClock.h"
#include "halcyn/HCTimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

using Write = std::function<void(PDXMLWriter&)>;

// The attribute one value kind writes: name, "=" and the quoted value, as it stands in its line.
std::wstring Attribute(const Write& prmWrite)
{
    PDXMLWriter writer(L"R");
    writer.Open(0, L"E");
    prmWrite(writer);
    writer.EndEmpty();
    const std::wstring text = writer.Finish().ToWide();
    const std::wstring head = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<R>\r\n<E";
    const std::wstring tail = L"/>\r\n</R>\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

HCDateTimeEx Local(int prmYear, int prmMonth, int prmDay, int prmHour, int prmMinute, int prmSecond)
{
    return HCDateTimeEx(HCDateEx::FromYMD(prmYear, prmMonth, prmDay), prmHour, prmMinute, prmSecond,
                        HCTimeZone::GetLocal());
}

TEST(PDXMLWriter, EachValueKindIsWrittenAsTheDocumentsNeedIt)
{
    // The local date-times below are Zurich's: an hour ahead of UTC in winter, two in summer.
    const ZoneGuard zone("Europe/Zurich");
    struct Case
    {
        const char* what;
        Write write;
        std::wstring expected;
    };
    const HCDateEx march7 = HCDateEx::FromYMD(2024, 3, 7);
    const Case cases[] = {
        // Texts
        {"escaped: the five entities, each character escaped once",
         [](PDXMLWriter& w) { w.Escaped(L"v", L"a&b<c>d\"e'f&amp;"); },
         L"v=\"a&amp;b&lt;c&gt;d&quot;e&apos;f&amp;amp;\""},
        {"escaped: trailing blanks cut, leading and inner ones kept",
         [](PDXMLWriter& w) { w.Escaped(L"v", L" C 10   "); }, L"v=\" C 10\""},
        {"escaped: only blanks are cut", [](PDXMLWriter& w) { w.Escaped(L"v", L"C10\t"); }, L"v=\"C10\t\""},
        {"escaped: a text of blanks is empty", [](PDXMLWriter& w) { w.Escaped(L"v", L"   "); }, L"v=\"\""},
        {"stored: escaped, trailing blanks kept", [](PDXMLWriter& w) { w.Stored(L"v", L"K<1>&  "); },
         L"v=\"K&lt;1&gt;&amp;  \""},
        {"fixed: the constant as it stands", [](PDXMLWriter& w) { w.Fixed(L"v", L"10"); }, L"v=\"10\""},
        {"escaped: a character beyond the basic plane, beside an entity and alone",
         [](PDXMLWriter& w) { w.Escaped(L"v", L"\U0001D11E&\u00E9").Stored(L"w", L"x\U0001F600"); },
         L"v=\"\U0001D11E&amp;\u00E9\" w=\"x\U0001F600\""},
        // Integers and flags
        {"integer: negative", [](PDXMLWriter& w) { w.Integer(L"v", INT32_MIN); }, L"v=\"-2147483648\""},
        {"integer: unsigned 32-bit past the signed range",
         [](PDXMLWriter& w) { w.Integer(L"v", static_cast<uint32_t>(4000000000u)); }, L"v=\"4000000000\""},
        {"flag: set", [](PDXMLWriter& w) { w.Flag(L"v", true); }, L"v=\"1\""},
        {"flag: clear", [](PDXMLWriter& w) { w.Flag(L"v", false); }, L"v=\"0\""},
        // Reals
        {"real: 2", [](PDXMLWriter& w) { w.Real(L"v", 2.0); }, L"v=\"2.000000000000000\""},
        {"short real: 2", [](PDXMLWriter& w) { w.ShortReal(L"v", 2.0); }, L"v=\"2.000000\""},
        {"real: 12.5", [](PDXMLWriter& w) { w.Real(L"v", HCDouble(12.5)); }, L"v=\"12.500000000000000\""},
        {"short real: rounded at the sixth decimal", [](PDXMLWriter& w) { w.ShortReal(L"v", -1.0 / 3); },
         L"v=\"-0.333333\""},
        {"real: a large value in fixed notation", [](PDXMLWriter& w) { w.Real(L"v", 1e20); },
         L"v=\"100000000000000000000.000000000000000\""},
        {"real: negative zero after the zero rule", [](PDXMLWriter& w) { w.Real(L"v", HCDouble(-0.0)); },
         L"v=\"0.000000000000000\""},
        {"real: below the precision is zero", [](PDXMLWriter& w) { w.Real(L"v", HCDouble(-5e-8)); },
         L"v=\"0.000000000000000\""},
        {"short real: below the precision is zero",
         [](PDXMLWriter& w) { w.ShortReal(L"v", HCDouble(4.9e-8)); }, L"v=\"0.000000\""},
        {"real: the precision itself is kept", [](PDXMLWriter& w) { w.Real(L"v", HCDouble(1e-7)); },
         L"v=\"0.000000100000000\""},
        {"real: a difference that leaves a remainder below the precision",
         [](PDXMLWriter& w) { w.Real(L"v", HCDouble(0.3) - HCDouble(0.1) - HCDouble(0.2)); },
         L"v=\"0.000000000000000\""},
        // Dates
        {"date", [march7](PDXMLWriter& w) { w.Date(L"v", march7); }, L"v=\"2024/03/07\""},
        {"date: the minimum is no date", [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::minimum); }, L"v=\"\""},
        {"date: the maximum is no date", [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::maximum); }, L"v=\"\""},
        {"date: 1970/01/01 is no date", [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::FromYMD(1970, 1, 1)); },
         L"v=\"\""},
        {"date: a date never set", [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::null); }, L"v=\"\""},
        {"date: the day before 1970/01/01 is a date",
         [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::FromYMD(1969, 12, 31)); }, L"v=\"1969/12/31\""},
        {"date: a year below 1000 has four digits",
         [](PDXMLWriter& w) { w.Date(L"v", HCDateEx::FromYMD(812, 5, 9)); }, L"v=\"0812/05/09\""},
        // Date-times
        {"date-time: local winter time written in UTC",
         [](PDXMLWriter& w) { w.DateTime(L"v", Local(2024, 3, 7, 10, 5, 9)); }, L"v=\"2024/03/07 09:05:09\""},
        {"date-time: local summer time written in UTC, across midnight",
         [](PDXMLWriter& w) { w.DateTime(L"v", Local(2024, 7, 1, 1, 30, 0)); }, L"v=\"2024/06/30 23:30:00\""},
        {"date-time: the epoch is no date-time",
         [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx::FromUnixSeconds(0)); }, L"v=\"\""},
        {"date-time: a second past the epoch is one",
         [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx::FromUnixSeconds(1)); },
         L"v=\"1970/01/01 00:00:01\""},
        {"date-time: a second before the epoch is one",
         [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx::FromUnixSeconds(-1)); },
         L"v=\"1969/12/31 23:59:59\""},
        {"date-time: the minimum", [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx::minimum); },
         L"v=\"\""},
        {"date-time: the maximum", [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx::maximum); },
         L"v=\"\""},
        {"date-time: never set", [](PDXMLWriter& w) { w.DateTime(L"v", HCDateTimeEx()); }, L"v=\"\""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Attribute(c.write), L" " + c.expected) << c.what;
    }
}

// The writer formats for speed on its own; its text must stay that of the model's formatters,
// which the kanban-detail line and the change answers use.
TEST(PDXMLWriter, ValuesAgreeWithTheModelsFormatters)
{
    auto quoted = [](const std::wstring& prmValue) { return L" v=\"" + prmValue + L"\""; };
    auto printed = [](const char* prmFormat, double prmValue)
    {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, prmFormat, prmValue);
        return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
    };
    std::vector<double> values = {0.1,       0.5,       2.5e-15,  5e-16,  1.0000000000000005,
                                  0.0000005, 0.0000015, -123.456, 1e-300, 123456789.123456789,
                                  1e300,     DBL_MAX,   -DBL_MAX, -0.0};
    // Whole numbers of 2^-decimals have their digits written directly: those, the ones just past
    // their limits, and the ties at the sixth decimal that printf rounds to even.
    values.insert(values.end(), {0.0,
                                 30.0,
                                 -7.25,
                                 34.5,
                                 0.015625,
                                 0.0078125,
                                 0.0234375,
                                 0.000030517578125,
                                 0.0000152587890625,
                                 -0.000030517578125,
                                 274877906943.0,
                                 274877906944.0,
                                 274877906943.5,
                                 140737488355327.0,
                                 140737488355328.0,
                                 9007199254740993.0,
                                 -30.0,
                                 -0.0078125,
                                 1.5,
                                 -2.0000305175781250,
                                 1e15,
                                 HUGE_VAL,
                                 -HUGE_VAL,
                                 std::nan("")});
    // Any other value has its digits worked out exactly in 128 bits while they fit 64: the shares of
    // an hour, fractions of 2^-k that are ties at the last decimal, the values around the 64-bit
    // limit of either kind, and values of every size drawn at random.
    for (int n = 1; n <= 3000; n += 7)
    {
        values.insert(values.end(), {n / 60.0, -n / 60.0, n / 3.0, n * 0.1, n / 7.0 / 1e6});
    }
    for (int k = 16; k <= 70; ++k)
    {
        values.insert(values.end(), {std::ldexp(1.0, -k), std::ldexp(3.0, -k), std::ldexp(12345.0, -k),
                                     std::ldexp(-5.0, -k), 1.0 + std::ldexp(1.0, -k)});
    }
    values.insert(values.end(), {18446.744073709551, 18446.744073709553, 18446.74407370955, 18446744073709.55,
                                 18446744073709.56, 18446744073709.5, 18446.0 + 0.1, 18447.1});
    std::mt19937_64 random(46);
    for (int i = 0; i < 20000; ++i)
    {
        const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-60, 50)(random)));
    }
    for (const double value : values)
    {
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.Real(L"v", value); }), quoted(printed("%.15lf", value)))
            << value;
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.ShortReal(L"v", value); }), quoted(printed("%f", value)))
            << value;
    }
    for (const int64_t value : {INT64_MIN, INT64_MIN + 1, int64_t{-10}, int64_t{-1}, int64_t{0}, int64_t{9},
                                int64_t{10}, int64_t{4294967295}, INT64_MAX})
    {
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.Integer(L"v", value); }), quoted(std::to_wstring(value)))
            << value;
    }
    // Every few hundred days from the year 1 to the year 9999, and the days around the markers.
    std::vector<int32_t> days = {-1, 0, 1, HCDateEx::minimum.GetDayNumber() + 1,
                                 HCDateEx::maximum.GetDayNumber() - 1};
    for (int32_t day = HCDateEx::minimum.GetDayNumber(); day <= HCDateEx::maximum.GetDayNumber(); day += 373)
    {
        days.push_back(day);
    }
    for (const int32_t day : days)
    {
        const HCDateEx date = HCDateEx::FromDayNumber(day);
        HCString text;
        DateToString(date, text, PD_DATE_FORMAT);
        ASSERT_EQ(Attribute([&](PDXMLWriter& w) { w.Date(L"v", date); }), quoted(text.str())) << day;
    }
    for (const int64_t seconds :
         {int64_t{-86401}, int64_t{-1}, int64_t{0}, int64_t{59}, int64_t{86399}, int64_t{951782400},
          int64_t{1709802309}, int64_t{4102444799}, HCDateTimeEx::minimum.GetUnixSeconds(),
          HCDateTimeEx::maximum.GetUnixSeconds(), HCDateTimeEx::maximum.GetUnixSeconds() - 1})
    {
        const HCDateTimeEx time = HCDateTimeEx::FromUnixSeconds(seconds, HCTimeZone::GetLocal());
        HCString text;
        DateTimeToString(time, text, false);
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.DateTime(L"v", time); }), quoted(text.str())) << seconds;
    }
    for (const wchar_t* value :
         {L"", L"plain", L"  lead", L"trail  ", L"&&<<>>\"\"''", L"&lt;", L"a \t ", L"\u00e9t\u00e9 & co"})
    {
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.Escaped(L"v", value); }), quoted(XMLEscape(value).str()))
            << HCString(value).ToUtf8();
        EXPECT_EQ(Attribute([&](PDXMLWriter& w) { w.Stored(L"v", value); }),
                  quoted(XMLEscapeKeepBlanks(value).str()))
            << HCString(value).ToUtf8();
    }
}

// One writer meets the same day again and again and then another: each date and time carries its
// own day, never the one written before it.
TEST(PDXMLWriter, EachDateOfALineIsItsOwnDay)
{
    PDXMLWriter writer;
    std::wstring expected;
    const int64_t base = 1709802309;
    // Seconds: the same day twice, the day before, a time at the last second of that day, the first
    // day again at midnight, a day far off, the day before 1970.
    for (const int64_t seconds : {base, base + 60, base - 86400, base - (base % 86400) - 1,
                                  base - (base % 86400), int64_t{4102444799}, int64_t{-1}, base})
    {
        const HCDateTimeEx time = HCDateTimeEx::FromUnixSeconds(seconds, HCTimeZone::GetLocal());
        const HCDateEx day = HCDateEx::FromDayNumber(
            static_cast<int32_t>((seconds - (seconds % 86400 + 86400) % 86400) / 86400));
        writer.Date(L"d", day).DateTime(L"t", time).Date(L"d", day);
        HCString dayText;
        DateToString(day, dayText, PD_DATE_FORMAT);
        HCString timeText;
        DateTimeToString(time, timeText, false);
        expected +=
            L" d=\"" + dayText.str() + L"\" t=\"" + timeText.str() + L"\" d=\"" + dayText.str() + L"\"";
    }
    EXPECT_EQ(writer.Finish().ToWide(), expected);
}

// Writers keep the texts of the figures they met: a figure met again, by the same writer or the
// next one, after others took its place or beside one of the same text but another sign, is
// written as printf writes it.
TEST(PDXMLWriter, EachFigureIsItsOwnValueWhenMetAgain)
{
    std::vector<double> values = {0.0, -0.0, std::nan(""), HUGE_VAL, 1e300, 30.0, -30.0, 0.1, 1.0 / 3.0};
    std::mt19937_64 random(4646);
    // Far more figures than places, so that many share one.
    for (int i = 0; i < 1000; ++i)
    {
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                                    std::uniform_int_distribution<int>(-20, 40)(random)));
    }
    auto printed = [](const char* prmFormat, double prmValue)
    {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, prmFormat, prmValue);
        return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
    };
    for (int writerNo = 0; writerNo < 2; ++writerNo)
    {
        PDXMLWriter writer;
        std::wstring expected;
        for (int round = 0; round < 3; ++round)
        {
            // Each round in another order, some figures twice in a row.
            std::shuffle(values.begin(), values.end(), random);
            for (std::size_t pos = 0; pos < values.size(); ++pos)
            {
                const double value = values[pos];
                const int times = pos % 5 == 0 ? 2 : 1;
                for (int time = 0; time < times; ++time)
                {
                    writer.Real(L"r", value).ShortReal(L"s", value);
                    expected +=
                        L" r=\"" + printed("%.15lf", value) + L"\" s=\"" + printed("%f", value) + L"\"";
                }
            }
        }
        EXPECT_EQ(writer.Finish().ToWide(), expected) << "writer " << writerNo;
    }
}

// Every value kind takes its room before it writes: a value that ends just where the text's room
// ends is kept whole when the text grows past it.
TEST(PDXMLWriter, ValuesAtTheEndOfTheRoomSurviveTheTextGrowing)
{
    PDXMLWriter writer;
    std::wstring expected;
    const HCDateEx day = HCDateEx::FromYMD(2024, 3, 7);
    const HCDateTimeEx time = HCDateTimeEx::FromUnixSeconds(1709802309);
    const PDXMLWriter::Literal padding[] = {L"", L"1", L"22", L"333", L"4444", L"55555", L"666666"};
    for (int value = 0; value < 200000; ++value)
    {
        // Attributes of many lengths, so that every kind meets the end of the room at every offset.
        const PDXMLWriter::Literal pad = padding[value / 6 % 7];
        writer.Fixed(L"p", pad);
        expected += L" p=\"" + std::wstring(pad.data(), pad.size()) + L"\"";
        switch (value % 6)
        {
        case 0:
            writer.Flag(L"f", value % 4 == 0);
            expected += value % 4 == 0 ? L" f=\"1\"" : L" f=\"0\"";
            break;
        case 1:
            writer.Integer(L"ii", value);
            expected += L" ii=\"" + std::to_wstring(value) + L"\"";
            break;
        case 2:
            writer.ShortReal(L"rrr", value / 4.0);
            expected += L" rrr=\"" + std::to_wstring(value / 4.0) + L"\"";
            break;
        case 3:
            writer.Date(L"d", day);
            expected += L" d=\"2024/03/07\"";
            break;
        case 4:
            writer.DateTime(L"tt", time);
            expected += L" tt=\"2024/03/07 09:05:09\"";
            break;
        default:
            writer.Fixed(L"x", L"10");
            expected += L" x=\"10\"";
            break;
        }
    }
    EXPECT_EQ(writer.Finish().ToWide(), expected);
}

TEST(PDXMLWriter, ADocumentHasTheDeclarationTheRootAndCrLfAfterEveryLine)
{
    // Local time is an hour ahead of UTC here, and the clock stands within a second.
    BoardClock clock(L"2024/03/04");
    HCClock::FixWallClock(clock.Stamp(0).GetUnixSeconds() * 1000 + 999);

    PDStampSequence stamps;
    PDXMLWriter board(L"KSBData", stamps);
    EXPECT_EQ(board.GetTimeStamp(), L"2024/03/04 09:00:00.999") << "UTC, to the millisecond";
    board.Open(1, L"KanbanLoop").Escaped(L"PointOfOriginCode", L"C1").Integer(L"Type", 0).EndStart();
    board.Line(2, L"<KanbanList>");
    board.Append(L"\t\t\t<Kanban KanbanId=\"K1\"/>\r\n\t\t\t<Kanban KanbanId=\"K2\"/>\r\n");
    board.Line(2, L"</KanbanList>");
    board.Line(1, L"</KanbanLoop>");
    EXPECT_EQ(board.Finish().ToWide(), L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                       L"<KSBData TimeStamp=\"2024/03/04 09:00:00.999\">\r\n"
                                       L"\t<KanbanLoop PointOfOriginCode=\"C1\" Type=\"0\">\r\n"
                                       L"\t\t<KanbanList>\r\n"
                                       L"\t\t\t<Kanban KanbanId=\"K1\"/>\r\n"
                                       L"\t\t\t<Kanban KanbanId=\"K2\"/>\r\n"
                                       L"\t\t</KanbanList>\r\n"
                                       L"\t</KanbanLoop>\r\n"
                                       L"</KSBData>\r\n");

    PDXMLWriter list(L"GetAllCellsData");
    EXPECT_EQ(list.GetTimeStamp(), L"");
    EXPECT_EQ(list.Finish().ToWide(), L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                      L"<GetAllCellsData>\r\n"
                                      L"</GetAllCellsData>\r\n");
}

} // namespace
